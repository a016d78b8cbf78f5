// What a conversion tells its user on standard error: errors, which fail the conversion, and
// notes (the station numbering, the period converted), one line each, each opened by the
// program's name.
#pragma once

#include <string>
#include <vector>

namespace flowsynth::csvcards {

inline constexpr const char kProgram[] = "flowsynth-cards";

// Exit statuses of flowsynth-cards.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 64;  // a bad command line (EX_USAGE of sysexits.h)
inline constexpr int kExitData = 2;   // the input file has errors; nothing was written
inline constexpr int kExitFile = 3;   // the input file cannot be read or the output written

// A station identifier of a CSV file and its station number on the cards (1-999).
struct StationNumber {
  std::string id;
  int number = 0;
};

// "1 month", "3 months".
std::string counted(long n, const char* one, const char* many);

class Messages {
 public:
  // Most errors reported for one file; the conversion stops at the next one.
  static constexpr int kMaxErrors = 20;

  // Reports "flowsynth-cards: basin.csv, line 12: month 13 is outside 1-12" (without the line
  // when `line` is 0). Returns false when the conversion must stop: kMaxErrors have been
  // reported, and a last line says that the rest is not.
  bool error(const std::string& file, int line, const std::string& text);
  // Reports "flowsynth-cards: " + text.
  void note(const std::string& text);

  int error_count() const { return errors_; }
  bool stopped() const { return errors_ > kMaxErrors; }
  const std::vector<std::string>& error_lines() const { return error_lines_; }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  int errors_ = 0;
  std::vector<std::string> error_lines_, notes_;
};

}  // namespace flowsynth::csvcards
