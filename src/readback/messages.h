// What a reader of input files tells its user on standard error: errors, which fail the reading,
// and notes (the station numbering, the period converted), one line each, each opened by the
// name of the program that reads.
#pragma once

#include <string>
#include <vector>

namespace flowsynth::readback {

// "1 month", "3 months".
std::string counted(long n, const char* one, const char* many);

class Messages {
 public:
  // Most errors reported for one file; the reading stops at the next one.
  static constexpr int kMaxErrors = 20;

  // `program` opens every line: "flowsynth-cards".
  explicit Messages(std::string program) : program_(std::move(program)) {}

  // Reports "flowsynth-cards: basin.csv, line 12: month 13 is outside 1-12" (without the line
  // when `line` is 0). Returns false when the reading must stop: kMaxErrors have been
  // reported, and a last line says that the rest is not.
  bool error(const std::string& file, int line, const std::string& text);
  // Reports "flowsynth-cards: " + text.
  void note(const std::string& text);

  const std::string& program() const { return program_; }
  int error_count() const { return errors_; }
  bool stopped() const { return errors_ > kMaxErrors; }
  const std::vector<std::string>& error_lines() const { return error_lines_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::string program_;
  int errors_ = 0;
  std::vector<std::string> error_lines_, notes_;
};

}  // namespace flowsynth::readback
