/*
 * Checks the text character by character and sets `*value` only on success.
 */
#include "csvcards/numbers.h"

namespace flowsynth::csvcards {

bool parse_whole(std::string_view s, int* value) {
  bool neg = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  // A lone sign is empty by now; leading zeros count, so "0000000012" fails.
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = neg ? -v : v;
  return true;
}

}  // namespace flowsynth::csvcards
