// The main window as its layout makes it, its two handlers, and the start-up function around
// it.
#include <new>
#include <ostream>
#include <stdexcept>

#include "toolkit/Application.h"
#include "toolkit/console/CompiledResources.h"
#include "app/MainForm.h"
#include "app/StartUp.h"
#include "tests/unit/TestSupport.h"

namespace {

// The program's own resources on a recording backend; Form1 is gone again after each test.
class MainWindowTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        backend.resources = CompiledResources();
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        Application->MainForm = nullptr;
        ScratchTest::TearDown();
    }
};

// The loader's own tests cover how settings reach components, and the window tests see the
// layout on the screen; here: that the main window's layout binds what the program uses.
TEST_F(MainWindowTest, TheLayoutBindsTheComponentsTheProgramUses) {
    Application->CreateForm(Form1);
    const TForm1& form = *Form1;
    ASSERT_NE(form.Button1, nullptr);
    ASSERT_NE(form.Label1, nullptr);
    ASSERT_NE(form.OpenDialog1, nullptr);
    EXPECT_EQ(form.OpenDialog1->Filter.str(), "vbf|*.vbf");
    EXPECT_EQ(form.OpenDialog1->FileName.str(), "");
    // The terminal numbers the controls in this order: 1 the button, 2 the label.
    EXPECT_EQ(form.Controls(), (std::vector<TControl*>{form.Button1, form.Label1}));
}

TEST_F(MainWindowTest, TheTitleIsSetBeforeTheWindowIsMade) {
    Application->CreateForm(Form1);
    EXPECT_EQ(Form1->Caption.Text().str(), "Tessarin v-1.1");
    EXPECT_FALSE(Form1->HandleAllocated());
    EXPECT_TRUE(backend.captionsSet.empty());
}

TEST_F(MainWindowTest, TheButtonRunsTheConvertCommandOnTheFormsDialog) {
    Application->CreateForm(Form1);
    WriteFile("ecu.vbf", kHeader + Block(0x10, "\x01\x02"));
    backend.dialogAnswers = {"ecu.vbf"};
    Form1->Button1->Click();
    EXPECT_EQ(backend.messages, (std::vector<std::string>{"[Message] Open file", "[Сообщение] Converting vbf - ok"}));
    EXPECT_EQ(ReadFile("ecu.bin"), std::string(0x10, '\0') + "\x01\x02");
    EXPECT_EQ(Form1->OpenDialog1->FileName.str(), "ecu.vbf");
}

TEST_F(MainWindowTest, TheLabelOpensTheAddressItShowsAsAWebAddressAndChangesNothing) {
    Application->CreateForm(Form1);
    Form1->Label1->Click();
    EXPECT_EQ(backend.messages, std::vector<std::string>{"[Shell] open http://www.example.com"});
    EXPECT_EQ(Form1->Label1->Caption.Text().str(), "www.example.com");
    ASSERT_EQ(backend.shellRequests.size(), 1u);
    EXPECT_EQ(backend.shellRequests[0].owner, Form1->Handle());
    EXPECT_EQ(backend.shellRequests[0].parameters, "");
    EXPECT_EQ(backend.shellRequests[0].directory, "");
    EXPECT_EQ(backend.shellRequests[0].showCommand, 1);
    EXPECT_TRUE(backend.captionsSet.empty());
    EXPECT_EQ(Form1->Caption.Text().str(), "Tessarin v-1.1");
}

struct LinkText {
    const char* name;
    const char* shown;
    const char* opened;
};

void PrintTo(const LinkText& text, std::ostream* out) { *out << text.name; }

class WebLinkTest : public MainWindowTest, public testing::WithParamInterface<LinkText> {};

// Without a web scheme the shell may take the text for a file of the current folder.
TEST_P(WebLinkTest, TheShellGetsTheLabelsTextWithAWebScheme) {
    Application->CreateForm(Form1);
    Form1->Label1->Caption = GetParam().shown;
    Form1->Label1->Click();
    EXPECT_EQ(backend.messages, std::vector<std::string>{std::string("[Shell] open ") + GetParam().opened});
}

const LinkText kLinkTexts[] = {
    {"HostName", "www.example.com", "http://www.example.com"},
    {"HostAndPort", "www.example.com:8080", "http://www.example.com:8080"},
    {"Http", "http://www.example.com", "http://www.example.com"},
    {"Https", "https://www.example.com/tools", "https://www.example.com/tools"},
    {"SchemeInCapitals", "HTTPS://WWW.EXAMPLE.COM", "HTTPS://WWW.EXAMPLE.COM"},
    {"FileScheme", "file:///C:/www.example.com", "http://file:///C:/www.example.com"},
};

INSTANTIATE_TEST_SUITE_P(Table, WebLinkTest, testing::ValuesIn(kLinkTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, StartUpRunsTheTitledWindowAndReturnsZero) {
    EXPECT_EQ(StartUp(), 0);
    EXPECT_EQ(backend.eventLoops, std::vector<std::string>{"Tessarin v-1.1"});
    EXPECT_EQ(Application->MainForm, Form1);
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(MainWindowTest, AnExceptionDuringConstructionIsShownOnceAndTheWindowNeverRuns) {
    backend.resources["TFORM1"] = "object Form1: TForm1\n  Left = x\nend\n";
    EXPECT_EQ(StartUp(), 0);
    EXPECT_EQ(backend.messages,
              std::vector<std::string>{"[Exception] Layout TFORM1, line 2: Left wants a number"});
    EXPECT_TRUE(backend.eventLoops.empty());
    EXPECT_EQ(Form1, nullptr);
}

struct EscapingException {
    const char* name;
    std::function<void()> raise;
    std::string shown;
};

class StartUpTest : public MainWindowTest, public testing::WithParamInterface<EscapingException> {};

TEST_P(StartUpTest, AnExceptionThatLeavesRunIsShownOnceAndStartUpReturnsZero) {
    backend.onEventLoop = [](WindowHandle) { GetParam().raise(); };
    EXPECT_EQ(StartUp(), 0);
    EXPECT_EQ(backend.messages, std::vector<std::string>{GetParam().shown});
    EXPECT_EQ(backend.eventLoops.size(), 1u);
}

// Only an Exception has a message to show; anything else is shown with an empty one.
const EscapingException kEscapingExceptions[] = {
    {"Exception", [] { throw Exception("Broken"); }, "[Exception] Broken"},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "[Exception] "},
    {"StandardException", [] { throw std::runtime_error("disk on fire"); }, "[Exception] "},
    {"Other", [] { throw 42; }, "[Exception] "},
};

INSTANTIATE_TEST_SUITE_P(Table, StartUpTest, testing::ValuesIn(kEscapingExceptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
