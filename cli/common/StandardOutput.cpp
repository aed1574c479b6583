/*
 * Flush keeps the errno of the first failed flush of std::cout or stdout, or EIO when errno is 0;
 * Finish reports it once.
 */
#include "cli/common/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "cli/common/CommonWords.h"

void StandardOutput::Flush() {
    if (reason_ == 0 && !(std::cout.flush() && std::fflush(stdout) == 0)) {
        reason_ = errno != 0 ? errno : EIO;
    }
}

bool StandardOutput::Finish() {
    Flush();
    if (reason_ != 0) {
        reporter_.Complain(kStandardOutput, std::generic_category().message(reason_));
    }
    return reason_ == 0;
}
