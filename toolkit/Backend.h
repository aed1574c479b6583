#pragma once
// What every user interface gives the toolkit, with windows or without: the modal message
// box and the open dialog. That is all the conversion chain asks for, so a program without
// windows (a fuzzer, a benchmark) gives this alone; one with windows gives a WindowBackend
// (WindowBackend.h) as well. The core reaches the one in use through CurrentBackend().
#include "toolkit/AnsiString.h"

class Backend {
public:
    virtual ~Backend() = default;

    // A modal box with the text, the caption and one OK button; returns once dismissed.
    virtual void ShowMessage(const AnsiString& text, const AnsiString& caption) = 0;
    // The modal file-open dialog. Returns true and sets `fileName` when a path is
    // confirmed; a cancelled dialog returns false and leaves `fileName` as it was.
    virtual bool ExecuteOpenDialog(const AnsiString& filter, AnsiString& fileName) = 0;
};

// The backend in use; throws Exception when none has been installed.
Backend& CurrentBackend();
// Installs `backend` (not owned) for the rest of the process, or removes it with nullptr.
void SetBackend(Backend* backend);
