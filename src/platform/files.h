// What the programs ask the operating system about files, and the few ways they write one: the
// identity of a file (to tell that an output is an input by another name or a link), the kind
// and permissions of what a path names, the end of a chain of symbolic links, and writing a
// whole text into a file in place or beside it and renamed over it. Everything here is
// declared without the system's own types; a failure is the system's error number (errno's
// values), 0 for none.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace flowsynth::platform {

// One file, whatever the name or the link it is reached by.
struct FileId {
  std::uint64_t device = 0, inode = 0;
};

// The file a path names, symbolic links followed; false when there is none (or it cannot be
// looked at).
bool path_identity(const std::string& path, FileId* id);
// The file an open stream reads or writes; false when the system does not say.
bool stream_identity(std::FILE* f, FileId* id);
// Whether an open stream reads a regular file (not a terminal, a pipe or a device).
bool stream_is_regular(std::FILE* f);
// A stream of its own that reads what the open stream `f` reads (standard input), from where it
// stands, so that closing it leaves `f` open; nullptr with `error` set when the system refuses.
std::FILE* duplicate_for_reading(std::FILE* f, int* error);

enum class FileKind { missing, regular, directory, other };

// What a path names, symbolic links followed: its kind, and for a file that exists its
// permission bits, owner, group and number of hard links. `error` is set when the path cannot
// be looked at for another reason than its absence (a folder on the way that cannot be read).
struct FileStatus {
  FileKind kind = FileKind::missing;
  unsigned mode = 0;  // the permission bits (rwx of owner, group and others, and the set-id bits)
  std::uint64_t owner = 0, group = 0, links = 0;
  // The file carries attributes of its own besides its security label (an access control list,
  // attributes the user set), which a new file made beside it would not have.
  bool own_attributes = false;
  int error = 0;
};
FileStatus file_status(const std::string& path);

// Whether the path itself is a symbolic link.
bool is_symbolic_link(const std::string& path);
// The link's target as written in the link (relative to the link's folder unless absolute);
// returns the error number, 0 when read.
int read_link(const std::string& path, std::string* target);

// Whether the process may write the file the path names (its effective user and groups).
bool may_write(const std::string& path);

// The descriptor a path names when it is one of the process's open descriptors (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1, ...), else -1.
int descriptor_named(const std::string& path);

// Makes a write beyond the process's limit on the size of a file fail with an error (EFBIG), as
// a full disk does, instead of ending the process, so that it is reported as any failed write.
void file_size_limit_as_error();

// The permission bits a new file takes (what the process's file-creation mask, as the first
// call finds it, leaves of read and write for all); safe to call from several threads.
unsigned creation_mode();

// The folder a path is in ("." for a bare name) and the separator that joins a name to it.
std::string folder_of(const std::string& path);
std::string join_path(const std::string& folder, const std::string& name);

// What went wrong in writing a file: the step ("create", "write", "close", "rename", "mode",
// "owner") and the system's error number; `error` 0 when the file was written.
struct WriteFailure {
  const char* step = "";
  int error = 0;
  explicit operator bool() const { return error != 0; }
};

// Writes `text` into the file `path` names, as it is: a regular file truncated first, created
// when missing (with creation_mode()), a device or a FIFO opened for writing and written.
WriteFailure write_in_place(const std::string& path, std::string_view text);
// Writes `text` to the open descriptor `descriptor` (1: standard output).
WriteFailure write_descriptor(int descriptor, std::string_view text);
// Writes `text` into a new file in the folder of `path`, gives it `mode` (and `owner` and
// `group` when `set_owner`), and renames it to `path`: `path` holds either its old contents or
// the whole new text, never a part. The new file is removed when a step fails.
WriteFailure replace_file(const std::string& path, std::string_view text, unsigned mode,
                          bool set_owner, std::uint64_t owner, std::uint64_t group);

}  // namespace flowsynth::platform
