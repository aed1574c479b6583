/*
 * Carries a control's clicks and caption changes to the window side: a new caption goes from
 * TCaption to its control and then to the Parent form. Describe copies the control's properties
 * into the description the window backend builds from.
 */
#include "toolkit/Controls.h"

#include "toolkit/Exception.h"

TCaption& TCaption::operator=(const AnsiString& text) {
    text_ = text;
    control_.CaptionChanged();
    return *this;
}

void TControl::Click() {
    if (!OnClick) {
        return;
    }
    try {
        OnClick(this);
    } catch (...) {
        // The catch takes everything, so a failing handler never unwinds into the event loop that
        // dispatched the click.
        CurrentWindowBackend().ShowException(MessageOfCurrentException());
    }
}

void TControl::CaptionChanged() {
    if (Parent) {
        Parent->ControlCaptionChanged(*this);
    }
}

ControlDescription TControl::Describe(ControlKind kind) {
    ControlDescription description;
    description.Kind = kind;
    description.Name = Name;
    description.Caption = Caption;
    description.Left = Left;
    description.Top = Top;
    description.Width = Width;
    description.Height = Height;
    description.Font = Font;
    // The lambda holds this control, so it works only while the control lives.
    description.Click = [this] { Click(); };
    return description;
}

ControlDescription TButton::Description() {
    ControlDescription description = Describe(ControlKind::Button);
    description.TabOrder = TabOrder;
    return description;
}
