// A run never destroys its input, never calls a failure a success, and takes the same memory
// whatever the size of its deck: output files that are the deck or each other, the exit status
// of a run with abandoned jobs, the cards left after the ending job, and the peak memory of the
// real program on decks of a hundred megabytes and on an endless one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

namespace fs = std::filesystem;
using Cards = std::vector<std::string>;

Cards operator+(Cards a, const Cards& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Cards kEnding = {"AENDING JOB", " SECOND TITLE", " THIRD TITLE",
                       "    1950       1       0       0       0",
                       "       0       0       0       0       0       0       0       0"};

// A job of one station over three years that punches its flows: it would write to both units.
Cards punching_job(int station = 101) {
  const std::string sta = std::to_string(station);
  return Cards{"APUNCHING JOB", " SECOND TITLE", " THIRD TITLE",
               "    1950       1       1       0       0       0       0       1       0       0",
               "       0       0       0       0       0       0       0       0",
               " " + sta + "1950    10    11    12    13    14    15    16    17    18    19    20    21",
               " " + sta + "1951    11    12    13    14    15    16    17    18    19    20    21    22",
               " " + sta + "1952    12    13    14    15    16    17    18    19    20    21    22    23",
               ""};
}

// ---- Output files that are the deck, or each other ----

// A folder holding deck.dat, a symbolic link link.dat and a hard link hard.dat to it, and a
// folder sub/; the program runs there with the given console answers.
struct Folder {
  fs::path dir;
  Folder() {
    char tmpl[] = "/tmp/flowsynth-safe-XXXXXX";
    dir = mkdtemp(tmpl);
    std::ofstream(dir / "deck.dat", std::ios::binary) << test::deck(punching_job() + kEnding);
    fs::create_symlink("deck.dat", dir / "link.dat");
    fs::create_hard_link(dir / "deck.dat", dir / "hard.dat");
    fs::create_directory(dir / "sub");
    // Two symbolic links to one file not yet made.
    fs::create_symlink("sub/one.txt", dir / "new1.txt");
    fs::create_symlink("sub/one.txt", dir / "new2.txt");
    // An old modification time, so that a write within the same second would still show.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, (dir / "deck.dat").c_str(), old, 0);
  }
  ~Folder() { fs::remove_all(dir); }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : fs::recursive_directory_iterator(dir)) n.insert(e.path().string());
    return n;
  }
  std::string deck() const {
    std::ifstream f(dir / "deck.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  long long deck_mtime() const {
    struct stat st {};
    stat((dir / "deck.dat").c_str(), &st);
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }
  // Runs the program with `answers` on its console; returns the status, standard error in `err`.
  int run(const std::string& answers, std::string* err) const {
    std::ofstream(dir / "answers", std::ios::binary) << answers;
    const std::string cmd = "cd '" + dir.string() + "' && '" + FLOWSYNTH_BINARY +
                            "' < answers > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(dir / "stderr.txt", std::ios::binary);
    *err = std::string(std::istreambuf_iterator<char>(f), {});
    fs::remove(dir / "answers");
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

struct SameFileCase {
  const char* name;
  const char* answers;
  const char* err;
};

class SameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, EndsTheRunBeforeAnythingIsWritten) {
  const SameFileCase& c = GetParam();
  Folder f;
  const std::string deck = f.deck();
  const long long mtime = f.deck_mtime();
  const auto before = f.names();
  std::string err;
  EXPECT_EQ(f.run(c.answers, &err), kExitFile);
  EXPECT_EQ(err, c.err);
  EXPECT_EQ(f.deck(), deck);
  EXPECT_EQ(f.deck_mtime(), mtime);
  EXPECT_EQ(f.names(), before);  // nothing created
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SameFile,
    ::testing::Values(
        SameFileCase{"ReportIsTheDeck", "deck.dat\ndeck.dat\ncards.crd\n",
                     "flowsynth: unit 3 (deck.dat) and unit 1 (deck.dat) are the same file: the "
                     "report would overwrite the deck; nothing was written\n"},
        SameFileCase{"CardsAreTheDeckSpelledOtherwise", "deck.dat\nreport.rpt\nsub/../deck.dat\n",
                     "flowsynth: unit 13 (sub/../deck.dat) and unit 1 (deck.dat) are the same "
                     "file: the card images would overwrite the deck; nothing was written\n"},
        SameFileCase{"ReportIsALinkToTheDeck", "deck.dat\nlink.dat\n\n",
                     "flowsynth: unit 3 (link.dat) and unit 1 (deck.dat) are the same file: the "
                     "report would overwrite the deck; nothing was written\n"},
        SameFileCase{"CardsAreAHardLinkOfTheDeck", "link.dat\n\nhard.dat\n",
                     "flowsynth: unit 13 (hard.dat) and unit 1 (link.dat) are the same file: the "
                     "card images would overwrite the deck; nothing was written\n"},
        SameFileCase{"ReportAndCardsOneNewFile", "deck.dat\nout.txt\nout.txt\n",
                     "flowsynth: unit 3 (out.txt) and unit 13 (out.txt) are the same file: the "
                     "report and the card images would be mixed in one file; nothing was "
                     "written\n"},
        SameFileCase{"ReportAndCardsOneNewFileSpelledOtherwise",
                     "deck.dat\nsub/out.txt\n./sub/../sub/out.txt\n",
                     "flowsynth: unit 3 (sub/out.txt) and unit 13 (./sub/../sub/out.txt) are the "
                     "same file: the report and the card images would be mixed in one file; "
                     "nothing was written\n"},
        SameFileCase{"ReportAndCardsTwoLinksToOneNewFile", "deck.dat\nnew1.txt\nnew2.txt\n",
                     "flowsynth: unit 3 (new1.txt) and unit 13 (new2.txt) are the same file: the "
                     "report and the card images would be mixed in one file; nothing was "
                     "written\n"},
        SameFileCase{"ReportALinkToTheNewFileOfTheCards", "deck.dat\nnew1.txt\nsub/one.txt\n",
                     "flowsynth: unit 3 (new1.txt) and unit 13 (sub/one.txt) are the same file: "
                     "the report and the card images would be mixed in one file; nothing was "
                     "written\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SameFile, BlankAnswersAreTheConsoleAndDistinctFilesAreWritten) {
  Folder f;
  std::string err;
  EXPECT_EQ(f.run("deck.dat\n\n\n", &err), kExitNormal);
  EXPECT_EQ(err, "");
  EXPECT_EQ(f.run("deck.dat\nsub/report.rpt\nsub/cards.crd\n", &err), kExitNormal);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fs::exists(f.dir / "sub/report.rpt"));
  EXPECT_EQ(fs::file_size(f.dir / "sub/cards.crd"), 3u * 81u);  // three flow cards
}

// ---- The exit status: 1 when the run reached its ending job past an abandoned job ----

TEST(ExitStatus, CountsTheJobsAbandonedOnTheWay) {
  // Station number 0 on the first flow card of a job: no station, DIMENSION EXCEEDED.
  Cards bad = punching_job();
  bad[5].replace(1, 3, "  0");
  struct Case {
    const char* name;
    Cards deck;
    int status;
  };
  const Case cases[] = {
      {"every job ran through", punching_job() + punching_job(102) + kEnding, kExitNormal},
      {"one job of two abandoned", bad + punching_job() + kEnding, kExitJobsCut},
      {"every job abandoned", bad + bad + kEnding, kExitJobsCut},
  };
  for (const Case& c : cases) {
    const auto r = test::run_deck(test::deck(c.deck));
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.notes;
  }
  // A fatal error keeps its own status, whatever came before it.
  EXPECT_EQ(test::run_deck(test::deck(bad)).status, kExitInput);
}

// ---- Cards that the run never reads ----

TEST(CardsAfterTheEndingJob, AreCountedOnStandardError) {
  // The third title card deleted by mistake: the first job-control card is read as a title card
  // and the first flow card as a job-control card, which asks for nothing and ends the run.
  Cards d = punching_job() + kEnding;
  d.erase(d.begin() + 2);
  const auto r = test::run_deck(test::deck(d));
  EXPECT_EQ(r.status, kExitNormal);
  EXPECT_EQ(r.notes,
            "flowsynth: unit 1 (deck), card 1: the run ends at job 1, whose job-control cards ask "
            "for neither analysis nor generation (NYRG 0, IANAL 0), and 7 cards follow it that "
            "were not read; a missing or an extra title card is the usual cause\n");
  EXPECT_EQ(r.cards, "");

  // Blank cards after the ending job are nothing to say.
  const auto clean = test::run_deck(test::deck(punching_job() + kEnding + Cards{"", "  "}));
  EXPECT_EQ(clean.status, kExitNormal);
  EXPECT_EQ(clean.notes, "");
}

// ---- A station deleted for insufficient data: where its cards are ----

TEST(DeletedStation, NamesItsCardsAndTheShortMonth) {
  // Station 101's card of 1953 mistyped as 104, between its cards of 1951 and 1952: 104 has one
  // card and is deleted; 101 keeps its three years.
  Cards d = punching_job();
  d.insert(d.begin() + 7, " 1041953    13    14    15    16    17    18    19    20    21    22"
                          "    23    24");
  const auto r = test::run_deck(test::deck(d + kEnding));
  EXPECT_EQ(r.status, kExitNormal) << r.notes;
  EXPECT_NE(r.report.find("\n STA   104  DELETED, INSUFFICIENT DATA\n"), std::string::npos);
  EXPECT_EQ(r.notes,
            "flowsynth: unit 1 (deck), card 8: station 104 (card 8: 1 card) has 1 value in the "
            "1st month, January (columns 9-14 of its flow cards); every month needs 3: the "
            "station is deleted for insufficient data\n");

  // A station short in a later month, after a deleted one: its slot moved down with its cards.
  Cards late = punching_job(102) + Cards{};
  late.insert(late.begin() + 5, " 1011950     1     2     3");
  late[8].replace(75, 5, "   -1");  // 102 of 1952: December missing
  const auto s = test::run_deck(test::deck(late + kEnding));
  EXPECT_EQ(s.notes,
            "flowsynth: unit 1 (deck), card 6: station 101 (card 6: 1 card) has 1 value in the "
            "1st month, January (columns 9-14 of its flow cards); every month needs 3: the "
            "station is deleted for insufficient data\n"
            "flowsynth: unit 1 (deck), card 7: station 102 (from card 7: 3 cards) has 2 values "
            "in the 12th month, December (columns 75-80 of its flow cards); every month needs 3: "
            "the station is deleted for insufficient data\n");
}

// ---- Values that print as asterisks: one line per station and section ----

struct UnshowableCase {
  const char* name;
  const char* deck;              // under tests/decks/
  const char* first_control;     // replaces the first job-control card, when given
  const char* notes;             // the whole of standard error
};

class Unshowable : public ::testing::TestWithParam<UnshowableCase> {};

TEST_P(Unshowable, NamesTheStationTheMonthAndTheStatistics) {
  const UnshowableCase& c = GetParam();
  std::string d = test::read_test_file(std::string("decks/") + c.deck);
  ASSERT_FALSE(d.empty());
  if (c.first_control != nullptr) {
    auto cards = test::lines(d);
    cards[3] = c.first_control;
    d = test::deck(cards);
  }
  const auto r = test::run_deck(d);
  EXPECT_EQ(r.status, kExitNormal);
  EXPECT_EQ(r.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, Unshowable,
    ::testing::Values(
        // Station 103's January extended from a nearly constant 102 on three years: its
        // reconstituted flows overflow, and so do the statistics of its completed record; with
        // both punches, the flow cards and the statistics cards hold asterisks too.
        UnshowableCase{
            "ReconstitutedFlowsFromAnExtendedRecord", "fuzz_extension_overflow.dat",
            "    1950       1       2       0       0       0       0       1       1       0",
            "flowsynth: unit 1 (deck), card 6: station 101 (card 6: 1 card) has 1 value in the "
            "1st month, January (columns 9-14 of its flow cards); every month needs 3: the "
            "station is deleted for insufficient data\n"
            "flowsynth: unit 3 (report), RECORDED AND RECONSTITUTED FLOWS, station 103: 6 values "
            "of the listing and 2 of the flow cards, in the 1st month, January, print as "
            "asterisks (too wide for the field, or not a number); those cards cannot be read "
            "back; the logarithms of the 1st month, January have a mean of -91.0378, a standard "
            "deviation of 136.944 and a skew of 0.0587646 in log units, extended from station "
            "102 on 3 concurrent years; these figures are not usable\n"
            "flowsynth: unit 3 (report), ADJUSTED FREQUENCY STATISTICS, station 103: 2 "
            "statistics of the 1st month, January print as asterisks (too wide for the field, "
            "or not a number): a mean of inf, a standard deviation of nan and a skew of 0 in log "
            "units, extended from station 102 on 3 concurrent years, an increment of 0.333333, "
            "from 3 recorded years; these figures are not usable\n"
            "flowsynth: unit 13 (cards), statistics cards, station 103: 2 values of the 1st "
            "month, January are punched as asterisks (too wide for the card's field, or not a "
            "number), which a deck cannot read back: a mean of inf, a standard deviation of nan "
            "and a skew of 0 in log units, extended from station 102 on 3 concurrent years, an "
            "increment of 0.333333\n"},
        // Two recorded flows of 8.0E18: the volumes, the statistics and the listing.
        UnshowableCase{
            "RecordedFlowsTooLargeForTheirFields", "fuzz_listing_total_overflow.dat", nullptr,
            "flowsynth: unit 3 (report), MAXIMUM AND MINIMUM VOLUMES OF RECORDED FLOWS, station "
            "101: 5 volumes of the 1st month, January and 1 more month print as asterisks (too "
            "wide for the field, or not a number): the largest flow is 8e+18 and the smallest "
            "12; these figures are not usable\n"
            "flowsynth: unit 3 (report), FREQUENCY STATISTICS, station 101: 2 statistics of the "
            "1st month, January and 1 more month print as asterisks (too wide for the field, or "
            "not a number): a mean of 18.9074, a standard deviation of 0 and a skew of 0 in log "
            "units, an increment of 8e+16, from 3 recorded years; these figures are not usable\n"
            "flowsynth: unit 3 (report), RECORDED AND RECONSTITUTED FLOWS, station 101: 12 "
            "values of the listing, in the 1st month, January and 1 more month, print as "
            "asterisks (too wide for the field, or not a number); the logarithms of the 1st "
            "month, January have a mean of 18.9074, a standard deviation of 0 and a skew of 0 in "
            "log units; these figures are not usable\n"},
        // Statistics cards of log means 8 and 9: generated flows beyond the rows' eight columns
        // and the cards' six, named for the first of the two periods, then their volumes.
        UnshowableCase{
            "GeneratedFlowsTooLargeForTheirFields", "stats_flows_too_wide.dat", nullptr,
            "flowsynth: unit 3 (report), GENERATED FLOWS FOR PERIOD 1, station 11: 6 values of "
            "the listing and 10 of the flow cards, in the 5th month, February, print as "
            "asterisks (too wide for the field, or not a number); those cards cannot be read "
            "back; the logarithms of the 5th month, February have a mean of 8, a standard "
            "deviation of 0.205 and a skew of -0.15 in log units; later periods are not named "
            "again; these figures are not usable\n"
            "flowsynth: unit 3 (report), GENERATED FLOWS FOR PERIOD 1, station 12: 25 values of "
            "the listing and 20 of the flow cards, in the 4th month, January and 1 more month, "
            "print as asterisks (too wide for the field, or not a number); those cards cannot be "
            "read back; the logarithms of the 4th month, January have a mean of 9, a standard "
            "deviation of 0.304 and a skew of 0.14 in log units; later periods are not named "
            "again; these figures are not usable\n"
            "flowsynth: unit 3 (report), MAXIMUM AND MINIMUM VOLUMES FOR PERIOD 1 OF 10 YEARS OF "
            "SYNTHETIC FLOWS, station 11: 4 volumes of the 5th month, February print as "
            "asterisks (too wide for the field, or not a number): the largest flow is 2.14772e+08 "
            "and the smallest 0; later periods are not named again; these figures are not "
            "usable\n"
            "flowsynth: unit 3 (report), MAXIMUM AND MINIMUM VOLUMES FOR PERIOD 1 OF 10 YEARS OF "
            "SYNTHETIC FLOWS, station 12: 7 volumes of the 4th month, January and 1 more month "
            "print as asterisks (too wide for the field, or not a number): the largest flow is "
            "1.94632e+10 and the smallest 0; later periods are not named again; these figures "
            "are not usable\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A record shorter than 54 months has no 54-month volume: its starting value prints as
// asterisks, which says just that, and is not named.
TEST(Unshowable, AVolumeThatNoWindowReachedIsNotNamed) {
  const auto r = test::run_deck(test::deck(punching_job() + kEnding));
  EXPECT_NE(r.report.find("*********"), std::string::npos);
  EXPECT_EQ(r.notes, "");
}

// ---- Memory: the deck is read a card at a time ----

// Runs the program in `dir` on the deck file `deck`, stopping it after `seconds`; returns its
// peak resident memory in kilobytes (0 when it could not be run).
long peak_kilobytes(const fs::path& dir, const std::string& deck, int seconds) {
  std::ofstream(dir / "answers") << deck << "\n\n\n";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open((dir / "answers").c_str(), O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    alarm(static_cast<unsigned>(seconds));  // an endless deck is stopped here
    execl(FLOWSYNTH_BINARY, FLOWSYNTH_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use {};
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return 0;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 0;
  return use.ru_maxrss;
}

#if defined(__SANITIZE_ADDRESS__)
#define FLOWSYNTH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLOWSYNTH_SANITIZED 1
#endif
#endif

TEST(DeckMemory, StaysFlatForAHundredMegabytesAndForAnEndlessDeck) {
#ifdef FLOWSYNTH_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
  char tmpl[] = "/tmp/flowsynth-memory-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  {
    // 1.3 million blank cards: the title-card search reads them all, then the deck ends.
    std::ofstream big(dir / "blank.dat", std::ios::binary);
    const std::string card(80, ' ');
    std::string block;
    for (int i = 0; i < 1000; ++i) block += card + "\n";
    for (int i = 0; i < 1311; ++i) big << block;
  }
  ASSERT_GT(fs::file_size(dir / "blank.dat"), 100u * 1000 * 1000);
  const long blank = peak_kilobytes(dir, (dir / "blank.dat").string(), 60);
  const long zero = peak_kilobytes(dir, "/dev/zero", 2);  // one card that never ends
  fs::remove_all(dir);
  ASSERT_GT(blank, 0);
  ASSERT_GT(zero, 0);
  EXPECT_LT(blank, 16 * 1024) << "kilobytes";
  EXPECT_LT(zero, 16 * 1024) << "kilobytes";
}

}  // namespace
}  // namespace flowsynth
