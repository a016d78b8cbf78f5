/*
 * Windows and POSIX each get their own bodies for the same three functions, chosen at compile
 * time; the two name functions work on the text alone, without asking the file system.
 */
#include "platform/paths.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#endif

namespace flowsynth::platform {

#if defined(_WIN32)

std::string name_in_folder(const std::string& path) {
  const std::size_t end = path.find_last_of("/\\");
  if (end != std::string::npos) return path.substr(end + 1);
  // Tested after the separators, since "C:\data\a.rpt" must lose its folder as well as its drive.
  if (path.size() >= 2 && path[1] == ':') return path.substr(2);
  return path;
}

std::string name_key(const std::string& name) {
  // A name of only dots and blanks, such as "..", ends as an empty key.
  std::string key = name;
  while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  // Letters upper-cased as the system's code page has them (the one fopen reads names in).
  if (!key.empty()) CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

void binary_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }

#else

std::string name_in_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path ending in a slash, such as "data/", gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string name_key(const std::string& name) { return name; }

void binary_standard_output() {}

#endif

}  // namespace flowsynth::platform
