// The comma-separated text of a flow table: splitting a line into fields and quoting a field.
// Quoting follows the common convention: a field in double quotes may hold commas, and two
// double quotes inside it stand for one. A quoted field ends on its own line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace flowsynth::csvcards {

// Splits `line` into `fields` at each `delimiter` outside quotes, each field with blanks and
// tabs around it removed (inside quotes they are kept; a tab that is the delimiter is never
// trimmed as a blank). Returns false with `why` set for a quote that is not closed or text
// after a closing quote.
//   `a, "b,c" ,"say ""x"""` -> {"a", "b,c", "say \"x\""}     `,` -> {"", ""}
//   `a;b` with ';' -> {"a", "b"}
bool split_csv_line(std::string_view line, std::vector<std::string>* fields, const char** why,
                    char delimiter = ',');

// The field as it must be written: in quotes when it holds a comma, a quote, a line end or
// blanks at either end.
std::string csv_field(std::string_view text);

// `text` without the blanks and tabs at either end.
std::string_view trim(std::string_view text);

}  // namespace flowsynth::csvcards
