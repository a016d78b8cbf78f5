// How the file system names a file in its folder: the name a path ends with, and the form in
// which two names are the same file (Windows takes either slash and ignores the case of letters
// and trailing dots and blanks; POSIX compares the bytes).
#pragma once

#include <string>

namespace flowsynth::platform {

// The name of the file in its folder: what follows the last separator of the path (and on
// Windows a drive's colon).
//   "data/basin.rpt" -> "basin.rpt"    Windows: "C:basin.rpt", "C:\data\basin.rpt" -> "basin.rpt"
std::string name_in_folder(const std::string& path);

// The form of a name in which two names of one folder are equal when they name the same file:
// the name itself on POSIX; on Windows upper-cased, without trailing dots and blanks
// ("Basin.Rpt." and "BASIN.RPT" are one file).
std::string name_key(const std::string& name);

// Standard output written byte for byte: Windows would otherwise turn each line end into CR LF,
// and a report or card file sent there would differ from one written to a file.
void binary_standard_output();

}  // namespace flowsynth::platform
