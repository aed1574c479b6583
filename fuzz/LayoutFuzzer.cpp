// The layout loader on arbitrary text: a form class shaped like the main window is built from
// it. Text that does not fit must be refused with an Exception; anything else (a crash, a
// sanitizer report, another kind of exception) is a fault.
#include <cstdint>
#include <sstream>
#include <string>

#include "toolkit/console/ConsoleBackend.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Exception.h"
#include "toolkit/Forms.h"

namespace {

class TFuzzForm : public TForm {
public:
    TFuzzForm() : TForm(nullptr) { LoadLayout("TFORM1", Published); }

    TButton* Button1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TLabel* Label1 = nullptr;
    void Button1Click(TObject*) {}
    void Label1Click(TObject*) {}

private:
    static const TPublishedTable Published;
};

const TPublishedTable TFuzzForm::Published = {
    "TForm1",
    {
        PublishedField("Button1", &TFuzzForm::Button1),
        PublishedField("OpenDialog1", &TFuzzForm::OpenDialog1),
        PublishedField("Label1", &TFuzzForm::Label1),
        PublishedHandler("Button1Click", &TFuzzForm::Button1Click),
        PublishedHandler("Label1Click", &TFuzzForm::Label1Click),
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text is the program's one layout; the form is only built, so the terminal reads
    // and prints nothing.
    std::istringstream noInput;
    std::ostringstream noOutput;
    ConsoleBackend backend(noInput, noOutput, {{"TFORM1", std::string(reinterpret_cast<const char*>(data), size)}});
    SetWindowBackend(&backend);
    try {
        TFuzzForm form;
    } catch (const Exception&) {
        // A refusal with a message is the loader's answer to text that does not fit.
    }
    SetWindowBackend(nullptr);
    return 0;
}
