// The manuals and the installation: each manual renders with man without a warning and lists
// the options and exit statuses that its program's --help lists, no more and no fewer; the
// installed programs run the installed example deck, and what the manuals name is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>

#include "support.h"

namespace flowsynth {
namespace {

// A program and its manual page (under the source tree). A new command is one more line.
struct Manual {
  const char* program;
  const char* binary;
  const char* page;
};

void PrintTo(const Manual& m, std::ostream* os) { *os << m.page; }

const Manual kManuals[] = {
    {"flowsynth", FLOWSYNTH_BINARY, "docs/flowsynth.1"},
    {"flowsynth-cards", FLOWSYNTH_CARDS_BINARY, "docs/flowsynth-cards.1"},
    {"flowsynth-validate", FLOWSYNTH_VALIDATE_BINARY, "docs/flowsynth-validate.1"},
};

std::string source_path(const std::string& rel) {
  return std::string(FLOWSYNTH_TEST_DIR) + "/../" + rel;
}

// The page as man shows it, in plain ASCII and wide enough that no option is broken across
// lines; the run's status and warnings come with it.
test::ExeResult render(const std::string& page) {
  return test::run_command("/usr/bin/env", {"LC_ALL=C", "MANWIDTH=200", "man", "--warnings",
                                            "-l", page}, {});
}

// The options a text names: "--report", "-o" (after a blank, "[" or "(").
std::set<std::string> options_in(const std::string& text) {
  static const std::regex option(R"((?:^|[\s\[(|])(--[A-Za-z][-A-Za-z]*|-[A-Za-z](?![-A-Za-z])))");
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i)
    found.insert((*i)[1]);
  return found;
}

// The exit statuses a text lists: the section that opens with a line beginning "exit status"
// (any case) and runs to the next line that starts in column 1, each status a number opening a
// line of it or following ":", ";" or "," and followed by its meaning: "  64  a bad command
// line", "Exit status: 0 done, 1 a bad command line".
std::set<int> statuses_in(const std::string& text) {
  static const std::regex heading("^exit status", std::regex::icase);
  static const std::regex status(R"((?:^|[:;,])\s*(\d+)\s+[A-Za-z])");
  std::set<int> found;
  bool in_section = false;
  for (const std::string& line : test::lines(text)) {
    if (std::regex_search(line, heading)) {
      in_section = true;
    } else if (!line.empty() && line[0] != ' ') {
      in_section = false;
    }
    if (!in_section) continue;
    for (std::sregex_iterator i(line.begin(), line.end(), status), end; i != end; ++i)
      found.insert(std::stoi((*i)[1]));
  }
  return found;
}

class Manuals : public ::testing::TestWithParam<Manual> {};

TEST_P(Manuals, RenderWithoutWarnings) {
  const auto man = render(source_path(GetParam().page));
  ASSERT_EQ(man.status, 0) << man.err;
  EXPECT_EQ(man.err, "");
  // The NAME line that whatis and apropos read: "flowsynth - analysis and ...".
  EXPECT_TRUE(std::regex_search(man.out,
                                std::regex(std::string("NAME\n +") + GetParam().program + " +- ")))
      << man.out.substr(0, 300);
}

TEST_P(Manuals, ListTheOptionsAndExitStatusesOfHelp) {
  const auto man = render(source_path(GetParam().page));
  ASSERT_EQ(man.status, 0) << man.err;
  const auto help = test::run_command(GetParam().binary, {"--help"}, {});
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(options_in(man.out), options_in(help.out));
  EXPECT_EQ(statuses_in(man.out), statuses_in(help.out));
  EXPECT_FALSE(options_in(help.out).empty()) << "--help lists no option";
  EXPECT_FALSE(statuses_in(help.out).empty()) << "--help lists no exit status";
}

INSTANTIATE_TEST_SUITE_P(Docs, Manuals, ::testing::ValuesIn(kManuals),
                         [](const auto& info) {
                           std::string name = info.param.program;
                           std::erase(name, '-');
                           return name;
                         });

// ---- The installation ----

// The build installed under a fresh prefix, as `cmake --install` lays it out.
class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/flowsynth-install-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    prefix_ = tmpl;
    const auto r = test::run_command(FLOWSYNTH_CMAKE, {"--install", FLOWSYNTH_BUILD_DIR,
                                                       "--prefix", prefix_.string()}, {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  void TearDown() override { std::filesystem::remove_all(prefix_); }
  std::filesystem::path prefix_;
};

TEST_F(Installation, ProgramsRunTheInstalledExampleDeck) {
  const auto deck = prefix_ / "share/doc/flowsynth/examples/colorado/colorado.dat";
  const auto r = test::run_command((prefix_ / "bin/flowsynth").string(),
                                   {deck.string(), "colorado.rpt", "colorado.crd"}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  // The report of the bundled example, the stamp aside.
  const std::string report = std::regex_replace(
      r.folder.at("colorado.rpt"), std::regex("Processing : .{23}"),
      std::string("Processing : ") + test::kStamp);
  EXPECT_EQ(test::compare_golden("golden/colorado.rpt", report), "");
  EXPECT_EQ(test::compare_golden("golden/colorado.crd", r.folder.at("colorado.crd")), "");
  const auto cards = test::run_command((prefix_ / "bin/flowsynth-cards").string(), {"--help"}, {});
  EXPECT_EQ(cards.status, 0) << cards.err;
}

// Every manual is installed, and so is every file of the documentation folder it names.
TEST_F(Installation, HoldsWhatTheManualsName) {
  for (const Manual& m : kManuals) {
    const auto page = std::filesystem::path(m.page).filename();
    EXPECT_TRUE(std::filesystem::exists(prefix_ / "share/man/man1" / page)) << page;
    const auto man = render(source_path(m.page));
    const std::string& text = man.out;
    static const std::regex named(R"(/usr/(share/doc/flowsynth/[^\s,;:)]*))");
    int count = 0;
    for (std::sregex_iterator i(text.begin(), text.end(), named), end; i != end; ++i, ++count)
      EXPECT_TRUE(std::filesystem::exists(prefix_ / (*i)[1].str())) << m.page << ": " << (*i)[0];
    EXPECT_GT(count, 0) << m.page << " names no installed file";
  }
}

}  // namespace
}  // namespace flowsynth
