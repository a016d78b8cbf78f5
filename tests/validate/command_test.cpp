// The command line of flowsynth-validate and the files it writes, with the run's flows handed
// in by a reader of the test's own (the end-to-end test reads real cards): bad command lines,
// --help and --version, the reader's errors passed on, whole files
// only, the same bytes for the same inputs, and what the page holds.
#include "validate/command.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace flowsynth::validate {
namespace {

// A job of two stations, a record of 3 years and 6 generated years (2 traces); station 102's
// first month of the analysis year stops at 112 in every generated year.
JobSeries small_job() {
  JobSeries job;
  job.labels.job = 2;
  job.labels.titles = {"A <TEST> & JOB", "SECOND", "THIRD"};
  job.labels.first_year = 1950;
  job.labels.opening_month = 10;
  job.labels.record_years = 3;
  job.labels.generated_years = 6;
  for (int station : {102, 103}) {
    StationSeries s;
    s.station = station;
    // Recorded flows step by 37 modulo 50 from the station number plus 100: station 102 starts
    // 202, 239, 226.
    for (int t = 0; t < 36; ++t) s.recorded.push_back(100 + (t * 37) % 50 + station);
    // 72 months are 6 years, two traces of the record's 3 years. Where t is a multiple of 12 the
    // month is October, and station 102 gets 112 there; its next months are 143 and 136.
    for (int t = 0; t < 72; ++t)
      s.generated.push_back(station == 102 && t % 12 == 0 ? 112 : 90 + (t * 53) % 60);
    job.stations.push_back(s);
  }
  // NaN marks a missing month. Index 5 counted from October is March of the first year, and the
  // page has to report this one month for station 103.
  job.stations[1].recorded[5] = std::nan("");
  return job;
}

// Gives each test a temporary folder with a small deck and cards file, and runs the command in
// process with a replaceable reader. The two inputs hold only a word each, because the default
// reader does not open them; they serve as paths and to show that inputs stay untouched.
class ValidateCommand : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/flowsynth-validate-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    deck_ = path("basin.dat");
    cards_ = path("basin.crd");
    std::ofstream(deck_) << "deck\n";
    std::ofstream(cards_) << "cards\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  struct Result {
    int status;
    std::string out, err;
  };
  // Without a reader of its own, a test gets one that notes the paths and job number it was called
  // with and succeeds with small_job.
  Result run(const std::vector<std::string>& args, JobReader reader = {}) {
    if (!reader) {
      reader = [this](const std::string& deck, const std::string& cards, int job, JobSeries* s,
                      std::string*) {
        seen_deck_ = deck, seen_cards_ = cards, seen_job_ = job;
        *s = small_job();
        return kExitDone;
      };
    }
    Result r;
    r.status = run_validate_command(args, reader, &r.out, &r.err);
    return r;
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
  std::string deck_, cards_, seen_deck_, seen_cards_;
  // -1 means the default reader has not been called; a command line without --job hands it 0.
  int seen_job_ = -1;
};

TEST_F(ValidateCommand, BadCommandLinesAreOneLineAndStatus64) {
  const std::string out = path("v.html");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--deck", deck_, cards_},  // no -o
      {cards_, "-o", out},        // no --deck
      {"--deck", deck_, cards_, "-o", out, "--job", "0"},
      {"--deck", deck_, cards_, "-o", out, "--job", "two"},
      {"--deck", deck_, cards_, "-o", out, "--colour"},
      {"--deck", deck_, cards_, "extra", "-o", out},
  };
  for (const std::vector<std::string>& args : cases) {
    const Result r = run(args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(r.status, kExitUsage) << shown;
    EXPECT_EQ(r.out, "") << shown;
    ASSERT_FALSE(r.err.empty()) << shown;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << ": " << r.err;
    EXPECT_EQ(r.err.rfind("flowsynth-validate: ", 0), 0u) << r.err;
  }
  // An output that is an input is refused with status 3 (tests/records/output_file_test.cpp).
  EXPECT_EQ(read(deck_), "deck\n");
  EXPECT_EQ(read(cards_), "cards\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ValidateCommand, HelpAndVersion) {
  const Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--deck"), std::string::npos);
  EXPECT_NE(help.out.find("exit status\n  0   the page (and the CSV) written\n  2   the deck and cards give"),
            std::string::npos);
  const Result v = run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("flowsynth-validate ") + FLOWSYNTH_VERSION + "\n");
}

TEST_F(ValidateCommand, WritesThePageAndTheCsvTheSameEachTime) {
  const std::string page = path("v.html"), csv = path("v.csv");
  std::ofstream(page) << "an older page";
  const Result r = run({"--deck", deck_, cards_, "-o", page, "--csv", csv, "--job", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(seen_deck_, deck_);
  EXPECT_EQ(seen_cards_, cards_);
  EXPECT_EQ(seen_job_, 2);
  const std::string first = read(page), numbers = read(csv);
  // This run leaves out --job yet must give the same bytes: the default reader returns the same
  // job for every number, and the page takes its job 2 from the labels.
  ASSERT_EQ(run({"--deck", deck_, cards_, "-o", page, "--csv", csv}).status, 0);
  EXPECT_EQ(seen_job_, 0);
  EXPECT_EQ(read(page), first);
  EXPECT_EQ(read(csv), numbers);
  // A new file takes the permissions of any new file, and nothing is left beside it.
  struct stat st {};
  ASSERT_EQ(stat(page.c_str(), &st), 0);
  // umask can be read only by setting it, so it is put back at once. A mask of 022, for example,
  // makes the expected permissions 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  // The four are the deck, the cards, the page and the CSV, so a leftover temporary file would
  // show up as a fifth.
  EXPECT_EQ(files, 4);

  // The page: self-contained, labelled, with the bound's warning; names escaped.
  EXPECT_EQ(first.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(first.find("<script"), std::string::npos);
  EXPECT_EQ(first.find("url("), std::string::npos);
  EXPECT_EQ(first.find("src="), std::string::npos);
  std::string rest = first;
  const std::string svg_namespace = "xmlns=\"http://www.w3.org/2000/svg\"";
  // The SVG namespace has to be written as an address though nothing is fetched from it, so it is
  // taken out before looking for any other address.
  for (std::size_t at; (at = rest.find(svg_namespace)) != std::string::npos;)
    rest.erase(at, svg_namespace.size());
  EXPECT_EQ(rest.find("://"), std::string::npos) << "only the SVG namespace names an address";
  EXPECT_NE(first.find("A &lt;TEST&gt; &amp; JOB"), std::string::npos);
  EXPECT_NE(first.find("cards of its run <code>basin.crd</code>, job 2"), std::string::npos);
  EXPECT_NE(first.find("October 1950 to September 1953, 3 years"), std::string::npos);
  EXPECT_NE(first.find("station 103: 1 month missing in the deck"), std::string::npos);
  // All six generated Octobers of station 102 are 112, hence 6 of 6 and the warning of an upper
  // bound.
  EXPECT_NE(first.find("Station 102, October: 6 of 6 generated flows (100.0%) are 112, the "
                       "largest generated October flow: an upper bound at work."),
            std::string::npos);
  // Six generated years over a record of three give two traces, few enough for the page to say so.
  EXPECT_NE(first.find("The run gives 2 traces as long as the record: too few"), std::string::npos);

  // The CSV: per statistic the recorded value, each trace's and the five quantiles.
  EXPECT_EQ(numbers.rfind("statistic,station,with_station,month,exceedance_percent,source,trace,"
                          "quantile,value\nflow_mean,102,,10,,recorded,,,",
                          0),
            0u);
  // Months are calendar numbers, so October is 10. Trace 2 averages three Octobers of 112, and
  // since both traces have that mean, the 0.975 quantile below is 112 as well.
  EXPECT_NE(numbers.find("\nflow_mean,102,,10,,trace,2,,112.000\n"), std::string::npos);
  EXPECT_NE(numbers.find("\nflow_mean,102,,10,,traces,,0.975,112.000\n"), std::string::npos);
  EXPECT_NE(numbers.find("\nsame_month_correlation,102,103,1,,recorded,,,"), std::string::npos);
  EXPECT_NE(numbers.find("\nflow_duration,103,,,50,traces,,0.5,"), std::string::npos);
  // The record has 36 months and so no window of 54; its value is left empty rather than given as
  // a number.
  EXPECT_NE(numbers.find("\nlowest_54_month_volume,102,,,,recorded,,,\n"), std::string::npos);
}

TEST_F(ValidateCommand, ReaderErrorsAndShortRunsWriteNothing) {
  const std::string page = path("v.html");
  std::ofstream(page) << "an older page";
  // This reader fails with a message of its own, which must come out behind the program's name
  // with the reader's status, leaving the older page as it was.
  JobReader mismatch = [](const std::string&, const std::string&, int, JobSeries*,
                          std::string* why) {
    *why = "basin.crd, line 9: station 101, year 1951 where the run punched station 102";
    return kExitData;
  };
  Result r = run({"--deck", deck_, cards_, "-o", page}, mismatch);
  EXPECT_EQ(r.status, kExitData);
  EXPECT_EQ(r.err,
            "flowsynth-validate: basin.crd, line 9: station 101, year 1951 where the run "
            "punched station 102\n");
  EXPECT_EQ(read(page), "an older page");

  JobReader short_run = [](const std::string&, const std::string&, int, JobSeries* s,
                           std::string*) {
    *s = small_job();
    s->labels.generated_years = 2;
    // 24 months match the two generated years in the labels. The reader succeeds here, so it is
    // the command itself that must refuse a run shorter than the record.
    for (StationSeries& st : s->stations) st.generated.resize(24);
    return kExitDone;
  };
  r = run({"--deck", deck_, cards_, "-o", page}, short_run);
  EXPECT_EQ(r.status, kExitData);
  EXPECT_EQ(r.err, "flowsynth-validate: " + deck_ +
                       ", job 2: 2 generated years, fewer than the 3 years of the record: no "
                       "trace as long as the record to compare\n");
  EXPECT_EQ(read(page), "an older page");

  // A page that cannot be written: its folder does not exist.
  r = run({"--deck", deck_, cards_, "-o", path("no/such/v.html")});
  EXPECT_EQ(r.status, kExitOutput);
  EXPECT_EQ(r.err, "flowsynth-validate: " + path("no/such/v.html") +
                       ": cannot be written: No such file or directory\n");
  // A CSV that cannot be written: the page, a whole one, is written all the same.
  r = run({"--deck", deck_, cards_, "-o", page, "--csv", path("no/such/v.csv")});
  EXPECT_EQ(r.status, kExitOutput);
  EXPECT_EQ(r.err, "flowsynth-validate: " + path("no/such/v.csv") +
                       ": cannot be written: No such file or directory\n");
  // Up to the run before, the file still held the older page; the doctype shows that the new page
  // was put in place although the CSV failed.
  EXPECT_EQ(read(page).rfind("<!DOCTYPE html>", 0), 0u);
}

}  // namespace
}  // namespace flowsynth::validate
