// The validation page of the Colorado example, end to end: read from the example's deck and the
// cards of its run, its numbers checked against the program's own report, and the page
// rendered in a real browser (Debian's chromium, headless), which must report nothing on its
// console and draw a page that is not blank.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.h"
#include "validate/command.h"
#include "validate/comparison.h"
#include "validate/input.h"

namespace flowsynth::validate {
namespace {

const std::string kDeck = std::string(FLOWSYNTH_TEST_DIR) + "/../examples/colorado/colorado.dat";
const std::string kCards = std::string(FLOWSYNTH_TEST_DIR) + "/golden/colorado.crd";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ColoradoValidation, RecordedStatisticsAreTheReportsAndCameosMarchIsCapped) {
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(kDeck, kCards, 0, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  const JobSeries& job = jobs.front();
  EXPECT_EQ(job.labels.job, 1);
  EXPECT_EQ(job.labels.record_years, 99);
  EXPECT_EQ(job.labels.generated_years, 200);
  ASSERT_EQ(job.stations.size(), 4u);
  const Comparison c = compare(job);

  // The means and standard deviations of the logarithms are those of the report's FREQUENCY
  // STATISTICS, every one of the 96 to the printed three decimals (the skews are not: the
  // program sums the cubes in 4-byte reals, which moves their third decimal).
  const std::vector<std::string> rpt = test::lines(test::read_test_file("golden/colorado.rpt"));
  std::size_t at = 0;
  while (at < rpt.size() && rpt[at] != " FREQUENCY STATISTICS") ++at;
  ASSERT_LT(at, rpt.size());
  int compared = 0;
  for (int s = 0; s < 4; ++s) {
    const std::size_t mean_row = at + 4 + 6 * static_cast<std::size_t>(s);
    for (const auto& [st, row] :
         {std::pair{Statistic::LogMean, mean_row}, std::pair{Statistic::LogStdDev, mean_row + 1}}) {
      for (int m = 1; m <= 12; ++m) {
        const std::string printed = rpt[row].substr(14 + 8 * static_cast<std::size_t>(m - 1), 8);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
          if (c.keys[i].statistic != st || c.keys[i].station != s || c.keys[i].at != m) continue;
          char mine[16];
          std::snprintf(mine, sizeof mine, "%8.3f", c.recorded[i]);
          EXPECT_EQ(printed, mine) << statistic_name(st) << " station " << s << " month " << m;
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 96);

  // Cameo (102) in March (position 6): 95 of the 200 generated Marches stop at 112, while 25 of
  // its 99 recorded Marches lie above it; the Dolores (104) in November stops at 18.
  const std::vector<RepeatedWarning> w = repeated_warnings(job);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(job.stations[static_cast<std::size_t>(w[0].station)].station, 102);
  EXPECT_EQ(w[0].position, 6);
  EXPECT_EQ(w[0].value, 112);
  EXPECT_EQ(w[0].count, 95);
  EXPECT_EQ(w[0].generated, 200);
  EXPECT_TRUE(w[0].upper);
  EXPECT_EQ(w[0].recorded_beyond, 25);
  EXPECT_EQ(w[0].recorded, 99);
  EXPECT_EQ(job.stations[static_cast<std::size_t>(w[1].station)].station, 104);
  EXPECT_EQ(w[1].position, 2);
  EXPECT_EQ(w[1].value, 18);
}

// The chromium on the path, or empty.
std::string find_chromium() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::string p = dir + "/" + name;
      if (access(p.c_str(), X_OK) == 0) return p;
    }
  return {};
}

// The pixels of a PNG as RGB triples; empty when it cannot be read.
std::vector<unsigned char> rgb_pixels(const std::string& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return px;
}

// The page of the Colorado example, and that of a deck of two jobs (generalized statistics and
// statistics cards), which draws targets and no record.
TEST(ColoradoValidation, RendersInAHeadlessBrowserWithoutConsoleErrors) {
  const std::string chromium = find_chromium();
  if (chromium.empty())
    GTEST_SKIP() << "no chromium on the PATH: the validation page is not rendered here "
                    "(scripts/run-tests.sh installs Debian's chromium where it can)";
  char tmpl[] = "/tmp/flowsynth-validate-browser-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir(tmpl);
  const std::string smooth = (dir / "smooth.dat").string(),
                    smooth_cards = (dir / "smooth.crd").string();
  std::ofstream(smooth) << test::read_test_file("decks/validate_generalized.dat");
  ASSERT_EQ(test::run_executable(smooth + "\nrpt\n" + smooth_cards + "\n", {}, "", "").status, 0);
  const std::pair<std::string, std::string> runs[] = {{kDeck, kCards}, {smooth, smooth_cards}};
  for (const auto& [deck, cards] : runs) {
    SCOPED_TRACE(deck);
    const std::string page = (dir / "page.html").string();
    std::string out, err;
    ASSERT_EQ(run_validate_command({"--deck", deck, cards, "-o", page}, read_run_jobs, &out, &err),
              kExitDone)
        << err;

    // A profile of its own, nothing fetched or synchronised; no sandbox only for root, where
    // chromium refuses to start with one.
    std::string cmd = "timeout 120 '" + chromium +
                      "' --headless --disable-gpu --disable-quic --no-first-run "
                      "--disable-background-networking --disable-component-update --disable-sync "
                      "--user-data-dir='" +
                      (dir / "profile").string() + "' " + (geteuid() == 0 ? "--no-sandbox " : "") +
                      "--hide-scrollbars --window-size=1300,2000 --enable-logging=stderr --v=0 "
                      "--screenshot='" +
                      (dir / "shot.png").string() + "' 'file://" + page + "' >'" +
                      (dir / "log").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string log = slurp((dir / "log").string());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
    // Every message of the page's console is logged as CONSOLE; the page has no script, so any
    // is an error (a resource refused by its policy, a malformed element).
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.find(":CONSOLE"), std::string::npos) << line;

    int w = 0, h = 0;
    const std::vector<unsigned char> px = rgb_pixels((dir / "shot.png").string(), &w, &h);
    ASSERT_FALSE(px.empty()) << "the screenshot cannot be read";
    EXPECT_EQ(w, 1300);
    EXPECT_EQ(h, 2000);
    // Not blank: the background is white; text, frames and marks cover a share of the page, and
    // the record's red marks and the traces' blue are among them.
    long inked = 0, red = 0, blue = 0;
    for (std::size_t i = 0; i + 2 < px.size(); i += 3) {
      const int r = px[i], g = px[i + 1], b = px[i + 2];
      if (r < 245 || g < 245 || b < 245) ++inked;
      if (r > 180 && g < 80 && b < 80) ++red;
      if (b > 200 && r < 180 && g > 160 && g < 230) ++blue;
    }
    const long total = static_cast<long>(w) * h;
    EXPECT_GT(inked, total / 50) << "inked " << inked << " of " << total;
    EXPECT_GT(red, 200);
    EXPECT_GT(blue, 200);
    std::filesystem::remove(dir / "shot.png");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace flowsynth::validate
