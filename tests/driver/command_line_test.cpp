// The command line of flowsynth: names given as arguments instead of console answers, standard
// output for "-" and for outputs not named, bad arguments (status 64, nothing opened), --help
// and --version.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>

#include "support.h"

namespace flowsynth {
namespace {

// ---- The arguments as read ----

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  CommandLine::Kind kind;
  const char* deck;    // the files of a run ("-" marks a name not set)
  const char* report;
  const char* cards;
};

// A case shows as its command line: flowsynth basin.dat -o basin.rpt
void print_args(const std::vector<std::string>& args, std::ostream* os) {
  *os << "flowsynth";
  for (const auto& a : args) *os << " " << a;
}
void PrintTo(const ArgsCase& c, std::ostream* os) { print_args(c.args, os); }

class Arguments : public ::testing::TestWithParam<ArgsCase> {};

TEST(CommandLine, DashDeckIsStandardInput) {
  CommandLine cmd;
  std::string why;
  ASSERT_TRUE(parse_command_line({"-", "-o", "r.rpt"}, &cmd, &why)) << why;
  EXPECT_TRUE(cmd.files.deck_from_input);
  EXPECT_EQ(cmd.files.report, "r.rpt");
  ASSERT_TRUE(parse_command_line({"./-", "r.rpt"}, &cmd, &why)) << why;
  EXPECT_FALSE(cmd.files.deck_from_input);
  EXPECT_EQ(cmd.files.deck, "./-");
}

TEST_P(Arguments, GiveTheFilesOfTheRun) {
  const ArgsCase& c = GetParam();
  CommandLine cmd;
  std::string why;
  ASSERT_TRUE(parse_command_line(c.args, &cmd, &why)) << why;
  EXPECT_EQ(cmd.kind, c.kind);
  auto shown = [](const std::optional<std::string>& name) { return name ? *name : "-"; };
  EXPECT_EQ(shown(cmd.files.deck), c.deck);
  EXPECT_EQ(shown(cmd.files.report), c.report);
  EXPECT_EQ(shown(cmd.files.cards), c.cards);
}

using Kind = CommandLine::Kind;
const std::string k80(80, 'n');
const std::string k300(300, 'l');  // longer than a console answer: the system limits a name
const std::string k300crd = k300 + ".crd";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Arguments,
    ::testing::Values(
        ArgsCase{"NoneIsTheDialogue", {}, Kind::Dialogue, "-", "-", "-"},
        // Outputs not named go to standard output, as blank answers send them.
        ArgsCase{"DeckAlone", {"basin.dat"}, Kind::Run, "basin.dat", "", ""},
        ArgsCase{"ThreeFiles", {"basin.dat", "basin.rpt", "basin.crd"}, Kind::Run, "basin.dat",
                 "basin.rpt", "basin.crd"},
        ArgsCase{"DashIsStandardOutput", {"basin.dat", "-", "basin.crd"}, Kind::Run, "basin.dat",
                 "", "basin.crd"},
        ArgsCase{"NamedOptionsInAnyOrder", {"--cards=basin.crd", "-o", "basin.rpt", "basin.dat"},
                 Kind::Run, "basin.dat", "basin.rpt", "basin.crd"},
        ArgsCase{"CardsOptionAfterTheReport", {"basin.dat", "basin.rpt", "-c", "-"}, Kind::Run,
                 "basin.dat", "basin.rpt", ""},
        // Trailing blanks are not part of a name, as in an answer; 80 characters are.
        ArgsCase{"TrailingBlanksDropped", {"basin.dat  ", k80 + "   "}, Kind::Run, "basin.dat",
                 k80.c_str(), ""},
        ArgsCase{"DeckNamedLikeAnOption", {"--", "-x.dat"}, Kind::Run, "-x.dat", "", ""},
        ArgsCase{"LongerThanAnAnswer", {k300, "-c", k300crd}, Kind::Run, k300.c_str(), "",
                 k300crd.c_str()},
        // A name beginning with a slash is a file on every platform, never a Windows option.
        ArgsCase{"RootedDriveAndBackslashedNames",
                 {"/data/basin.dat", "C:\\runs\\b.rpt", "-c", "/c"}, Kind::Run, "/data/basin.dat",
                 "C:\\runs\\b.rpt", "/c"},
        ArgsCase{"Help", {"--help"}, Kind::Help, "-", "-", "-"},
        ArgsCase{"ShortHelpWithAFile", {"basin.dat", "-h"}, Kind::Help, "-", "-", "-"},
        ArgsCase{"Version", {"--version"}, Kind::Version, "-", "-", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  const char* why;
};

void PrintTo(const BadCase& c, std::ostream* os) { print_args(c.args, os); }

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, SayWhatIsWrong) {
  const BadCase& c = GetParam();
  CommandLine cmd;
  std::string why;
  EXPECT_FALSE(parse_command_line(c.args, &cmd, &why));
  EXPECT_EQ(why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadArguments,
    ::testing::Values(
        BadCase{"FourFiles", {"a.dat", "a.rpt", "a.crd", "b.crd"},
                "the following argument was not expected: b.crd"},
        BadCase{"UnknownOption", {"a.dat", "-x"}, "the following argument was not expected: -x"},
        BadCase{"OptionWithoutItsFile", {"a.dat", "--report"}, "--report: 1 required FILE missing"},
        BadCase{"OptionTwice", {"a.dat", "-c", "a.crd", "-c", "b.crd"},
                "--cards: At Most 1 required but received 2"},
        BadCase{"NoDeck", {"-o", "a.rpt"},
                "no deck named: flowsynth DECK [REPORT [CARDS]], or no arguments for the console "
                "dialogue"},
        BadCase{"EmptyDeck", {"  "}, "the name of the deck is empty"},
        BadCase{"EmptyReport", {"a.dat", ""},
                "the name of the report is empty (\"-\" is standard output)"},
        BadCase{"EmptyCards", {"a.dat", "-c", " "},
                "the name of the card file is empty (\"-\" is standard output)"},
        BadCase{"NameWithALineEnd", {"a\nb.dat"}, "the name of the deck holds a line end"},
        BadCase{"ReportTwice", {"a.dat", "a.rpt", "--report", "b.rpt"},
                "the report is named twice: \"a.rpt\" and --report \"b.rpt\""},
        BadCase{"CardsTwice", {"a.dat", "-", "a.crd", "-c", "b.crd"},
                "the card file is named twice: \"a.crd\" and --cards \"b.crd\""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The program run with arguments ----

const std::string kTitle = "A ENDING JOB";
const std::string kEndingDeck = test::deck(
    {kTitle, " ", " ", "    1950      10       0       0       0       0       0       0       0",
     "       0"});

std::string without_stamp(std::string report) {
  return std::regex_replace(report, std::regex("Processing : .{23}"), "Processing : STAMP");
}

TEST(CommandLineRun, NamedFilesAreWrittenAsTheDialogueWritesThem) {
  const std::string deck = test::read_test_file("decks/golden_three_gauges.dat");
  ASSERT_FALSE(deck.empty());
  const auto dialogue = test::run_executable("deck.dat\nreport.txt\ncards.txt\n",
                                             {{"deck.dat", deck}});
  ASSERT_EQ(dialogue.status, 0) << dialogue.err;
  ASSERT_NE(dialogue.cards, "");
  // Standard input holds answers that would name other files: none is asked for or read.
  const auto r = test::run_command(FLOWSYNTH_BINARY,
                                   {"deck.dat", "-o", "r.txt", "--cards", "c.txt"},
                                   {{"deck.dat", deck}}, "other.dat\nother.rpt\nother.crd\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(without_stamp(r.folder.at("r.txt")), without_stamp(dialogue.report));
  EXPECT_EQ(r.folder.at("c.txt"), dialogue.cards);
  EXPECT_EQ(r.folder.size(), 3u);
}

TEST(CommandLineRun, OutputsNotNamedOrDashGoToStandardOutputWithoutConsoleLines) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"deck.dat"}, std::vector<std::string>{"deck.dat", "-", "-"}}) {
    const auto r = test::run_command(FLOWSYNTH_BINARY, args, {{"deck.dat", kEndingDeck}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto L = test::lines(r.out);
    ASSERT_EQ(L.size(), 5u) << r.out;  // the page heading and the three titles, nothing else
    EXPECT_EQ(L[0], "\f");
    EXPECT_EQ(L[2], "  ENDING JOB" + std::string(68, ' '));  // column 1 blank, then 2-80
    EXPECT_EQ(r.folder.size(), 1u);
  }
}

// A bad command line is one line on standard error and status 64; no file is opened, so none
// is created, and the deck named is not read (it need not exist).
TEST(CommandLineRun, BadArgumentsOpenNothing) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"none.dat", "report.txt", "cards.txt", "more.txt"},
       "flowsynth: the following argument was not expected: more.txt; see flowsynth --help\n"},
      {{"none.dat", "report.txt", "--report", "other.txt"},
       "flowsynth: the report is named twice: \"report.txt\" and --report \"other.txt\"; see "
       "flowsynth --help\n"},
  };
  for (const auto& c : cases) {
    const auto r = test::run_command(FLOWSYNTH_BINARY, c.args, {});
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.folder.empty()) << r.folder.begin()->first;
  }
}

// A name given is checked as an answer is: the deck named again as the report is refused
// before anything is written.
TEST(CommandLineRun, DeckNamedAsAnOutputIsLeftAlone) {
  const auto r = test::run_command(FLOWSYNTH_BINARY, {"deck.dat", "./deck.dat", "cards.txt"},
                                   {{"deck.dat", kEndingDeck}});
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.err,
            "flowsynth: unit 3 (./deck.dat) and unit 1 (deck.dat) are the same file: the report "
            "would overwrite the deck; nothing was written\n");
  EXPECT_EQ(r.folder.size(), 1u);
  EXPECT_EQ(r.folder.at("deck.dat"), kEndingDeck);
}

TEST(CommandLineRun, HelpAndVersionGoToStandardOutput) {
  const auto help = test::run_command(FLOWSYNTH_BINARY, {"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kProgramHelp);
  EXPECT_EQ(help.err, "");
  // The version is the project's, as the build gave it.
  const auto version = test::run_command(FLOWSYNTH_BINARY, {"--version"}, {});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "flowsynth " FLOWSYNTH_VERSION "\n");
}

}  // namespace
}  // namespace flowsynth
