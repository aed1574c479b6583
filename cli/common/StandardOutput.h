#pragma once
// What a program prints for its files must reach its reader: a report or a list of outputs
// that did not is a failure like any other.
#include "cli/common/Reporter.h"

class StandardOutput {
public:
    explicit StandardOutput(const Reporter& reporter) : reporter_(reporter) {}

    // Flushes what was printed; the reason is taken when a flush first fails, before later
    // calls can change errno.
    void Flush();
    // Reports a failure on stderr; true when everything was written.
    bool Finish();

private:
    const Reporter& reporter_;
    int reason_ = 0;
};
