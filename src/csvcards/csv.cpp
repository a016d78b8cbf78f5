/*
 * Splits a CSV line in one pass from left to right and quotes single fields for writing. The index
 * i moves past blanks, then a quoted or a bare field, and must then stand on a delimiter or at the
 * end. The blank test knows the delimiter, so a tab that separates fields is not trimmed away.
 */
#include "csvcards/csv.h"

namespace flowsynth::csvcards {
namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A blank around a field: a tab is one only where it does not separate the fields.
bool is_blank_between(char c, char delimiter) { return c != delimiter && is_blank(c); }

std::string_view trim_between(std::string_view s, char delimiter) {
  while (!s.empty() && is_blank_between(s.front(), delimiter)) s.remove_prefix(1);
  while (!s.empty() && is_blank_between(s.back(), delimiter)) s.remove_suffix(1);
  return s;
}
}  // namespace

// A zero character is no blank, so with it as the delimiter both spaces and tabs are trimmed.
std::string_view trim(std::string_view s) { return trim_between(s, '\0'); }

bool split_csv_line(std::string_view line, std::vector<std::string>* fields, const char** why,
                    char delimiter) {
  fields->clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && is_blank_between(line[i], delimiter)) ++i;
    std::string field;
    if (i < n && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= n) {
          *why = "has a quoted field that is not closed";
          return false;
        }
        if (line[i] == '"') {
          // A doubled quote has to be recognised before a closing one.
          if (i + 1 < n && line[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i++]);
      }
      while (i < n && is_blank_between(line[i], delimiter)) ++i;
      if (i < n && line[i] != delimiter) {
        *why = "has text after a closing quote";
        return false;
      }
    } else {
      std::size_t start = i;
      while (i < n && line[i] != delimiter) ++i;
      field = std::string(trim_between(line.substr(start, i - start), delimiter));
    }
    fields->push_back(std::move(field));
    // A line ending in a delimiter goes round once more: "a," gives "a" and an empty field.
    if (i >= n) return true;
    ++i;  // the delimiter
  }
}

std::string csv_field(std::string_view text) {
  // Blanks at the ends need quotes because split_csv_line would trim them.
  bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!text.empty() && (is_blank(text.front()) || is_blank(text.back())));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace flowsynth::csvcards
