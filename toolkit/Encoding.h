#pragma once
// The program's own texts are stored in Windows-1251; the terminal form shows them as
// UTF-8.
#include <string>

std::string Cp1251ToUtf8(const std::string& text);
