/*
 * Keeps the one installed backend; while none is installed, every CurrentBackend call throws.
 */
#include "toolkit/Backend.h"

#include "toolkit/Exception.h"

namespace {
Backend* installed = nullptr;
}

Backend& CurrentBackend() {
    if (!installed) {
        throw Exception("No user interface backend is installed");
    }
    return *installed;
}

void SetBackend(Backend* backend) { installed = backend; }
