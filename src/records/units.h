// The file units of a run: the input deck (unit 1), the report (unit 3), the card-image output
// (unit 13), the console, and the two scratch files (units 12 and 14).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace flowsynth {

// What a unit wrote as asterisks while it was watched: how many fields, and at which places of
// their writes (bit k for value k of a write, from 0; places from 64 on are counted only).
struct AsteriskCount {
  long long fields = 0;
  std::uint64_t places = 0;
};

// A sequential text output unit. Records are gathered in one block (kBlock), allocated at the
// first record and reused, and written out a block at a time; a failure to write ends the run
// with a FatalError naming the unit and the file.
//
// A record is either appended whole (`record`) or written in place: `begin_record` gives room
// for up to kRecordMax characters at the end of the block, and `end_record` keeps the first n of
// them. One record at a time is open on a unit; the record writer opens and closes it.
class OutUnit {
 public:
  static constexpr std::size_t kRecordMax = 512;  // the longest record a layout can write

  OutUnit(int number, std::string name) : number_(number), name_(std::move(name)) {}
  virtual ~OutUnit() = default;
  OutUnit(const OutUnit&) = delete;
  OutUnit& operator=(const OutUnit&) = delete;

  // Appends one record; `end_line` false leaves it open (a console prompt).
  void record(const char* text, std::size_t n, bool end_line);

  // Room for one record of up to kRecordMax characters and its line end.
  char* begin_record() {
    if (open_) [[unlikely]] nested_record();
    if (block_ == nullptr || used_ + kRecordMax + 1 > kBlock) [[unlikely]] make_room();
    open_ = true;
    return block_.get() + used_;
  }
  // Keeps the first n characters of the open record; `end_line` false leaves the line open and
  // writes the block out (a prompt must be seen before the answer is typed).
  void end_record(std::size_t n, bool end_line) {
    open_ = false;
    used_ += n;
    if (end_line) {
      block_[used_++] = '\n';
    } else {
      drain();
    }
  }
  // Appends records written beforehand: `text` is whole lines, each of at most kRecordMax
  // characters and its line end. The block is written out where the records one by one would
  // have written it, so that a failing disk leaves the same lines behind.
  void records(std::string_view text);

  // Drops the open record (a write abandoned half-way by an error).
  void abandon_record() { open_ = false; }

  // Writes out everything buffered; throws FatalError when the platform refuses it.
  void flush() { drain(); sync(); }

  int number() const { return number_; }
  const std::string& name() const { return name_; }

  // The count that fields written as asterisks go to (the record writer tells the unit), or none.
  void set_watch(AsteriskCount* w) { watch_ = w; }
  AsteriskCount* watch() const { return watch_; }
  void asterisks_at(int place) {
    if (watch_ == nullptr) return;
    watch_->fields += 1;
    if (place < 64) watch_->places |= std::uint64_t{1} << place;
  }

 protected:
  virtual void emit(const char* p, std::size_t n) = 0;  // write buffered bytes
  virtual void sync() {}
  // Records are written out in blocks of a quarter of a megabyte: few enough writes for the
  // system, and a block small enough that a long report reuses it instead of touching more
  // fresh memory, which costs more than writing the same bytes.
  static constexpr std::size_t kBlock = 1 << 18;

 private:
  void make_room();
  [[noreturn]] void nested_record();
  // The block is emptied before it is handed to emit, so that an error thrown there leaves
  // nothing to be written a second time.
  void drain() {
    if (used_ > 0) {
      const std::size_t n = used_;
      used_ = 0;
      emit(block_.get(), n);
    }
  }
  int number_;
  std::string name_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  bool open_ = false;
  AsteriskCount* watch_ = nullptr;
};

// An output unit that collects its records in memory (tests, the fuzzing harness, the records
// of a period listed ahead).
class MemoryOut : public OutUnit {
 public:
  MemoryOut(int number, std::string name) : OutUnit(number, std::move(name)) {}
  const std::string& text() { flush(); return text_; }
  // The records written since the last take, into `into`; the unit keeps the room `into` had,
  // for the records that follow.
  void take(std::string& into) {
    flush();
    into.swap(text_);
    text_.clear();
  }

 protected:
  void emit(const char* p, std::size_t n) override { text_.append(p, n); }

 private:
  std::string text_;
};

// An output unit on a standard C stream (a file the unit created, or standard output).
class StreamOut : public OutUnit {
 public:
  // Takes ownership of `f` when `owned`.
  StreamOut(int number, std::string name, std::FILE* f, bool owned)
      : OutUnit(number, std::move(name)), f_(f), owned_(owned) {}
  ~StreamOut() override;
  // Creates or overwrites the named file; throws FatalError when it cannot.
  static StreamOut* create(int number, const std::string& path);
  // Flushes and closes the file; throws FatalError when the data cannot be written.
  void close();

 protected:
  void emit(const char* p, std::size_t n) override;
  void sync() override;

 private:
  [[noreturn]] void fail(const char* what, int err);
  std::FILE* f_;
  bool owned_;
  bool failed_ = false;
};

// A sequential text input unit: the lines of a file or of a text held in memory, read one at a
// time. Only the line being read is held, never the whole file, so a deck of any size (or an
// endless one, such as /dev/zero) takes the same memory. A line is cut at `columns` as it is
// read: a card has 80 columns, and the characters after them are dropped unread into memory.
class InUnit {
 public:
  static constexpr std::size_t kCardColumns = 80;
  static constexpr std::size_t kLongLine = 4096;  // lines of a table rather than cards

  // The lines of `content` (tests, the fuzzing harness).
  InUnit(int number, std::string name, std::string content,
         std::size_t columns = kCardColumns);
  InUnit(InUnit&&) noexcept;
  InUnit& operator=(InUnit&&) = delete;
  ~InUnit();
  // Opens the named file for reading; throws FatalError when it cannot be opened.
  static InUnit open(int number, const std::string& path, std::size_t columns = kCardColumns);
  // Reads the stream `f` (standard input) from where it stands, through a descriptor of its own,
  // so that `f` stays open; named `name`. Throws FatalError when it cannot be read.
  static InUnit of_stream(int number, const std::string& name, std::FILE* f,
                          std::size_t columns = kCardColumns);

  // The next line without its line end (LF, or CR LF), cut at the unit's columns, or false at
  // the end of the file. The line stays valid until the next call. A failure to read the file
  // throws FatalError.
  bool next(std::string_view* line);
  int number() const { return number_; }
  const std::string& name() const { return name_; }
  int line_number() const { return line_no_; }  // of the line last read; 0 before the first
  std::string_view last_line() const { return line_; }

  // Reads the rest of the unit and counts its lines that are not blank; the unit is at its end
  // afterwards. For the note on the cards that follow the ending job.
  long long count_rest_not_blank();

  // The file the unit reads, for the test that no output unit is that file; false for a text
  // held in memory.
  bool file_identity(std::uint64_t* device, std::uint64_t* inode) const;

  // The job whose cards are being read, for diagnostics: job number and its title card.
  void set_job(int job, int first_card) { job_ = job; job_card_ = first_card; }
  int job_card() const { return job_card_; }  // the title card of that job
  // " of job 2, which starts at card 31", or empty before the first job.
  std::string job_context() const;

 private:
  InUnit(int number, std::string name, std::FILE* f, std::size_t columns);
  // Reads the next block of the file in place of the one used up; false at the end of the file
  // (always for a text in memory). A failure to read throws FatalError.
  bool fill();
  [[noreturn]] void read_failed(int err);

  int number_;
  std::string name_;
  std::FILE* f_ = nullptr;  // the file read, owned; null for a text in memory
  std::string content_;     // the text in memory
  std::size_t pos_ = 0;
  std::size_t columns_;
  std::string line_;        // the line last read
  int line_no_ = 0;
  int job_ = 0, job_card_ = 0;
};

// Where a file name leads, to tell whether two names are one file: the file itself when it
// exists (its device and inode, so that a link or another spelling of the path counts), else
// the folder it would be created in and its name there.
struct FilePlace {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;  // of the file, or of its folder
  std::string name;                     // the last part of the path, when it does not exist
  bool known = false;                   // false when neither the file nor its folder is found
};
FilePlace file_place(const std::string& path);
bool same_file(const FilePlace& a, const FilePlace& b);

// A scratch file of unformatted records, each a sequence of 4-byte integers and reals, kept in
// memory for the run. It behaves as a sequential file: reading or skipping moves forward, writing
// replaces everything from the current position on.
class ScratchFile {
 public:
  using Record = std::vector<std::uint32_t>;
  explicit ScratchFile(int number) : number_(number) {}
  void rewind() { pos_ = 0; }
  void write(Record r) {
    recs_.resize(pos_);
    recs_.push_back(std::move(r));
    ++pos_;
  }
  // The next record, or nullptr at the end of the records written.
  const Record* read() { return pos_ < recs_.size() ? &recs_[pos_++] : nullptr; }
  bool skip() { return read() != nullptr; }
  int number() const { return number_; }
  std::size_t size() const { return recs_.size(); }

 private:
  int number_;
  std::vector<Record> recs_;
  std::size_t pos_ = 0;
};

struct Units {
  InUnit* deck = nullptr;      // unit 1
  OutUnit* report = nullptr;   // unit 3
  OutUnit* cards = nullptr;    // unit 13
  OutUnit* diag = nullptr;     // standard error: one line per abandoned job; may be absent
  ScratchFile B{12};           // flow records
  ScratchFile A{14};           // statistics and coefficients of each pass
};

}  // namespace flowsynth
