/*
 * Keeps one process-wide backend pointer; lookups throw until SetWindowBackend installs a non-null
 * backend.
 */
#include "toolkit/WindowBackend.h"

#include "toolkit/Exception.h"

namespace {
WindowBackend* installed = nullptr;
}

WindowBackend& CurrentWindowBackend() {
    if (!installed) {
        throw Exception("No window backend is installed");
    }
    return *installed;
}

void SetWindowBackend(WindowBackend* backend) { installed = backend; }
