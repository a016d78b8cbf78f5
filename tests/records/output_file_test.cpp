// The files the companion programs write, named every way a user can name one: a regular file,
// a new one, a symbolic link, a file of mode 600, a device, a FIFO with a reader, standard
// output, a folder, a folder without permission, an input. Each writer of a file runs as the
// program, in a folder of its own, and is checked for its exit status, its message, the bytes
// where they belong and what the name was before (a link, a device, the permissions). The deck
// writer's -o goes through the same write_output_file, so this table is its table too.
#include "records/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A folder holding a deck whose run punches its statistics and generates flows that the
// validation page compares (deck.dat), the card file of its run (run.crd) and a link to it
// (link.crd); the programs run there.
struct Folder {
  fs::path dir;
  Folder() {
    char tmpl[] = "/tmp/flowsynth-outputs-XXXXXX";
    dir = mkdtemp(tmpl);
    std::ofstream(dir / "deck.dat", std::ios::binary)
        << test::read_test_file("../fuzz/corpus/flows_consistency.dat");
    const std::string cmd = "cd '" + dir.string() + "' && '" + FLOWSYNTH_BINARY +
                            "' deck.dat run.rpt run.crd >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    fs::remove(dir / "run.rpt");
    fs::create_symlink("run.crd", dir / "link.crd");
  }
  ~Folder() {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_directory() && !e.is_symlink())
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  std::set<std::string> names() const {
    std::set<std::string> n;
    for (const auto& e : fs::recursive_directory_iterator(dir)) n.insert(e.path().string());
    return n;
  }
  struct Run {
    int status = -1;
    std::string out, err;
  };
  // Runs the command line `args` (a program and its arguments, as a shell reads them) with the
  // file-creation mask `umask`.
  Run run(const std::string& args, const char* mask = "022") const {
    const std::string cmd = "cd '" + dir.string() + "' && umask " + mask + " && " + args +
                            " > stdout.txt 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    Run r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(dir / "stdout.txt");
    r.err = slurp(dir / "stderr.txt");
    fs::remove(dir / "stdout.txt");
    fs::remove(dir / "stderr.txt");
    return r;
  }
};

// A program's way of writing one file: its command line with PATH for the file, and what it
// says when it refuses a name.
struct Writer {
  const char* name;
  std::string program;
  std::function<std::string(const std::string& path)> command;
  // The message when the file is the input `input` (the deck or the card file, as named).
  std::function<std::string(const std::string& path, const std::string& input,
                            const std::string& what)>
      refused;
  // The program writes a table of its own to standard output.
  bool flows_out = false;
};

const std::string kValidate = std::string("'") + FLOWSYNTH_VALIDATE_BINARY + "'";
const std::string kCards = std::string("'") + FLOWSYNTH_CARDS_BINARY + "'";

const Writer kWriters[] = {
    {"PageOfValidate", "flowsynth-validate",
     [](const std::string& p) { return kValidate + " --deck deck.dat run.crd -o '" + p + "'"; },
     [](const std::string& p, const std::string& input, const std::string&) {
       return "flowsynth-validate: -o " + p + ": is the input file " + input +
              ", which is not written over; nothing was written\n";
     },
     false},
    {"CsvOfValidate", "flowsynth-validate",
     [](const std::string& p) {
       return kValidate + " --deck deck.dat run.crd -o page.html --csv '" + p + "'";
     },
     [](const std::string& p, const std::string& input, const std::string&) {
       return "flowsynth-validate: --csv " + p + ": is the input file " + input +
              ", which is not written over; nothing was written\n";
     },
     false},
    {"StatisticsOfToCsv", "flowsynth-cards",
     [](const std::string& p) {
       return kCards + " to-csv --deck deck.dat --statistics '" + p + "' run.crd";
     },
     [](const std::string& p, const std::string&, const std::string& what) {
       return "flowsynth-cards: --statistics " + p + " is the " + what +
              " being read: the statistics table would overwrite it; nothing was written\n";
     },
     true},
};

// What a name is before the run, and what is checked after it.
enum class Before {
  kRegular,         // out.txt, "old", mode 644
  kMissing,         // out.txt does not exist (umask 027)
  kLink,            // link.txt -> real/target.txt, "old", mode 644
  kMode600,         // out.txt, "old", mode 600
  kOtherOwner,      // out.txt, "old", mode 640, another user's and group's (root only)
  kNullDevice,      // null, a character device 1,3 made here
  kFullDevice,      // full, a character device 1,7 made here
  kFifo,            // fifo, read by a reader
  kStandardOutput,  // "-"
  kDevStdout,       // dev/stdout, a link to /proc/self/fd/1 as /dev/stdout is (standard
                    // output a regular file): a faulty build as root replaces this one
  kFolder,          // sub/, an empty folder
  kLockedFolder,    // locked/out.txt, the folder of mode 555
  kDeck,            // deck.dat, the deck
  kCardsLink,       // link.crd, a link to the card file
};

struct PathCase {
  const char* name;
  Before before;
  const char* path;
  const char* failure;  // the system's reason for a failed write, or null
};

const PathCase kCases[] = {
    {"RegularFile", Before::kRegular, "out.txt", nullptr},
    {"NewFile", Before::kMissing, "out.txt", nullptr},
    {"SymbolicLink", Before::kLink, "link.txt", nullptr},
    {"FileOfMode600", Before::kMode600, "out.txt", nullptr},
    {"FileOfAnotherOwner", Before::kOtherOwner, "out.txt", nullptr},
    {"NullDevice", Before::kNullDevice, "null", nullptr},
    {"FullDevice", Before::kFullDevice, "full", "No space left on device"},
    {"FifoWithAReader", Before::kFifo, "fifo", nullptr},
    {"StandardOutput", Before::kStandardOutput, "-", nullptr},
    {"DevStdout", Before::kDevStdout, "dev/stdout", nullptr},
    {"Folder", Before::kFolder, "sub", "Is a directory"},
    {"FolderWithoutPermission", Before::kLockedFolder, "locked/out.txt", "Permission denied"},
    {"TheDeck", Before::kDeck, "deck.dat", nullptr},
    {"ALinkToTheCardFile", Before::kCardsLink, "link.crd", nullptr},
};

struct Param {
  const Writer* writer;
  const PathCase* c;
};

void PrintTo(const Param& p, std::ostream* os) { *os << p.writer->name << " " << p.c->path; }

class OutputPaths : public ::testing::TestWithParam<Param> {};

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// The character device `major`,`minor` at `p`, or false.
bool is_device(const fs::path& p, unsigned major_number, unsigned minor_number) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == major_number &&
         minor(st.st_rdev) == minor_number;
}

TEST_P(OutputPaths, KeepWhatTheUserHad) {
  const Writer& w = *GetParam().writer;
  const PathCase& c = *GetParam().c;
  Folder f;
  // The bytes the writer writes, to a new file of a folder of their own, and what it writes to
  // standard output besides.
  std::string bytes, out;
  {
    const Folder::Run r = f.run(w.command("reference.out"));
    ASSERT_EQ(r.status, 0) << r.err;
    out = r.out;
    bytes = slurp(f.dir / "reference.out");
    ASSERT_GT(bytes.size(), 100u);
    fs::remove(f.dir / "reference.out");
    fs::remove(f.dir / "page.html");
  }
  std::string path = c.path;
  fs::path at = f.dir / path;
  const char* mask = "022";
  switch (c.before) {
    case Before::kRegular:
    case Before::kMode600:
      std::ofstream(at) << "old";
      fs::permissions(at, c.before == Before::kMode600 ? fs::perms(0600) : fs::perms(0644));
      break;
    case Before::kMissing:
      mask = "027";
      break;
    case Before::kOtherOwner:
      if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
      std::ofstream(at) << "old";
      fs::permissions(at, fs::perms(0640));
      ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
      break;
    case Before::kLink:
      fs::create_directory(f.dir / "real");
      std::ofstream(f.dir / "real/target.txt") << "old";
      fs::permissions(f.dir / "real/target.txt", fs::perms(0644));
      fs::create_symlink("real/target.txt", at);
      break;
    case Before::kNullDevice:
    case Before::kFullDevice:
      // A user who may not make a device may not replace the machine's either: the test
      // writes to those.
      if (mknod(at.c_str(), S_IFCHR | 0666, makedev(1, c.before == Before::kNullDevice ? 3 : 7)) !=
          0) {
        if (geteuid() == 0) GTEST_SKIP() << "no permission to make a device here";
        path = c.before == Before::kNullDevice ? "/dev/null" : "/dev/full";
        at = path;
      }
      break;
    case Before::kFifo:
      ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
      break;
    case Before::kDevStdout:
      fs::create_directory(f.dir / "dev");
      fs::create_symlink("/proc/self/fd/1", at);
      break;
    case Before::kFolder:
      fs::create_directory(at);
      break;
    case Before::kLockedFolder:
      if (geteuid() == 0) GTEST_SKIP() << "root may create files where the permissions forbid it";
      fs::create_directory(f.dir / "locked");
      fs::permissions(f.dir / "locked", fs::perms(0555));
      break;
    default:
      break;
  }
  const std::string deck = slurp(f.dir / "deck.dat"), cards = slurp(f.dir / "run.crd");
  auto names = f.names();
  names.insert((f.dir / "page.html").string());  // the page beside the CSV of validate

  // A reader of the FIFO, from before the program opens it to its end.
  std::string from_fifo;
  std::thread reader;
  if (c.before == Before::kFifo) {
    reader = std::thread([&] {
      const int fd = open(at.c_str(), O_RDONLY);
      char buf[4096];
      for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
        from_fifo.append(buf, static_cast<std::size_t>(n));
      if (fd >= 0) close(fd);
    });
  }
  const Folder::Run r = f.run(w.command(path), mask);
  if (reader.joinable()) reader.join();
  const auto refused = [&](const std::string& message) {
    EXPECT_EQ(r.status, kExitFile);
    EXPECT_EQ(r.err, message);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(f.dir / "page.html"));
  };
  switch (c.before) {
    case Before::kRegular:
    case Before::kMissing:
    case Before::kMode600:
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(slurp(at), bytes);
      EXPECT_FALSE(fs::is_symlink(at));
      EXPECT_EQ(mode_of(at), c.before == Before::kMode600   ? 0600u
                             : c.before == Before::kMissing ? 0640u
                                                            : 0644u);
      break;
    case Before::kOtherOwner: {
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(slurp(at), bytes);
      struct stat st {};
      ASSERT_EQ(stat(at.c_str(), &st), 0);
      EXPECT_EQ(std::make_tuple(st.st_uid, st.st_gid, st.st_mode & 07777),
                std::make_tuple(65534u, 65534u, 0640u));
      break;
    }
    case Before::kLink:
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_TRUE(fs::is_symlink(at));
      EXPECT_EQ(fs::read_symlink(at), "real/target.txt");
      EXPECT_EQ(slurp(f.dir / "real/target.txt"), bytes);
      EXPECT_EQ(mode_of(f.dir / "real/target.txt"), 0644u);
      break;
    case Before::kNullDevice:
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(is_device(at, 1, 3));
      break;
    case Before::kFullDevice:
      EXPECT_EQ(r.status, kExitFile);
      EXPECT_EQ(r.err, w.program + ": " + path + ": cannot be written: " + c.failure + "\n");
      EXPECT_TRUE(is_device(at, 1, 7));
      break;
    case Before::kFifo:
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(from_fifo, bytes);
      EXPECT_TRUE(fs::is_fifo(at));
      break;
    case Before::kStandardOutput:
    case Before::kDevStdout:
      // After the flows table of to-csv, which is written first.
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == out + bytes) << "standard output differs";
      if (c.before == Before::kDevStdout) {
        EXPECT_EQ(fs::read_symlink(at), "/proc/self/fd/1");
      }
      break;
    case Before::kFolder:
    case Before::kLockedFolder:
      EXPECT_EQ(r.status, kExitFile);
      EXPECT_EQ(r.err, w.program + ": " + c.path + ": cannot be written: " + c.failure + "\n");
      EXPECT_TRUE(fs::is_directory(c.before == Before::kFolder ? at : f.dir / "locked"));
      break;
    case Before::kDeck:
      refused(w.refused(c.path, "deck.dat", "deck"));
      break;
    case Before::kCardsLink:
      refused(w.refused(c.path, "run.crd", "card file"));
      EXPECT_TRUE(fs::is_symlink(at));
      break;
  }
  if (r.status == 0) {
    // Standard output holds what it holds for any file (to-csv's flows table), and the file
    // after it when it is named there.
    if (c.before != Before::kStandardOutput && c.before != Before::kDevStdout) {
      EXPECT_TRUE(r.out == out) << "standard output differs";
    }
    if (!w.flows_out) {
      EXPECT_EQ(r.err, "");
    }
  }
  // The inputs are untouched, and nothing is left beside the file written.
  EXPECT_EQ(slurp(f.dir / "deck.dat"), deck);
  EXPECT_EQ(slurp(f.dir / "run.crd"), cards);
  auto after = f.names();
  after.insert((f.dir / "page.html").string());
  if (c.before == Before::kMissing) names.insert(at.string());
  EXPECT_EQ(after, names);
}

std::vector<Param> all_params() {
  std::vector<Param> p;
  for (const Writer& w : kWriters)
    for (const PathCase& c : kCases) p.push_back({&w, &c});
  return p;
}

INSTANTIATE_TEST_SUITE_P(Companions, OutputPaths, ::testing::ValuesIn(all_params()),
                         [](const auto& info) {
                           return std::string(info.param.writer->name) + "_" + info.param.c->name;
                         });

// The page and its CSV are two files: one name for both, by any spelling, is refused before
// anything is read or written.
TEST(OutputPaths, ThePageAndTheCsvOneFileAreRefused) {
  Folder f;
  fs::create_directory(f.dir / "sub");
  for (const char* csv : {"out.html", "./sub/../out.html"}) {
    const Folder::Run r = f.run(kValidate + " --deck deck.dat run.crd -o out.html --csv " + csv);
    EXPECT_EQ(r.status, kExitFile);
    EXPECT_EQ(r.err, std::string("flowsynth-validate: --csv ") + csv +
                         ": is the page's file too; nothing was written\n");
    EXPECT_FALSE(fs::exists(f.dir / "out.html"));
  }
  // Symbolic links to one file not yet made, or a link and the file's own name.
  fs::create_directory(f.dir / "real");
  fs::create_symlink("real/one.html", f.dir / "k3");
  fs::create_symlink("real/one.html", f.dir / "k4");
  for (const auto& [page, csv] : {std::pair{"k3", "k4"}, std::pair{"real/one.html", "k4"}}) {
    const Folder::Run r =
        f.run(kValidate + " --deck deck.dat run.crd -o " + page + " --csv " + csv);
    EXPECT_EQ(r.status, kExitFile);
    EXPECT_EQ(r.err, std::string("flowsynth-validate: --csv ") + csv +
                         ": is the page's file too; nothing was written\n");
    EXPECT_TRUE(fs::is_empty(f.dir / "real"));
  }
  fs::create_symlink("/proc/self/fd/1", f.dir / "stdout");  // as /dev/stdout is
  const Folder::Run r = f.run(kValidate + " --deck deck.dat run.crd -o - --csv stdout");
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.err,
            "flowsynth-validate: --csv stdout: is the page's file too; nothing was "
            "written\n");
}

// The statistics table of to-csv over the file its standard output goes to, by that file's
// name, would replace or cut the flows table: it is refused ("-" writes after the flows table).
TEST(OutputPaths, TheStatisticsOverTheFileOfStandardOutputAreRefused) {
  Folder f;
  fs::create_symlink("stdout.txt", f.dir / "link.txt");
  for (const char* name : {"stdout.txt", "link.txt"}) {
    const Folder::Run r =
        f.run(kCards + " to-csv --deck deck.dat --statistics " + name + " run.crd");
    EXPECT_EQ(r.status, kExitFile);
    EXPECT_EQ(r.err, std::string("flowsynth-cards: --statistics ") + name +
                         " is the file of standard output, where the flows table goes: the "
                         "statistics table would overwrite it; nothing was written\n");
    EXPECT_EQ(r.out, "");
  }
  // A device is no file to overwrite: both tables go to /dev/null.
  if (mknod((f.dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    const std::string cmd = "cd '" + f.dir.string() + "' && " + kCards +
                            " to-csv --deck deck.dat --statistics null run.crd > null 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(is_device(f.dir / "null", 1, 3));
  }
}

// A file of several names (hard links) is written in place: every name then holds the new
// bytes, where a file renamed over one name would leave the others the old ones.
TEST(OutputPaths, AFileOfSeveralNamesIsWrittenInPlace) {
  Folder f;
  std::ofstream(f.dir / "out.csv") << "old";
  fs::create_hard_link(f.dir / "out.csv", f.dir / "other.csv");
  const Folder::Run r = f.run(kCards + " to-csv --deck deck.dat --statistics out.csv run.crd");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(f.dir / "other.csv"), slurp(f.dir / "out.csv"));
  EXPECT_EQ(slurp(f.dir / "out.csv").rfind("job,pass,station_id,statistic,", 0), 0u);
}

// A new file whose name is as long as a folder takes has no room for the longer name of a file
// beside it: it is created under its own name, and a name longer still is refused.
TEST(OutputPaths, ANewFileWithANameOfTheLongestLength) {
  Folder f;
  const std::string longest = (f.dir / std::string(255, 'p')).string();
  EXPECT_EQ(write_output_file(longest, "page\n").status, 0);
  EXPECT_EQ(slurp(longest), "page\n");
  const OutputResult r = write_output_file(longest + "p", "page\n");
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.why, longest + "p: cannot be written: File name too long");
}

// A file with attributes of its own (an access control list, a user's attribute) is written in
// place: a new file renamed over it would not have them.
TEST(OutputPaths, AFileWithAttributesOfItsOwnKeepsThem) {
  Folder f;
  const fs::path out = f.dir / "out.csv";
  std::ofstream(out) << "old";
  if (setxattr(out.c_str(), "user.flowsynth", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes";
  const Folder::Run r = f.run(kCards + " to-csv --deck deck.dat --statistics out.csv run.crd");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(out).rfind("job,pass,station_id,statistic,", 0), 0u);
  char value[8] = {};
  EXPECT_EQ(getxattr(out.c_str(), "user.flowsynth", value, sizeof value), 4);
  EXPECT_EQ(std::string(value), "kept");
}

// A page larger than the process may write into a file fails as a full disk does: status 3, the
// old page whole, no file left beside it.
TEST(OutputPaths, AFileOverTheSizeLimitIsAFailedWrite) {
  Folder f;
  std::ofstream(f.dir / "out.html") << "old";
  const auto before = f.names();
  const Folder::Run r = f.run("ulimit -f 1 && " + kValidate +
                              " --deck deck.dat run.crd -o out.html");
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.err, "flowsynth-validate: out.html: cannot be written: File too large\n");
  EXPECT_EQ(slurp(f.dir / "out.html"), "old");
  EXPECT_EQ(f.names(), before);
}

// A folder with no room for one more file (a file system whose every inode is taken): the page
// cannot be written beside the old one, and the old one is kept whole rather than cut and
// written in place, which the full disk would stop half-way.
TEST(OutputPaths, AFullFileSystemKeepsTheOldFile) {
  Folder f;
  const fs::path small = f.dir / "small";
  fs::create_directory(small);
  const std::string mount = "mount -t tmpfs -o size=4m,nr_inodes=4 tmpfs '" + small.string() +
                            "' 2>/dev/null";
  if (geteuid() != 0 || std::system(mount.c_str()) != 0)
    GTEST_SKIP() << "no file system of our own can be mounted here";
  std::ofstream(small / "out.html") << "old";
  // The rest of the inodes taken.
  for (int k = 0; k < 8; ++k) std::ofstream(small / ("fill" + std::to_string(k)));
  const Folder::Run r = f.run(kValidate + " --deck deck.dat run.crd -o small/out.html");
  const std::string old = slurp(small / "out.html");
  std::system(("umount '" + small.string() + "'").c_str());
  EXPECT_EQ(r.status, kExitFile);
  EXPECT_EQ(r.err, "flowsynth-validate: small/out.html: cannot be written: No space left on "
                   "device\n");
  EXPECT_TRUE(old == "old") << "the old page was cut or replaced: " << old.size() << " bytes";
}

}  // namespace
}  // namespace flowsynth
