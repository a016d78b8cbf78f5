/*
 * Builds the reader's error and note lines and keeps them in memory, errors capped and notes not.
 */
#include "readback/messages.h"

namespace flowsynth::readback {

std::string counted(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool Messages::error(const std::string& file, int line, const std::string& text) {
  if (stopped()) return false;
  ++errors_;
  std::string where = program_ + ": " + file;
  // The 21st error is counted but its text dropped: the closing line replaces it, and stopped()
  // then makes later calls add nothing.
  if (errors_ > kMaxErrors) {
    error_lines_.push_back(where + ": more than " + std::to_string(kMaxErrors) +
                           " errors, the rest not reported");
    return false;
  }
  if (line > 0) where += ", line " + std::to_string(line);
  error_lines_.push_back(where + ": " + text);
  return true;
}

void Messages::note(const std::string& text) { notes_.push_back(program_ + ": " + text); }

}  // namespace flowsynth::readback
