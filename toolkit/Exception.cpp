/*
 * Turns the exception in flight into a message by rethrowing it and catching by type, narrowest
 * first.
 */
#include "toolkit/Exception.h"

#include <new>

AnsiString MessageOfCurrentException() {
    try {
        // Rethrows the exception being handled, which is why callers must be inside a catch block.
        throw;
    } catch (const Exception& exception) {
        return exception.Message;
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "";
    }
}
