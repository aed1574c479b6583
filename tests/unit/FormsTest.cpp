// Forms of the toolkit: building them from layouts, their windows, CreateForm, and the
// event loop's handling of exceptions that escape a click.
#include <new>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "toolkit/Application.h"
#include "toolkit/console/ConsoleBackend.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Forms.h"
#include "tests/unit/TestSupport.h"

namespace {

// A form whose constructor loads the layout resource TTEST through its published table, so Button1
// and OpenDialog1 are filled and Clicked is bound by name while the form is being built. A test
// must put the layout text into the backend's resources before it constructs one.
class TTestForm : public TForm {
public:
    // Because LoadLayout runs inside the constructor, a bad layout's exception leaves the
    // constructor and no form object remains; FormsTestBadLayouts relies on this.
    explicit TTestForm(TComponent* owner) : TForm(owner) { LoadLayout("TTEST", Published); }

    // Set by LoadLayout from the layout's component named Button1. The same holds for OpenDialog1
    // below.
    TButton* Button1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    // Appends each sender in order, so tests can check both which control fired and the order of
    // the clicks.
    void Clicked(TObject* sender) { clicks.push_back(sender); }

    std::vector<TObject*> clicks;

private:
    // Static, so every TTestForm shares one table. A layout can name only what is listed here.
    static const TPublishedTable Published;
};

// Button1 is listed as a field and not as a handler, so "OnClick = Button1" is refused. Each
// listed field needs a component of its class in the layout, as FieldWithoutComponent and
// FieldOfOtherClass show.
const TPublishedTable TTestForm::Published = {
    "TTestForm",
    {
        PublishedField("Button1", &TTestForm::Button1),
        PublishedField("OpenDialog1", &TTestForm::OpenDialog1),
        PublishedHandler("Clicked", &TTestForm::Clicked),
    },
};

class FormsTest : public ScratchTest {
protected:
    // A test form from `layout`.
    std::unique_ptr<TTestForm> Load(const std::string& layout) {
        // Keyed by the same resource name that TTestForm passes to LoadLayout. A later call
        // replaces the earlier layout.
        backend.resources["TTEST"] = layout;
        // With a null owner, the returned unique_ptr is the form's only owner, so resetting it
        // destroys the form and, as a later test shows, frees its window.
        return std::make_unique<TTestForm>(nullptr);
    }
};

TEST_F(FormsTest, ReadsEveryKindOfValueAndBindsFieldsAndHandlers) {
    // The layout uses CRLF line ends and a blank line, and Label9's header and first two
    // properties are not indented; the expectations show that none of these changes what is read,
    // since nesting follows the object and end lines.
    const auto form = Load(
        "object Main: TTestForm\r\n"
        "  Caption = 'It''s here'\r\n"
        "  Color = 12345\r\n"
        "  Font.Color = 2147483663\r\n"
        "  Font.Style = [fsBold, fsItalic]\r\n"
        "  Font.Charset = 204\r\n"
        "\r\n"
        "  object Button1: TButton\r\n"
        "    Caption = ''\r\n"
        "    Left = -5\r\n"
        "    TabOrder = 3\r\n"
        "    OnClick = Clicked\r\n"
        "  end\r\n"
        "object Label9: TLabel\r\n"
        "ParentFont = False\r\n"
        "Font.Name = 'Courier'\r\n"
        "    OnClick = Clicked\r\n"
        "  end\r\n"
        "  object OpenDialog1: TOpenDialog\r\n"
        "    Filter = 'Any|*.*'\r\n"
        "  end\r\n"
        "end\r\n");
    EXPECT_EQ(form->Name.str(), "Main");
    // A doubled quote inside a quoted string reads as one quote.
    EXPECT_EQ(form->Caption.Text().str(), "It's here");
    EXPECT_EQ(form->Color, 12345u);
    EXPECT_EQ(form->Font.Color, clBtnFace);
    EXPECT_EQ(form->Font.Style, fsBold | fsItalic);
    EXPECT_EQ(form->Font.Charset, 204);

    // OpenDialog1 is no control, so Controls() holds only Button1 and Label9, in layout order.
    // Label9 has no field and is reached as index 1.
    ASSERT_EQ(form->Controls().size(), 2u);
    TControl* label = form->Controls()[1];
    EXPECT_EQ(form->Controls()[0], form->Button1);
    EXPECT_EQ(label->Name.str(), "Label9");
    // A control declared inside the form's object gets the form as its Parent.
    EXPECT_EQ(form->Button1->Parent, form.get());
    EXPECT_EQ(form->Button1->Caption.Text().str(), "");
    EXPECT_EQ(form->Button1->Left, -5);
    EXPECT_EQ(form->Button1->TabOrder, 3);
    EXPECT_EQ(form->OpenDialog1->Filter.str(), "Any|*.*");

    // A parent font is the form's, all of it; an own font starts from the defaults.
    EXPECT_EQ(form->Button1->Font.Style, fsBold | fsItalic);
    // Button1 sets no ParentFont, so it takes every font property of the form, charset 204
    // included. Label9 sets ParentFont = False and starts from the defaults, so besides its own
    // Name its Style is empty.
    EXPECT_EQ(form->Button1->Font.Charset, 204);
    EXPECT_EQ(label->Font.Name.str(), "Courier");
    EXPECT_EQ(label->Font.Style, 0);

    // Both OnClick lines bind the same handler, and each call passes the clicked control as the
    // sender.
    form->Button1->Click();
    label->Click();
    EXPECT_EQ(form->clicks, (std::vector<TObject*>{form->Button1, label}));
}

// One row of the bad-layout table. The name becomes the test's name, and message is the exact text
// the Exception must carry.
struct BadLayout {
    const char* name;
    std::string layout;
    std::string message;
};

class FormsTestBadLayouts : public FormsTest, public testing::WithParamInterface<BadLayout> {};

// Load must throw the toolkit's Exception. A layout that loads fails by FAIL(), and an exception
// of another type is not caught here, so gtest fails the test.
TEST_P(FormsTestBadLayouts, AreAnExceptionThatSaysWhereAndWhat) {
    try {
        Load(GetParam().layout);
        FAIL() << "the layout was taken";
    } catch (const Exception& e) {
        // The message starts "Layout TTEST" and adds ", line N" when one line is at fault. Empty
        // layouts and checks of fields against components made after the whole layout is read
        // carry no line.
        EXPECT_EQ(e.Message.str(), GetParam().message);
    }
}

// The lines of a layout that fits TTestForm, with `inside` added to Button1.
std::string WithButtonLines(const std::string& inside) {
    return "object Form: TTestForm\n"
           "  object Button1: TButton\n" + inside +
           "  end\n"
           "  object OpenDialog1: TOpenDialog\n"
           "  end\n"
           "end\n";
}

const BadLayout kBadLayouts[] = {
    {"Empty", "\n\n", "Layout TTEST: no object in the layout"},
    {"NoEnd", "object Form: TTestForm\n  Left = 1\n", "Layout TTEST, line 1: object Form has no end"},
    {"TextAfterEnd", WithButtonLines("") + "end\n", "Layout TTEST, line 7: text after the end of Form"},
    {"HeaderWithoutClass", "object Form TTestForm\nend\n",
     "Layout TTEST, line 1: expected \"object <Name>: <Class>\", found \"object Form TTestForm\""},
    {"PropertyWithoutValue", WithButtonLines("    Left 5\n"),
     "Layout TTEST, line 3: expected \"<Property> = <value>\", found \"Left 5\""},
    {"StringNotClosed", WithButtonLines("    Caption = 'Go\n"), "Layout TTEST, line 3: string without its closing quote"},
    {"SetNotClosed", WithButtonLines("    Font.Style = [fsBold\n"), "Layout TTEST, line 3: set without its closing bracket"},
    {"TwoValues", WithButtonLines("    Left = 5 6\n"), "Layout TTEST, line 3: unexpected text after the value of Left"},
    {"OtherFormClass", "object Form: TForm2\nend\n", "Layout TTEST, line 1: the form is of class TForm2, not TTestForm"},
    {"UnknownClass", "object Form: TTestForm\n  object Edit1: TEdit\n  end\nend\n",
     "Layout TTEST, line 2: unknown component class TEdit"},
    {"UnknownProperty", WithButtonLines("    Filter = 'x'\n"), "Layout TTEST, line 3: TButton has no property Filter"},
    {"FormPropertyOnControl", WithButtonLines("    PixelsPerInch = 96\n"),
     "Layout TTEST, line 3: TButton has no property PixelsPerInch"},
    {"NumberAsString", WithButtonLines("    Left = '5'\n"), "Layout TTEST, line 3: Left wants a number"},
    {"NumberTooLarge", WithButtonLines("    Left = 2147483648\n"), "Layout TTEST, line 3: Left wants a number"},
    {"UnknownColour", WithButtonLines("    Font.Color = clPink\n"),
     "Layout TTEST, line 3: Font.Color wants a colour (clBtnFace, clWindowText, clNavy or a number)"},
    {"CharsetTooLarge", WithButtonLines("    Font.Charset = 256\n"),
     "Layout TTEST, line 3: Font.Charset wants DEFAULT_CHARSET or a number from 0 to 255"},
    {"UnknownStyle", WithButtonLines("    Font.Style = [fsBlink]\n"),
     "Layout TTEST, line 3: Font.Style wants a set of fsBold, fsItalic, fsUnderline, fsStrikeOut"},
    {"BooleanMisspelt", WithButtonLines("    ParentFont = false\n"), "Layout TTEST, line 3: ParentFont wants True or False"},
    {"UnknownHandler", WithButtonLines("    OnClick = Button1Click\n"),
     "Layout TTEST, line 3: TTestForm has no handler Button1Click"},
    {"FieldAsHandler", WithButtonLines("    OnClick = Button1\n"), "Layout TTEST, line 3: TTestForm has no handler Button1"},
    {"HandlerAsString", WithButtonLines("    OnClick = 'Clicked'\n"), "Layout TTEST, line 3: OnClick wants the name of a handler"},
    {"ClickOnDialog", "object Form: TTestForm\n  object OpenDialog1: TOpenDialog\n    OnClick = Clicked\n  end\nend\n",
     "Layout TTEST, line 3: TOpenDialog has no property OnClick"},
    {"FieldWithoutComponent", "object Form: TTestForm\n  object Button1: TButton\n  end\nend\n",
     "Layout TTEST: no component for the field TTestForm::OpenDialog1"},
    {"FieldOfOtherClass", "object Form: TTestForm\n  object Button1: TLabel\n  end\n"
                          "  object OpenDialog1: TOpenDialog\n  end\nend\n",
     "Layout TTEST: the component Button1 is not of the class of its field"},
    {"SameNameTwice", "object Form: TTestForm\n  object Button1: TButton\n  end\n  object Button1: TButton\n  end\nend\n",
     "Layout TTEST, line 4: a second component named Button1"},
    {"ComponentInComponent", WithButtonLines("    object Inner: TLabel\n    end\n"),
     "Layout TTEST, line 3: Button1 cannot hold components"},
};

// Each row's name becomes its test's name, so names must be unique and valid as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Table, FormsTestBadLayouts, testing::ValuesIn(kBadLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// A label before the button, so that a control's position differs from the button's.
const std::string kLabelAndButton =
    "object Main: TTestForm\n"
    "  Caption = 'Before'\n"
    "  Left = 1\n  Top = 2\n  Width = 300\n  Height = 200\n  Color = clNavy\n"
    "  object Label9: TLabel\n"
    "    Caption = 'Text'\n"
    "    Left = 5\n    Top = 6\n    Width = 70\n    Height = 8\n"
    "    ParentFont = False\n    Font.Height = -19\n"
    "    OnClick = Clicked\n"
    "  end\n"
    "  object Button1: TButton\n"
    "    Caption = 'Go'\n"
    "    TabOrder = 4\n"
    "    OnClick = Clicked\n"
    "  end\n"
    "  object OpenDialog1: TOpenDialog\n"
    "  end\n"
    "end\n";

// Handle() passes the whole window to the backend as one description, which the backend keeps in
// windowsMade.
TEST_F(FormsTest, TheBackendGetsTheWindowAsDataWithAKindForEachControl) {
    const auto form = Load(kLabelAndButton);
    form->Handle();
    ASSERT_EQ(backend.windowsMade.size(), 1u);
    const WindowDescription& window = backend.windowsMade[0];
    EXPECT_EQ(window.Name.str(), "Main");
    EXPECT_EQ(window.Caption.str(), "Before");
    // The form's geometry and Color = clNavy go straight into the description.
    EXPECT_EQ(std::make_tuple(window.Left, window.Top, window.Width, window.Height), std::make_tuple(1, 2, 300, 200));
    EXPECT_EQ(window.Color, clNavy);

    // The dialog is no control: the window shows the label and the button, in layout order.
    ASSERT_EQ(window.Controls.size(), 2u);
    // Label9 comes first in the layout, so it is Controls[0]. Its Font.Height of -19 arrives
    // because it has its own font.
    const ControlDescription& label = window.Controls[0];
    EXPECT_EQ(label.Kind, ControlKind::Label);
    EXPECT_EQ(label.Name.str(), "Label9");
    EXPECT_EQ(label.Caption.str(), "Text");
    EXPECT_EQ(std::make_tuple(label.Left, label.Top, label.Width, label.Height), std::make_tuple(5, 6, 70, 8));
    EXPECT_EQ(label.Font.Height, -19);
    const ControlDescription& button = window.Controls[1];
    EXPECT_EQ(button.Kind, ControlKind::Button);
    EXPECT_EQ(button.Name.str(), "Button1");
    EXPECT_EQ(button.TabOrder, 4);

    // A click that the backend reports is the control's click.
    button.Click();
    label.Click();
    EXPECT_EQ(form->clicks, (std::vector<TObject*>{form->Button1, form->Controls()[0]}));
}

TEST_F(FormsTest, TheWindowIsMadeOnDemandRetitledLiveAndFreedWithTheForm) {
    auto form = Load(kLabelAndButton);
    // Before any Handle() call, a caption change reaches no backend: no window is made and no
    // caption is sent.
    form->Caption = "Unseen";
    EXPECT_TRUE(backend.windowsMade.empty());
    EXPECT_TRUE(backend.captionsSet.empty());

    // The first Handle() makes the window with the caption as it is now. A second call returns the
    // same handle and makes nothing.
    const WindowHandle window = form->Handle();
    EXPECT_EQ(form->Handle(), window);
    ASSERT_EQ(backend.windowsMade.size(), 1u);
    // The assertion shows that the handle is the address of the description the backend stored.
    EXPECT_EQ(window, &backend.windowsMade[0]);
    EXPECT_EQ(backend.windowsMade[0].Caption.str(), "Unseen");

    // Once the window exists, each caption change is sent at once. The form's own change goes with
    // an empty control name, and a control's change goes with its Name.
    form->Caption = "After";
    form->Button1->Caption = "Stop";
    ASSERT_EQ(backend.captionsSet.size(), 2u);
    EXPECT_EQ(backend.captionsSet[0].window, window);
    EXPECT_EQ(backend.captionsSet[0].control, "");
    EXPECT_EQ(backend.captionsSet[0].caption, "After");
    EXPECT_EQ(backend.captionsSet[1].window, window);
    EXPECT_EQ(backend.captionsSet[1].control, "Button1");
    EXPECT_EQ(backend.captionsSet[1].caption, "Stop");

    // Destroying the form frees its window exactly once.
    form.reset();
    EXPECT_EQ(backend.windowsFreed, std::vector<WindowHandle>{window});
}

// The terminal prints a window as it is when it is shown, not as it was made.
TEST_F(FormsTest, TheTerminalShowsTheCaptionsOfNowAndClicksTheControlAnAnswerNames) {
    // "2" clicks the second listed control by number, "Label9" clicks the label by name, and "q"
    // closes. The loop prints the window before each answer, so three times.
    std::istringstream in("2\nLabel9\nq\n");
    std::ostringstream out;
    // Made before the form, so that the form frees its window on it as the test ends.
    ConsoleBackend console(in, out);
    const auto form = Load(kLabelAndButton);
    // The backend is switched after the form is loaded but before Handle(), so the window is made
    // on the console. The caption changes that follow are sent to it.
    SetWindowBackend(&console);
    const WindowHandle window = form->Handle();
    form->Caption = "After";
    form->Button1->Caption = "Stop";
    console.RunEventLoop(window);

    std::string shown;
    // Each prompt prints the current form caption, then numbered "Name: Caption" lines in layout
    // order, then "q) close". All three show the changed captions, not those at creation.
    for (int i = 0; i < 3; ++i) shown += "After\n1) Label9: Text\n2) Button1: Stop\nq) close\n";
    EXPECT_EQ(out.str(), shown);
    // The clicks follow the answers: the button first, then the label.
    EXPECT_EQ(form->clicks, (std::vector<TObject*>{form->Button1, form->Controls()[0]}));
}

// A form class that records what its global designates while it is constructed.
class TProbeForm;
// CreateForm writes this reference. TProbeForm's constructor reads it, which shows whether the
// reference already designates the form while the form is being built.
TProbeForm* ProbeForm = nullptr;
// When set, the constructor throws after the TForm base has been built.
bool failConstruction = false;

class TProbeForm : public TForm {
public:
    // The member is read from the global after the TForm base constructor has run, which is the
    // moment the first test checks.
    explicit TProbeForm(TComponent* owner) : TForm(owner), seenDuringConstruction(ProbeForm) {
        if (failConstruction) throw Exception("cannot build");
    }
    TProbeForm* seenDuringConstruction;
};

class CreateFormTest : public FormsTest {
protected:
    // Application is shared by all tests and the first form created becomes MainForm, so MainForm
    // and both globals are cleared before each test.
    void SetUp() override {
        FormsTest::SetUp();
        Application->MainForm = nullptr;
        ProbeForm = nullptr;
        failConstruction = false;
    }
    // The tests destroy their forms through unique_ptr, so MainForm is cleared afterwards and
    // later tests do not find a pointer to a destroyed form.
    void TearDown() override {
        Application->MainForm = nullptr;
        FormsTest::TearDown();
    }
};

TEST_F(CreateFormTest, TheReferenceDesignatesTheFormDuringItsConstruction) {
    // CreateForm allocates the form and sets ProbeForm to it. The test then takes ownership,
    // because CreateForm's form here has no owner that frees it.
    Application->CreateForm(ProbeForm);
    const std::unique_ptr<TProbeForm> first(ProbeForm);
    EXPECT_EQ(first->seenDuringConstruction, first.get());
    EXPECT_EQ(Application->MainForm, first.get());

    // The first form made stays the main one.
    Application->CreateForm(ProbeForm);
    // The second call replaces ProbeForm but leaves MainForm on the first form.
    const std::unique_ptr<TProbeForm> second(ProbeForm);
    EXPECT_EQ(Application->MainForm, first.get());
}

TEST_F(CreateFormTest, AFailedConstructionPassesTheExceptionAndLeavesNothingBehind) {
    failConstruction = true;
    // The constructor's Exception passes through CreateForm with its type. Afterwards neither the
    // reference nor MainForm points at the partly built form.
    EXPECT_THROW(Application->CreateForm(ProbeForm), Exception);
    EXPECT_EQ(ProbeForm, nullptr);
    EXPECT_EQ(Application->MainForm, nullptr);
}

// One kind of escaping throw: raise is called from inside a click handler, and shown is the
// message text the backend must receive.
struct EscapingException {
    const char* name;
    std::function<void()> raise;
    std::string shown;
};

class ClickTest : public FormsTest, public testing::WithParamInterface<EscapingException> {};

TEST_P(ClickTest, AnExceptionThatEscapesAClickIsShownAndGoesNoFurther) {
    // A button with no form and no owner, so only the click path itself handles the escaping
    // throw.
    TButton button(nullptr);
    int clicks = 0;
    button.OnClick = [&](TObject*) {
        ++clicks;
        GetParam().raise();
    };
    // The second click shows that the first throw left the button usable. Each click runs the
    // handler and adds one message.
    button.Click();
    button.Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(backend.messages, std::vector<std::string>(2, GetParam().shown));
}

// The toolkit Exception shows its own message. std::bad_alloc shows "Out of memory". Another
// std::exception shows its what() text, and any other thrown value shows the prefix with empty
// text.
const EscapingException kEscapingExceptions[] = {
    {"Exception", [] { throw Exception("Broken"); }, "[Exception] Broken"},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "[Exception] Out of memory"},
    {"StandardException", [] { throw std::runtime_error("disk on fire"); }, "[Exception] disk on fire"},
    {"Other", [] { throw 42; }, "[Exception] "},
};

// Each row's name becomes its test's name.
INSTANTIATE_TEST_SUITE_P(Table, ClickTest, testing::ValuesIn(kEscapingExceptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
