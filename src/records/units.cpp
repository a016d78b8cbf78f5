#include "records/units.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    block_ = std::make_unique_for_overwrite<char[]>(kBlock);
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

InUnit::InUnit(int number, std::string name, std::string content)
    : number_(number), name_(std::move(name)), content_(std::move(content)) {}

InUnit InUnit::open(int number, const std::string& path) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    throw FatalError{unit_label(number, path) + ": cannot open the file: " + std::strerror(err),
                     kExitFile};
  }
  std::string content;
  char buf[65536];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    content.append(buf, n);
    if (n < sizeof buf) break;
  }
  int err = errno;
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad)
    throw FatalError{unit_label(number, path) + ": cannot read the file: " + std::strerror(err),
                     kExitFile};
  return InUnit(number, path, std::move(content));
}

bool InUnit::next(std::string_view* line) {
  if (pos_ >= content_.size()) return false;
  std::size_t end = content_.find('\n', pos_);
  std::size_t stop = end == std::string::npos ? content_.size() : end;
  std::size_t len = stop - pos_;
  if (len > 0 && content_[pos_ + len - 1] == '\r') --len;
  *line = std::string_view(content_.data() + pos_, len);
  pos_ = end == std::string::npos ? content_.size() : end + 1;
  ++line_no_;
  last_ = *line;
  return true;
}

std::string InUnit::job_context() const {
  if (job_ <= 0) return {};
  return " of job " + std::to_string(job_) + ", which starts at card " + std::to_string(job_card_);
}

}  // namespace flowsynth
