// The POSIX side of platform/files.h.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace flowsynth::platform {

// The pair is needed because an inode number is unique only within its device. stat follows
// symbolic links, so a link and its target give the same identity. On failure *id is left as it
// was.
bool path_identity(const std::string& path, FileId* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  id->device = static_cast<std::uint64_t>(st.st_dev);
  id->inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool stream_identity(std::FILE* f, FileId* id) {
  struct stat st {};
  if (f == nullptr || ::fstat(fileno(f), &st) != 0) return false;
  id->device = static_cast<std::uint64_t>(st.st_dev);
  id->inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// The new stream has its own buffer and descriptor, so closing it leaves f open, but the two share
// one file position. The caller closes the result.
std::FILE* duplicate_for_reading(std::FILE* f, int* error) {
  // A null f makes no system call and so sets no errno; clearing it first lets that case be told
  // apart and reported as EBADF.
  errno = 0;
  const int fd = f == nullptr ? -1 : ::dup(fileno(f));
  std::FILE* own = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (own == nullptr) {
    *error = errno != 0 ? errno : EBADF;
    if (fd >= 0) ::close(fd);
  }
  return own;
}

bool stream_is_regular(std::FILE* f) {
  struct stat st {};
  return f != nullptr && ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Whether the file has extended attributes other than its SELinux label, which every file of
// such a system has and a new file takes from its folder.
bool has_own_attributes(const std::string& path) {
#if defined(__linux__)
  char names[4096];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  if (n < 0) return errno == ERANGE;  // more names than the room holds
  // The names lie one after another, each ended by a zero byte, so a step is the length of the
  // name plus 1.
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
    if (std::strcmp(names + at, "security.selinux") != 0) return true;
#else
  (void)path;
#endif
  return false;
}

}  // namespace

// The default action of this signal ends the process. Once it is ignored, the write fails with
// EFBIG instead, which write_all hands back like other errors.
void file_size_limit_as_error() { std::signal(SIGXFSZ, SIG_IGN); }

FileStatus file_status(const std::string& path) {
  FileStatus s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A path that does not exist is an ordinary answer: the status goes back as constructed, with
    // no error number set.
    if (errno != ENOENT) s.error = errno;
    return s;
  }
  s.kind = S_ISREG(st.st_mode)   ? FileKind::regular
           : S_ISDIR(st.st_mode) ? FileKind::directory
                                 : FileKind::other;
  // Drops the file type and keeps the permissions with the set-id and sticky bits: 0100644 becomes
  // 0644.
  s.mode = static_cast<unsigned>(st.st_mode & 07777);
  s.owner = static_cast<std::uint64_t>(st.st_uid);
  s.group = static_cast<std::uint64_t>(st.st_gid);
  s.links = static_cast<std::uint64_t>(st.st_nlink);
  if (s.kind == FileKind::regular) s.own_attributes = has_own_attributes(path);
  return s;
}

bool is_symbolic_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int read_link(const std::string& path, std::string* target) {
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return errno;
    // readlink cuts a long target without notice and adds no terminator, so a full buffer may hold
    // only part of it. A target of exactly 256 bytes is therefore read again with room for 512.
    if (static_cast<std::size_t>(n) < buf.size()) {
      target->assign(buf.data(), static_cast<std::size_t>(n));
      return 0;
    }
    buf.resize(buf.size() * 2);
  }
}

bool may_write(const std::string& path) {
  // Asks for the effective user and group, which open goes by; the plain check would use the real
  // ones.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int descriptor_named(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string f(folder);
    if (path.size() <= f.size() || path.compare(0, f.size(), f) != 0) continue;
    int n = 0;
    for (std::size_t i = f.size(); i < path.size(); ++i) {
      // The limit is tested before each further digit, so n never passes 1000009 and cannot
      // overflow.
      if (path[i] < '0' || path[i] > '9' || n > 100000) return -1;
      n = n * 10 + (path[i] - '0');
    }
    return n;
  }
  return -1;
}

unsigned creation_mode() {
  // The mask can only be read by setting it: that is done once, by the first caller, while any
  // other thread that asks waits for the answer (the page and its CSV are written side by side),
  // so that no thread ever sees the mask 0 that is set for a moment.
  static const unsigned mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A mask of 022 gives 0644.
    return 0666u & ~static_cast<unsigned>(mask);
  }();
  return mode;
}

std::string folder_of(const std::string& path) {
  // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

// Writes all of `text` to the descriptor; the error number, 0 when written.
int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal that arrives before anything is written is no failure. A short write moves done
    // forward and the rest is tried again; a write of 0 bytes is reported as EIO, since repeating
    // it could loop for ever.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

// Keeps the existing file, with its links, owner and mode, but empties it first: after a failure
// the old contents are gone and the new may be partial. replace_file avoids that.
WriteFailure write_in_place(const std::string& path, std::string_view text) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {"create", errno};
  if (const int err = write_all(fd, text); err != 0) {
    ::close(fd);
    return {"write", err};
  }
  // Some file systems report a failed write only on closing, so the result counts.
  if (::close(fd) != 0 && errno != EINTR) return {"close", errno};
  return {};
}

WriteFailure write_descriptor(int descriptor, std::string_view text) {
  if (const int err = write_all(descriptor, text); err != 0) return {"write", err};
  return {};
}

WriteFailure replace_file(const std::string& path, std::string_view text, unsigned mode,
                          bool set_owner, std::uint64_t owner, std::uint64_t group) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The temporary file lies in the target's own folder because rename cannot move a file between
  // file systems.
  const std::string tmpl = join_path(folder_of(path), "." + name + ".XXXXXX");
  std::vector<char> temp(tmpl.begin(), tmpl.end());
  temp.push_back('\0');
  // Puts the name it chose into temp, which the clean-up and the rename use.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return {"create", errno};
  const auto failed = [&](const char* step, int err) {
    ::unlink(temp.data());
    return WriteFailure{step, err};
  };
  if (const int err = write_all(fd, text); err != 0) {
    ::close(fd);
    return failed("write", err);
  }
  if (set_owner && ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) {
    // Saved at once, since close and unlink may change errno.
    const int err = errno;
    ::close(fd);
    return failed("owner", err);
  }
  // After the owner, which clears the set-id bits.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    const int err = errno;
    ::close(fd);
    return failed("mode", err);
  }
  if (::close(fd) != 0 && errno != EINTR) return failed("close", errno);
  // The new file takes the name in one step: whoever opens the path finds either the old contents
  // or all of the new.
  if (::rename(temp.data(), path.c_str()) != 0) return failed("rename", errno);
  return {};
}

}  // namespace flowsynth::platform
