#include "cli/common/OptionValues.h"

#include <CLI/CLI.hpp>

bool TakesNextArgument(const CLI::App& parser, const std::string& argument) {
    const CLI::Option* option = parser.get_option_no_throw(argument);
    // A flag expects no item; FILE and DIR, the positionals, answer to their own names only.
    return option != nullptr && option->nonpositional() && option->get_items_expected_min() > 0;
}
