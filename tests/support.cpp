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
  for (const auto& c : cards) { s += c; s += '\n'; }
  return s;
}

RunResult run_deck(const std::string& deck_text) {
  MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  RunResult r;
  r.status = run_in_memory(deck_text, kStamp, report, cards, &r.diagnostic, &notes);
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
  return rel + ": differs in line ends";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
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

ExeResult run_executable(const std::string& answers,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& report_name, const std::string& cards_name,
                         const std::string& stdout_path) {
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
  const std::string out_to = stdout_path.empty() ? "stdout.txt" : "'" + stdout_path + "'";
  std::string cmd = "cd '" + d.string() + "' && '" + FLOWSYNTH_BINARY + "' < answers > " +
                    out_to + " 2> stderr.txt";
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(d / "stdout.txt");
  r.err = slurp(d / "stderr.txt");
  if (!report_name.empty()) r.report = slurp(d / report_name);
  if (!cards_name.empty()) r.cards = slurp(d / cards_name);
  std::filesystem::remove_all(d);
  return r;
}

Io::Io(const std::string& deck_text) : deck(1, "deck", deck_text) {
  units.deck = &deck;
  units.report = &report;
  units.cards = &cards;
}

}  // namespace flowsynth::test
