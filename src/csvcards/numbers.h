// Whole numbers as a CSV file or the command line writes them.
#pragma once

#include <string_view>

namespace flowsynth::csvcards {

// Reads "[+-]digits" (at most 9 digits, so that every value fits an int). False for any other
// text: "12" -> 12, "-3" -> -3, "1.0" -> false, "" -> false.
bool parse_whole(std::string_view text, int* value);

}  // namespace flowsynth::csvcards
