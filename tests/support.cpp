/*
 * Runs the program for the tests in two ways and checks its output. In memory, a deck goes through
 * the driver with sinks that keep the report, cards and notes as text. For the real executable, a
 * shell command runs in a fresh temporary folder, which is read back and then deleted. Golden
 * comparison puts a text against a stored file byte for byte and splits both into lines only to
 * describe a mismatch.
 */
#include "support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/run.h"

namespace flowsynth::test {

std::string deck(const std::vector<std::string>& cards) {
  std::string s;
  // The last card gets a line end too, and no cards at all give an empty text.
  for (const auto& c : cards) { s += c; s += '\n'; }
  return s;
}

RunResult run_deck(const std::string& deck_text) {
  MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  RunResult r;
  r.status = run_in_memory(deck_text, kStamp, report, cards, &r.diagnostic, &notes);
  // The texts are taken after the run has returned, whatever its status, so a failed run still
  // shows what it had written.
  r.report = report.text();
  r.cards = cards.text();
  r.notes = notes.text();
  return r;
}

std::string read_test_file(const std::string& rel) {
  std::ifstream f(std::string(FLOWSYNTH_TEST_DIR) + "/" + rel, std::ios::binary);
  if (!f) return {};
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string compare_golden(const std::string& rel, const std::string& actual) {
  std::string path = std::string(FLOWSYNTH_TEST_DIR) + "/" + rel;
  const char* upd = std::getenv("FLOWSYNTH_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the file; 0, an empty value or any other word compares as
  // usual.
  if (upd != nullptr && std::string(upd) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return {};
  }
  std::string expected = read_test_file(rel);
  if (expected == actual) return {};
  auto e = lines(expected), a = lines(actual);
  for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    std::string el = i < e.size() ? e[i] : "<none>";
    std::string al = i < a.size() ? a[i] : "<none>";
    if (el != al)
      return rel + ": first difference at line " + std::to_string(i + 1) + "\n expected: [" + el +
             "]\n actual:   [" + al + "]";
  }
  // Reached when the split lines agree but the bytes do not: "a\n" and "a" both split into the
  // single line "a".
  return rel + ": differs in line ends";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    // A last line without a line end is kept, while a closing line end adds no empty line:
    // "a\n\nb" gives "a", "" and "b".
    if (e == std::string::npos) { out.push_back(text.substr(p)); break; }
    out.push_back(text.substr(p, e - p));
    p = e + 1;
  }
  return out;
}

namespace {
std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

namespace {

// A word of a shell command line, in single quotes.
std::string quoted(const std::string& word) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: a'b becomes 'a'\''b'.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `binary` with `arguments` in a private temporary directory holding `files`, with
// `answers` on standard input, and collects what it left there.
ExeResult run_in_folder(const std::string& binary, const std::vector<std::string>& arguments,
                        const std::string& answers,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& stdout_path) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/flowsynth-test-XXXXXX";
  char* dir = mkdtemp(tmpl);
  ExeResult r;
  if (dir == nullptr) { r.status = -1; return r; }
  std::filesystem::path d(dir);
  for (const auto& [name, content] : files) {
    if (!name.empty() && name.back() == '/')
      std::filesystem::create_directories(d / name);
    else
      std::ofstream(d / name, std::ios::binary) << content;
  }
  std::ofstream(d / "answers", std::ios::binary) << answers;
  const std::string out_to = stdout_path.empty() ? "stdout.txt" : quoted(stdout_path);
  std::string cmd = "cd " + quoted(d.string()) + " && " + quoted(binary);
  for (const auto& a : arguments) {
    cmd += ' ';
    cmd += quoted(a);
  }
  cmd += " < answers > " + out_to + " 2> stderr.txt";
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  // With a stdout_path there is no stdout.txt in the folder, and out stays empty.
  r.out = slurp(d / "stdout.txt");
  r.err = slurp(d / "stderr.txt");
  for (const auto& e : std::filesystem::directory_iterator(d)) {
    const std::string name = e.path().filename().string();
    // The harness's own three files are left out, so folder holds what the caller supplied and
    // what the program made.
    if (name == "answers" || name == "stdout.txt" || name == "stderr.txt") continue;
    r.folder[name] = e.is_regular_file() ? slurp(e.path()) : std::string("<folder>");
  }
  std::filesystem::remove_all(d);
  return r;
}

}  // namespace

ExeResult run_executable(const std::string& answers,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& report_name, const std::string& cards_name,
                         const std::string& stdout_path) {
  ExeResult r = run_in_folder(FLOWSYNTH_BINARY, {}, answers, files, stdout_path);
  // A file the run did not leave reads as an empty text, the same as an empty file.
  auto file = [&r](const std::string& name) {
    const auto f = r.folder.find(name);
    return f == r.folder.end() ? std::string() : f->second;
  };
  if (!report_name.empty()) r.report = file(report_name);
  if (!cards_name.empty()) r.cards = file(cards_name);
  return r;
}

ExeResult run_command(const std::string& binary, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& files,
                      const std::string& answers) {
  return run_in_folder(binary, arguments, answers, files, "");
}

Io::Io(const std::string& deck_text) : deck(1, "deck", deck_text) {
  // units holds the addresses of this object's own members, so it is valid only while this Io
  // exists.
  units.deck = &deck;
  units.report = &report;
  units.cards = &cards;
}

}  // namespace flowsynth::test
