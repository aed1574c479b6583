#pragma once
#include <exception>

#include "toolkit/AnsiString.h"

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }

    AnsiString Message;
};

// The message that shows the exception being handled; call it inside a catch block. An
// out-of-memory exception reads as such, another standard exception by its what(), anything
// else as an empty message.
AnsiString MessageOfCurrentException();
