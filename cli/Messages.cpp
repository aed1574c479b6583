#include "Messages.h"

#include <iostream>

void Complain(const std::string& file, const std::string& what) {
    std::cerr << "vbf2bin: " << file << ": " << what << '\n';
}
