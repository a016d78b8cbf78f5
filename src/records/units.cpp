#include "records/units.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "records/errors.h"

namespace flowsynth {

namespace {
// "unit 3 (basin.rpt)"; the console and standard error have no unit number and go by name.
std::string unit_label(int number, const std::string& name) {
  if (number == 0) return name;
  return "unit " + std::to_string(number) + " (" + name + ")";
}
}  // namespace

void OutUnit::make_room() {
  if (block_ == nullptr) {
    // Left uninitialised, as records overwrite it (new without (); libc++ 14 lacks
    // make_unique_for_overwrite).
    block_.reset(new char[kBlock]);
  } else {
    drain();
  }
}

void OutUnit::nested_record() {
  std::fprintf(stderr, "flowsynth: internal error: a record begun on %s while another is open\n",
               unit_label(number_, name_).c_str());
  std::abort();
}

void OutUnit::records(std::string_view text) {
  if (open_) nested_record();
  while (!text.empty()) {
    if (block_ == nullptr || used_ + kRecordMax + 1 > kBlock) make_room();
    // A record goes into the block when it starts at most `limit` characters on from here:
    // there is room then for the longest record and its line end.
    const std::size_t limit = kBlock - kRecordMax - 1 - used_;
    std::size_t n = text.size();
    if (n > limit) {
      const std::size_t end = text.find('\n', limit);
      n = end == std::string_view::npos ? text.size() : end + 1;
    }
    std::memcpy(block_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void OutUnit::record(const char* text, std::size_t n, bool end_line) {
  if (open_) nested_record();
  if (n + 1 > kBlock) {
    // Longer than a block: what is buffered, then the record itself.
    drain();
    emit(text, n);
    if (end_line) emit("\n", 1);
    return;
  }
  if (block_ == nullptr || used_ + n + 1 > kBlock) make_room();
  if (n > 0) std::memcpy(block_.get() + used_, text, n);
  used_ += n;
  if (end_line) {
    block_[used_++] = '\n';
  } else {
    drain();
  }
}

StreamOut::~StreamOut() {
  if (owned_ && f_ != nullptr) std::fclose(f_);
}

StreamOut* StreamOut::create(int number, const std::string& path) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    int err = errno;
    throw FatalError{unit_label(number, path) + ": cannot create the file: " + std::strerror(err),
                     kExitFile};
  }
  return new StreamOut(number, path, f, true);
}

void StreamOut::fail(const char* what, int err) {
  failed_ = true;
  throw FatalError{unit_label(number(), name()) + ": " + what +
                       (err != 0 ? std::string(": ") + std::strerror(err) : std::string()),
                   kExitFile};
}

void StreamOut::emit(const char* p, std::size_t n) {
  if (failed_) return;
  errno = 0;
  if (std::fwrite(p, 1, n, f_) != n) fail("cannot write the file", errno);
}

void StreamOut::sync() {
  if (failed_) return;
  errno = 0;
  if (std::fflush(f_) != 0) fail("cannot write the file", errno);
}

void StreamOut::close() {
  flush();
  if (owned_ && f_ != nullptr) {
    std::FILE* f = f_;
    f_ = nullptr;
    errno = 0;
    if (std::fclose(f) != 0 && !failed_) fail("cannot write the file", errno);
  }
}

namespace {
// The bytes read from a file at a time.
constexpr std::size_t kReadBlock = 1 << 16;
}  // namespace

InUnit::InUnit(int number, std::string name, std::string content, std::size_t columns)
    : number_(number), name_(std::move(name)), content_(std::move(content)), columns_(columns) {
  line_.reserve(columns_ + 1);
}

InUnit::InUnit(int number, std::string name, std::FILE* f, std::size_t columns)
    : number_(number), name_(std::move(name)), f_(f), columns_(columns) {
  content_.reserve(kReadBlock);
  line_.reserve(columns_ + 1);
}

InUnit::InUnit(InUnit&& o) noexcept
    : number_(o.number_),
      name_(std::move(o.name_)),
      f_(o.f_),
      content_(std::move(o.content_)),
      pos_(o.pos_),
      columns_(o.columns_),
      line_(std::move(o.line_)),
      line_no_(o.line_no_),
      job_(o.job_),
      job_card_(o.job_card_) {
  o.f_ = nullptr;
}

InUnit::~InUnit() {
  if (f_ != nullptr) std::fclose(f_);
}

InUnit InUnit::open(int number, const std::string& path, std::size_t columns) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    throw FatalError{unit_label(number, path) + ": cannot open the file: " + std::strerror(err),
                     kExitFile};
  }
  InUnit unit(number, path, f, columns);
  // The first block is read at once, so that a file that cannot be read (a folder) is reported
  // before any output file is created.
  unit.fill();
  return unit;
}

bool InUnit::fill() {
  if (f_ == nullptr) return false;
  content_.resize(kReadBlock);
  errno = 0;
  const std::size_t n = std::fread(content_.data(), 1, kReadBlock, f_);
  content_.resize(n);
  pos_ = 0;
  if (n == 0 && std::ferror(f_) != 0) read_failed(errno);
  return n > 0;
}

void InUnit::read_failed(int err) {
  throw FatalError{unit_label(number_, name_) + ": cannot read the file" +
                       (err != 0 ? std::string(": ") + std::strerror(err) : std::string()),
                   kExitFile};
}

bool InUnit::next(std::string_view* line) {
  line_.clear();
  bool any = false;         // a character or a line end was read
  std::size_t length = 0;   // of the whole line, beyond the characters kept
  for (;;) {
    // The block read before is used up: the next one takes its place.
    if (pos_ == content_.size() && !fill()) break;
    any = true;
    const char* p = content_.data() + pos_;
    const std::size_t n = content_.size() - pos_;
    const void* nl = std::memchr(p, '\n', n);
    const std::size_t take = nl != nullptr ? static_cast<const char*>(nl) - p : n;
    // One character beyond the columns is kept, to see a CR that belongs to the line end.
    if (line_.size() <= columns_) line_.append(p, std::min(take, columns_ + 1 - line_.size()));
    length += take;
    pos_ += take;
    if (nl != nullptr) {
      ++pos_;
      break;
    }
  }
  if (!any) return false;
  if (length == line_.size() && !line_.empty() && line_.back() == '\r') line_.pop_back();
  if (line_.size() > columns_) line_.resize(columns_);
  ++line_no_;
  *line = line_;
  return true;
}

long long InUnit::count_rest_not_blank() {
  // A deck on a terminal or a pipe may never end: only a file or a text in memory is counted.
  if (f_ != nullptr && !platform::stream_is_regular(f_)) return 0;
  long long n = 0;
  std::string_view line;
  while (next(&line))
    if (line.find_first_not_of(' ') != std::string_view::npos) ++n;
  return n;
}

bool InUnit::file_identity(std::uint64_t* device, std::uint64_t* inode) const {
  platform::FileId id;
  if (!platform::stream_identity(f_, &id)) return false;
  *device = id.device;
  *inode = id.inode;
  return true;
}

InUnit InUnit::of_stream(int number, const std::string& name, std::FILE* f, std::size_t columns) {
  int err = 0;
  std::FILE* own = platform::duplicate_for_reading(f, &err);
  if (own == nullptr)
    throw FatalError{unit_label(number, name) + ": cannot read it: " + std::strerror(err),
                     kExitFile};
  InUnit unit(number, name, own, columns);
  unit.fill();
  return unit;
}

namespace {
// Symbolic links are followed this far; a longer chain is a loop.
constexpr int kMostLinks = 40;
}  // namespace

FilePlace file_place(const std::string& path) {
  FilePlace p;
  platform::FileId id;
  if (platform::path_identity(path, &id)) {
    p.exists = p.known = true;
  } else {
    // A symbolic link to a file not yet there leads to where that file will be made: two links
    // to one new file, or a link and the file's own name, are one file.
    std::string name = path;
    for (int k = 0; k < kMostLinks && platform::is_symbolic_link(name); ++k) {
      std::string link;
      if (platform::read_link(name, &link) != 0) break;
      name = platform::join_path(platform::folder_of(name), link);
    }
    // The name as the file system compares names (on Windows, either case).
    p.name = platform::name_key(platform::name_in_folder(name));
    if (!platform::path_identity(platform::folder_of(name), &id)) return p;
    p.known = true;
  }
  p.device = id.device;
  p.inode = id.inode;
  return p;
}

bool same_file(const FilePlace& a, const FilePlace& b) {
  return a.known && b.known && a.exists == b.exists && a.device == b.device &&
         a.inode == b.inode && a.name == b.name;
}

std::string InUnit::job_context() const {
  if (job_ <= 0) return {};
  return " of job " + std::to_string(job_) + ", which starts at card " + std::to_string(job_card_);
}

}  // namespace flowsynth
