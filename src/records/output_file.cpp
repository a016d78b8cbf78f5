#include "records/output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "records/errors.h"

namespace flowsynth {
namespace {

// Links are followed this far; a longer chain is a loop, which the system reports in place.
constexpr int kMostLinks = 40;

OutputResult failed(const std::string& path, const platform::WriteFailure& f) {
  return {kExitFile, path + ": cannot be written: " + std::strerror(f.error)};
}

// Where writing `path` goes: the descriptor of the process it names ("-" standard output,
// /dev/stdout or a link to one), which is written as it is open so that what the program wrote
// there before, or the shell's redirection, stays; else -1 and, in `target`, the end of its
// chain of symbolic links, the file that is written.
int resolve(const std::string& path, std::string* target) {
  if (path == "-") return 1;
  *target = path;
  for (int k = 0; k < kMostLinks; ++k) {
    if (const int fd = platform::descriptor_named(*target); fd >= 0) return fd;
    if (!platform::is_symbolic_link(*target)) break;
    std::string link;
    if (platform::read_link(*target, &link) != 0) break;
    *target = platform::join_path(platform::folder_of(*target), link);
  }
  return -1;
}

// Whether a file could not be made beside the name because its folder takes no new file (no
// permission, a read-only file system, no room in the name for the longer name of the file
// beside): the name is written in place then. Not for a full disk or a full table of files, which
// would fail the same way half-way through the old file.
bool folder_takes_no_new_file(const platform::WriteFailure& f) {
  return std::strcmp(f.step, "create") == 0 &&
         (f.error == EACCES || f.error == EPERM || f.error == EROFS || f.error == ENAMETOOLONG);
}

}  // namespace

OutputResult write_output_file(const std::string& path, std::string_view text) {
  std::string target;
  if (const int fd = resolve(path, &target); fd >= 0) {
    const platform::WriteFailure f = platform::write_descriptor(fd, text);
    return f ? failed(path == "-" ? "standard output" : path, f) : OutputResult{};
  }
  const platform::FileStatus st = platform::file_status(target);
  if (st.error == 0 && st.kind == platform::FileKind::missing) {
    const platform::WriteFailure f =
        platform::replace_file(target, text, platform::creation_mode(), false, 0, 0);
    if (!f) return {};
    // A name with no room for the longer name of the file beside it is created as it is; a
    // folder that takes no new file refuses that too, with the same reason.
    if (!folder_takes_no_new_file(f)) return failed(path, f);
  }
  if (st.kind == platform::FileKind::regular && st.links == 1 && !st.own_attributes &&
      platform::may_write(target)) {
    const platform::WriteFailure f =
        platform::replace_file(target, text, st.mode, true, st.owner, st.group);
    if (!f) return {};
    // The file is written in place when its folder takes no new file or its owner and group
    // cannot be given to one.
    if (!folder_takes_no_new_file(f) && std::strcmp(f.step, "owner") != 0)
      return failed(path, f);
  }
  // A device, a FIFO, a file of several names or with attributes of its own (an access control
  // list), a file the program may not write (which the system refuses here, as it refuses a
  // folder), or a file that could not be written beside.
  const platform::WriteFailure f = platform::write_in_place(target, text);
  return f ? failed(path, f) : OutputResult{};
}

FilePlace output_place(const std::string& path) {
  if (path != "-") return file_place(path);
  FilePlace p;
  platform::FileId id;
  if (platform::stream_identity(stdout, &id)) {
    p.exists = p.known = true;
    p.device = id.device;
    p.inode = id.inode;
  }
  return p;
}

}  // namespace flowsynth

namespace flowsynth {

bool overwrites_standard_output(const std::string& path) {
  std::string target;
  if (resolve(path, &target) >= 0) return false;
  return platform::file_status(target).kind == platform::FileKind::regular &&
         same_file(file_place(target), output_place("-"));
}

}  // namespace flowsynth
