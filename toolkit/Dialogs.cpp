/*
 * Runs the open dialog through the installed backend, which fills FileName only on confirmation.
 */
#include "toolkit/Dialogs.h"

#include "toolkit/Backend.h"

bool TOpenDialog::Execute() { return CurrentBackend().ExecuteOpenDialog(Filter, FileName); }
