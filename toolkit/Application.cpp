/*
 * Holds the process's one TApplication and passes its calls on to the installed backends: messages
 * go to Backend, and the event loop and exception display go to WindowBackend.
 */
#include "toolkit/Application.h"

#include "toolkit/Backend.h"
#include "toolkit/Forms.h"
#include "toolkit/WindowBackend.h"

namespace {
TApplication application;
}

TApplication* Application = &application;

int TApplication::MessageBox(const char* text, const char* caption, int /*flags*/) {
    CurrentBackend().ShowMessage(text, caption);
    return 1;
}

// Without a main form this returns at once; Handle makes the window if it does not exist yet.
void TApplication::Run() {
    if (MainForm) {
        CurrentWindowBackend().RunEventLoop(MainForm->Handle());
    }
}

void TApplication::ShowException(const Exception& exception) {
    CurrentWindowBackend().ShowException(exception.Message);
}

void TApplication::HandleException(TObject* /*Sender*/) { ShowException(Exception(MessageOfCurrentException())); }
