#include "Controls.h"

#include "Backend.h"
#include "Exception.h"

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
        CurrentBackend().ShowException(MessageOfCurrentException());
    }
}

void TControl::CaptionChanged() {
    if (Parent) {
        Parent->ControlCaptionChanged(*this);
    }
}
