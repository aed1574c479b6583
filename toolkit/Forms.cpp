/*
 * Builds forms from a text layout and makes windows from them. LoadLayout reads the resource
 * through the window backend and parses it, and LayoutLoader checks the root class and applies
 * properties through a table of setters, each of which accepts only its own component class. The
 * loader then makes child components owned by the form, copies the form's font into controls that
 * keep ParentFont, and binds OnClick handlers and fields from the published table. Handle makes
 * the window once from DescribeWindow. After that, caption changes go to the backend, and a
 * control is addressed by its index among the form's controls.
 */
#include "toolkit/Forms.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "toolkit/Dialogs.h"
#include "toolkit/Layout.h"

namespace {

// Reads the value of one property of the layout as the type the property wants.
class ValueReader {
public:
    // Holds references to the source name and the property, so a reader must not outlive the
    // layout it reads. Each accessor checks the value's kind and throws LayoutError at the
    // property's line when the value does not fit.
    ValueReader(const AnsiString& source, const TLayoutProperty& property)
        : source_(source), property_(property), value_(property.Value) {}

    // Rejects a non-number and any number outside int: Width = 3000000000 fails with "Width wants
    // a number" rather than wrapping.
    int Integer() const {
        if (value_.kind != TLayoutValue::Kind::Integer || value_.integer < std::numeric_limits<int>::min() ||
            value_.integer > std::numeric_limits<int>::max()) {
            Wants("a number");
        }
        return static_cast<int>(value_.integer);
    }
    AnsiString String() const {
        if (value_.kind != TLayoutValue::Kind::String) Wants("a 'string'");
        return value_.text;
    }
    // Only the identifiers True and False count; a number or a string such as 'True' fails.
    bool Boolean() const {
        if (IsIdentifier("True")) return true;
        if (IsIdentifier("False")) return false;
        Wants("True or False");
    }
    // Colours by name are those our layouts use; any other is written as a number.
    TColor Color() const {
        static const std::map<std::string, TColor> names = {
            {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText}, {"clNavy", clNavy}};
        return Named(names, "a colour (clBtnFace, clWindowText, clNavy or a number)");
    }
    TFontCharset Charset() const {
        static const std::map<std::string, TFontCharset> names = {{"DEFAULT_CHARSET", kDefaultCharset}};
        return Named(names, "DEFAULT_CHARSET or a number from 0 to 255");
    }
    // The value must be a set. Each item ORs in its flag, so an empty set gives no style, a
    // repeated item changes nothing, and one unknown item fails the whole property.
    TFontStyles Styles() const {
        static const std::map<std::string, TFontStyles> names = {
            {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
        const char* wanted = "a set of fsBold, fsItalic, fsUnderline, fsStrikeOut";
        if (value_.kind != TLayoutValue::Kind::Set) Wants(wanted);
        TFontStyles styles = 0;
        for (const AnsiString& item : value_.items) {
            const auto found = names.find(item.str());
            if (found == names.end()) Wants(wanted);
            styles |= found->second;
        }
        return styles;
    }
    AnsiString Identifier() const {
        if (value_.kind != TLayoutValue::Kind::Identifier) Wants("the name of a handler");
        return value_.text;
    }

    // Every failure of a property ends here, carrying the source name and the line of the property
    // being read.
    [[noreturn]] void Fail(const AnsiString& what) const {
        throw LayoutError(source_, property_.Line, what);
    }

private:
    bool IsIdentifier(const char* name) const {
        return value_.kind == TLayoutValue::Kind::Identifier && value_.text == name;
    }
    // A name from `names`, or a number that T holds.
    template <class T>
    T Named(const std::map<std::string, T>& names, const char* wanted) const {
        // A number counts only when it is not negative and fits in T, so a negative or too large
        // number fails like an unknown name.
        if (value_.kind == TLayoutValue::Kind::Integer && value_.integer >= 0 &&
            static_cast<unsigned long long>(value_.integer) <= std::numeric_limits<T>::max()) {
            return static_cast<T>(value_.integer);
        }
        if (value_.kind == TLayoutValue::Kind::Identifier) {
            const auto found = names.find(value_.text.str());
            if (found != names.end()) return found->second;
        }
        Wants(wanted);
    }
    // Messages read as the property's name followed by what it takes, e.g. "Left wants a number".
    [[noreturn]] void Wants(const char* wanted) const { Fail(property_.Name.str() + " wants " + wanted); }

    const AnsiString& source_;
    const TLayoutProperty& property_;
    const TLayoutValue& value_;
};

// Sets one property on a component; false when the component's class has no such property.
using PropertySetter = std::function<bool(TComponent&, const ValueReader&)>;

// Wraps a setter for class TClass. A component of another class is left untouched and reported as
// false, which SetProperties turns into a "has no property" error. So Color on a TLabel fails,
// although a form takes it.
template <class TClass, class Apply>
PropertySetter On(Apply apply) {
    return [apply](TComponent& component, const ValueReader& value) {
        auto* typed = dynamic_cast<TClass*>(&component);
        if (typed) apply(*typed, value);
        return typed != nullptr;
    };
}

using V = const ValueReader&;

// The table is built once, on first use. Its keys are the property names as the layout writes
// them, dotted for the font's parts. Caption goes through TCaption's assignment, which reaches a
// window only once one exists.
const std::map<std::string, PropertySetter>& PropertySetters() {
    static const std::map<std::string, PropertySetter> setters = {
        {"Left", On<TControl>([](TControl& c, V v) { c.Left = v.Integer(); })},
        {"Top", On<TControl>([](TControl& c, V v) { c.Top = v.Integer(); })},
        {"Width", On<TControl>([](TControl& c, V v) { c.Width = v.Integer(); })},
        {"Height", On<TControl>([](TControl& c, V v) { c.Height = v.Integer(); })},
        {"Caption", On<TControl>([](TControl& c, V v) { c.Caption = v.String(); })},
        {"Font.Name", On<TControl>([](TControl& c, V v) { c.Font.Name = v.String(); })},
        {"Font.Height", On<TControl>([](TControl& c, V v) { c.Font.Height = v.Integer(); })},
        {"Font.Color", On<TControl>([](TControl& c, V v) { c.Font.Color = v.Color(); })},
        {"Font.Charset", On<TControl>([](TControl& c, V v) { c.Font.Charset = v.Charset(); })},
        {"Font.Style", On<TControl>([](TControl& c, V v) { c.Font.Style = v.Styles(); })},
        {"ParentFont", On<TControl>([](TControl& c, V v) { c.ParentFont = v.Boolean(); })},
        {"Color", On<TForm>([](TForm& c, V v) { c.Color = v.Color(); })},
        {"PixelsPerInch", On<TForm>([](TForm& c, V v) { c.PixelsPerInch = v.Integer(); })},
        {"TextHeight", On<TForm>([](TForm& c, V v) { c.TextHeight = v.Integer(); })},
        {"TabOrder", On<TButton>([](TButton& c, V v) { c.TabOrder = v.Integer(); })},
        {"Filter", On<TOpenDialog>([](TOpenDialog& c, V v) { c.Filter = v.String(); })},
    };
    return setters;
}

// The component classes that a layout may hold.
TComponent* MakeComponent(const AnsiString& className, TForm& form) {
    // An unknown class name gives null and makes nothing. Each component made here is registered
    // with the form by its constructor, so the form owns it from then on.
    static const std::map<std::string, std::function<TComponent*(TForm&)>> classes = {
        {"TButton", [](TForm& owner) { return new TButton(&owner); }},
        {"TLabel", [](TForm& owner) { return new TLabel(&owner); }},
        {"TOpenDialog", [](TForm& owner) { return new TOpenDialog(&owner); }},
    };
    const auto found = classes.find(className.str());
    return found == classes.end() ? nullptr : found->second(form);
}

// Applies one parsed layout to a form. It keeps references to the form, the source name and the
// published table, so it must finish within the call that made it.
class LayoutLoader {
public:
    LayoutLoader(TForm& form, const AnsiString& source, const TPublishedTable& published)
        : form_(form), source_(source), published_(published) {}

    // The root must be of the class that the published table describes. Font copying waits until
    // all properties and children are set, so the form's font wins however the layout orders them;
    // a control keeps its own Font settings only with ParentFont = False. Fields are bound last,
    // when every component exists.
    void Load(const TLayoutObject& root) {
        if (root.ClassName != published_.ClassName) {
            throw LayoutError(source_, root.Line, "the form is of class " + root.ClassName.str() +
                                                      ", not " + published_.ClassName.str());
        }
        form_.Name = root.Name;
        SetProperties(form_, root);
        for (const TLayoutObject& child : root.Children) {
            AddComponent(child);
        }
        for (TControl* control : form_.Controls()) {
            if (control->ParentFont) control->Font = form_.Font;
        }
        BindFields();
    }

private:
    // Names must be unique among the form's components, and a second one fails at its own line.
    // Only the form may hold nested objects.
    void AddComponent(const TLayoutObject& object) {
        if (FindComponent(object.Name)) {
            throw LayoutError(source_, object.Line, "a second component named " + object.Name.str());
        }
        if (!object.Children.empty()) {
            throw LayoutError(source_, object.Children.front().Line,
                              object.Name.str() + " cannot hold components");
        }
        // The form owns the component from here on, whatever happens next.
        TComponent* component = MakeComponent(object.ClassName, form_);
        if (!component) {
            throw LayoutError(source_, object.Line, "unknown component class " + object.ClassName.str());
        }
        component->Name = object.Name;
        // Parent is set before the properties so that a Caption in the layout takes the form's
        // path; with no window yet, the caption goes no further.
        if (auto* control = dynamic_cast<TControl*>(component)) control->Parent = &form_;
        SetProperties(*component, object);
    }

    // Properties are applied in layout order. The first one that fails throws and leaves the
    // earlier ones set.
    void SetProperties(TComponent& component, const TLayoutObject& object) {
        for (const TLayoutProperty& property : object.Properties) {
            const ValueReader value(source_, property);
            if (!SetProperty(component, property.Name, value)) {
                value.Fail(object.ClassName.str() + " has no property " + property.Name.str());
            }
        }
    }

    // False when the component's class has no property of that name.
    bool SetProperty(TComponent& component, const AnsiString& name, const ValueReader& value) {
        // OnClick names a handler rather than holding a value, so it is bound from the published
        // table instead of the setter table.
        if (name == "OnClick") {
            return BindClick(component, value);
        }
        const auto setter = PropertySetters().find(name.str());
        // An unknown name and a setter for another class both give false.
        return setter != PropertySetters().end() && setter->second(component, value);
    }

    // A component that is not a control has no OnClick and gives false. A control needs an
    // identifier naming a published member that can bind a handler, and BindHandler ties that
    // handler to this form.
    bool BindClick(TComponent& component, const ValueReader& value) {
        auto* control = dynamic_cast<TControl*>(&component);
        if (!control) return false;
        const AnsiString name = value.Identifier();
        const TPublished* handler = FindMember(name);
        if (!handler || !handler->BindHandler) {
            value.Fail(published_.ClassName.str() + " has no handler " + name.str());
        }
        control->OnClick = handler->BindHandler(form_);
        return true;
    }

    void BindFields() {
        for (const TPublished& member : published_.Members) {
            if (!member.BindField) continue;
            TComponent* component = FindComponent(member.Name);
            if (!component) {
                throw LayoutError(source_, 0, "no component for the field " + published_.ClassName.str() +
                                                  "::" + member.Name.str());
            }
            if (!member.BindField(form_, *component)) {
                throw LayoutError(source_, 0, "the component " + member.Name.str() +
                                                  " is not of the class of its field");
            }
        }
    }

    // A linear search in the order the components were made; the first component of that name
    // wins.
    TComponent* FindComponent(const AnsiString& name) const {
        for (TComponent* component : form_.Components()) {
            if (component->Name == name) return component;
        }
        return nullptr;
    }

    const TPublished* FindMember(const AnsiString& name) const {
        for (const TPublished& member : published_.Members) {
            if (member.Name == name) return &member;
        }
        return nullptr;
    }

    TForm& form_;
    const AnsiString& source_;
    const TPublishedTable& published_;
};

}  // namespace

// Frees the window only when Handle made one; the owned components are destroyed afterwards in
// ~TComponent.
TForm::~TForm() {
    if (handle_) {
        CurrentWindowBackend().FreeWindow(handle_);
    }
}

// Makes the window on first use, from the form as it is at that moment. Later changes to size or
// position do not reach the window; only captions do.
WindowHandle TForm::Handle() {
    if (!handle_) {
        handle_ = CurrentWindowBackend().MakeWindow(DescribeWindow());
    }
    return handle_;
}

WindowDescription TForm::DescribeWindow() {
    WindowDescription window;
    window.Name = Name;
    window.Caption = Caption;
    window.Left = Left;
    window.Top = Top;
    window.Width = Width;
    window.Height = Height;
    window.Color = Color;
    // Controls are listed in Controls() order, which fixes the positions that
    // ControlCaptionChanged uses.
    for (TControl* control : Controls()) {
        window.Controls.push_back(control->Description());
    }
    return window;
}

// Before the window exists, the new caption is only stored; DescribeWindow picks it up when the
// window is made.
void TForm::CaptionChanged() {
    if (handle_) {
        CurrentWindowBackend().SetCaption(handle_, Caption);
    }
}

void TForm::ControlCaptionChanged(TControl& control) {
    if (!handle_) {
        return;
    }
    // The window knows its controls by their position in its description.
    const std::vector<TControl*> shown = Controls();
    const auto found = std::find(shown.begin(), shown.end(), &control);
    if (found != shown.end()) {
        // Positions count controls only. With a button, an open dialog and a label made in that
        // order, the label is position 1, not 2. A control not found among the form's controls is
        // ignored.
        const auto position = static_cast<size_t>(found - shown.begin());
        CurrentWindowBackend().SetControlCaption(handle_, position, control.Caption);
    }
}

// Filters the owned components down to controls, keeping the order they were made in; each call
// builds a new vector.
std::vector<TControl*> TForm::Controls() const {
    std::vector<TControl*> controls;
    for (TComponent* component : Components()) {
        if (auto* control = dynamic_cast<TControl*>(component)) controls.push_back(control);
    }
    return controls;
}

// The resource name serves as the source in parse and layout errors. When loading throws, the
// components already made stay owned by the form.
void TForm::LoadLayout(const AnsiString& resource, const TPublishedTable& published) {
    const std::string text = CurrentWindowBackend().ReadResource(resource);
    LayoutLoader(*this, resource, published).Load(ParseLayout(text, resource));
}
