#include "app/MainForm.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "convert/ConvertCommand.h"
#include "toolkit/ShellApi.h"

AnsiString ProgramTitle = "Tessarin v-1.1";
TForm1* Form1 = nullptr;

const TPublishedTable TForm1::Published = {
    "TForm1",
    {
        PublishedField("Button1", &TForm1::Button1),
        PublishedField("OpenDialog1", &TForm1::OpenDialog1),
        PublishedField("Label1", &TForm1::Label1),
        PublishedHandler("Button1Click", &TForm1::Button1Click),
        PublishedHandler("Label1Click", &TForm1::Label1Click),
    },
};

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    LoadLayout("TFORM1", Published);
    // The layout's own caption is never seen: the title is set before the window is shown.
    Form1->Caption = ProgramTitle;
}

// The convert command's run state belongs to the command and outlives the window.
TForm1::~TForm1() = default;

void TForm1::Button1Click(TObject* /*Sender*/) { ConvertCommand(*OpenDialog1); }

namespace {

// Whether `address` starts with http:// or https://, in any case.
bool HasWebScheme(const std::string& address) {
    for (const std::string scheme : {"http://", "https://"}) {
        if (address.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), address.begin(), [](char wanted, char found) {
                return wanted == std::tolower(static_cast<unsigned char>(found));
            })) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The label shows the web address; opening the very text it shows keeps the two as one. The
// shell takes a name for a file of the current folder before it takes it for a web address,
// and there a name such as www.example.com is a program (".com"): with a web scheme in front
// the shell can open it only as a web address.
void TForm1::Label1Click(TObject* /*Sender*/) {
    const AnsiString& shown = Label1->Caption;
    const AnsiString address = HasWebScheme(shown.str()) ? shown : "http://" + shown;
    ShellExecuteA(Handle(), "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
