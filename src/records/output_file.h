// The files that the companion programs write whole: the validation page and its CSV, the
// statistics table of to-csv --deck, the decks they write. A file a user names is the user's:
//  - a regular file is written beside and renamed over, so that a failure leaves the old file
//    whole, only when that keeps what the user had: a symbolic link is followed and its target
//    replaced (the link kept); the file's permissions, and its owner and group where the
//    program may give them, are kept; a file of several hard links, a file whose owner cannot
//    be kept or whose folder cannot take a new file is written in place;
//  - a new file is written beside its name and renamed to it, with the permissions of a new
//    file (the file-creation mask);
//  - anything else (a device such as /dev/null, a FIFO, standard output by "-" or /dev/stdout)
//    is written in place; a folder is refused;
//  - a write or close that fails is status 3 (kExitFile) with one line saying why, /dev/full
//    included.
//
//   const OutputResult r = write_output_file("basin.html", page);
//   if (r.status != 0) std::fprintf(stderr, "%s\n", r.why.c_str());
#pragma once

#include <string>
#include <string_view>

#include "records/units.h"

namespace flowsynth {

struct OutputResult {
  int status = 0;   // 0 written; kExitFile when not
  std::string why;  // "basin.html: cannot be written: No space left on device"
};

// Writes `text` whole to the file `path` names, "-" for standard output.
OutputResult write_output_file(const std::string& path, std::string_view text);

// Whether writing `path` would write over the regular file that standard output goes to: a
// name of that file other than "-" or /dev/stdout (which are written after what standard output
// holds). A program that writes standard output too refuses such a name.
bool overwrites_standard_output(const std::string& path);

// Where an output file name leads, for the test that it is not an input (file_place); "-" is
// standard output.
FilePlace output_place(const std::string& path);

}  // namespace flowsynth
