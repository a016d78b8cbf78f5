// The Windows side of platform/files.h. A file's identity is the volume's serial number and the
// file's index on it, as GetFileInformationByHandle gives them (the C library's stat gives no
// inode there). Names are in the system's code page, as fopen reads them; either slash
// separates folders.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"

namespace flowsynth::platform {

namespace {

bool handle_identity(HANDLE h, FileId* id, DWORD* links = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h, &info) == 0) return false;
  id->device = info.dwVolumeSerialNumber;
  id->inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  if (links != nullptr) *links = info.nNumberOfLinks;
  return true;
}

// The file a path names, opened for nothing but its attributes (a folder too), links followed.
HANDLE open_for_attributes(const std::string& path) {
  return CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The error number nearest a Windows error.
int error_number(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

bool separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool path_identity(const std::string& path, FileId* id) {
  const HANDLE h = open_for_attributes(path);
  const bool known = handle_identity(h, id);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return known;
}

bool stream_identity(std::FILE* f, FileId* id) {
  if (f == nullptr) return false;
  return handle_identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), id);
}

bool stream_is_regular(std::FILE* f) {
  if (f == nullptr) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

std::FILE* duplicate_for_reading(std::FILE* f, int* error) {
  errno = 0;
  const int fd = f == nullptr ? -1 : ::_dup(_fileno(f));
  // Bytes as they come: the reader takes a CR LF line end itself, as on every platform.
  if (fd >= 0) ::_setmode(fd, _O_BINARY);
  std::FILE* own = fd < 0 ? nullptr : ::_fdopen(fd, "rb");
  if (own == nullptr) {
    *error = errno != 0 ? errno : EBADF;
    if (fd >= 0) ::_close(fd);
  }
  return own;
}

// A Windows process has no limit on the size of its files.
void file_size_limit_as_error() {}

FileStatus file_status(const std::string& path) {
  FileStatus s;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const int err = error_number(GetLastError());
    // A device (NUL, CON) has no attributes but opens.
    const HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      s.kind = FileKind::other;
      s.mode = 0666;
      s.links = 1;
    } else if (err != ENOENT) {
      s.error = err;
    }
    return s;
  }
  s.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory : FileKind::regular;
  // Windows has a read-only attribute in place of permission bits.
  s.mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  s.links = 1;
  const HANDLE h = open_for_attributes(path);
  if (h != INVALID_HANDLE_VALUE) {
    FileId id;
    DWORD links = 1;
    if (handle_identity(h, &id, &links)) s.links = links;
    if (s.kind == FileKind::regular && GetFileType(h) != FILE_TYPE_DISK) s.kind = FileKind::other;
    CloseHandle(h);
  }
  return s;
}

bool is_symbolic_link(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int read_link(const std::string& path, std::string* target) {
  // The final path of the file the link leads to, in full: "\\?\C:\data\page.html".
  const HANDLE h = open_for_attributes(path);
  if (h == INVALID_HANDLE_VALUE) return error_number(GetLastError());
  std::vector<char> buf(MAX_PATH + 1);
  DWORD n = GetFinalPathNameByHandleA(h, buf.data(), static_cast<DWORD>(buf.size()), 0);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleA(h, buf.data(), static_cast<DWORD>(buf.size()), 0);
  }
  const DWORD e = GetLastError();
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return error_number(e);
  std::string final_path(buf.data(), n);
  if (final_path.rfind("\\\\?\\", 0) == 0) final_path.erase(0, 4);
  *target = final_path;
  return 0;
}

bool may_write(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return false;
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// Windows has no names of open descriptors (CON and NUL are devices, written in place).
int descriptor_named(const std::string& /*path*/) { return -1; }

unsigned creation_mode() { return 0666u; }

std::string folder_of(const std::string& path) {
  const std::size_t end = path.find_last_of("/\\");
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (end == std::string::npos) return drive ? path.substr(0, 2) : ".";
  // The root of a drive, or of the current drive, keeps its separator.
  if (end == 0 || (drive && end == 2)) return path.substr(0, end + 1);
  return path.substr(0, end);
}

std::string join_path(const std::string& folder, const std::string& name) {
  const bool absolute =
      (!name.empty() && separator(name[0])) || (name.size() >= 2 && name[1] == ':');
  if (absolute) return name;
  if (folder.empty() || folder == ".") return name;
  const char last = folder.back();
  if (separator(last) || (folder.size() == 2 && last == ':')) return folder + name;
  return folder + "\\" + name;
}

namespace {

int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t chunk = std::min<std::size_t>(text.size() - done, 1u << 30);
    const int n = ::_write(fd, text.data() + done, static_cast<unsigned>(chunk));
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

WriteFailure write_in_place(const std::string& path, std::string_view text) {
  const int fd = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
  if (fd < 0) return {"create", errno};
  if (const int err = write_all(fd, text); err != 0) {
    ::_close(fd);
    return {"write", err};
  }
  if (::_close(fd) != 0) return {"close", errno};
  return {};
}

WriteFailure write_descriptor(int descriptor, std::string_view text) {
  // Byte for byte, as a file is written: no CR before each line end.
  _setmode(descriptor, _O_BINARY);
  if (const int err = write_all(descriptor, text); err != 0) return {"write", err};
  return {};
}

WriteFailure replace_file(const std::string& path, std::string_view text, unsigned mode,
                          bool /*set_owner*/, std::uint64_t /*owner*/, std::uint64_t /*group*/) {
  // A new file beside the old one, named for it and for this process and a count, created
  // only when no file has that name.
  const std::string base = join_path(
      folder_of(path), "." + name_in_folder(path) + "." + std::to_string(GetCurrentProcessId()));
  std::string temp;
  int fd = -1;
  for (int k = 0; k < 100 && fd < 0; ++k) {
    temp = base + "." + std::to_string(k);
    fd = ::_open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) return {"create", errno};
  }
  if (fd < 0) return {"create", EEXIST};
  const auto failed = [&](const char* step, int err) {
    ::_unlink(temp.c_str());
    return WriteFailure{step, err};
  };
  if (const int err = write_all(fd, text); err != 0) {
    ::_close(fd);
    return failed("write", err);
  }
  if (::_close(fd) != 0) return failed("close", errno);
  if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
      0)
    return failed("rename", error_number(GetLastError()));
  // A file that was read-only stays so (after the move, which a read-only file would refuse).
  if ((mode & 0200) == 0 && ::_chmod(path.c_str(), _S_IREAD) != 0) return {"mode", errno};
  return {};
}

}  // namespace flowsynth::platform
