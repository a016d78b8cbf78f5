/*
 * The failure path that the inline index checks of every table share.
 */
#include "job/tables.h"

#include <cstdio>
#include <cstdlib>

namespace flowsynth {

void index_fault(int index, int low, int high) {
  std::fprintf(stderr, "flowsynth: internal error: table index %d outside %d..%d\n", index, low,
               high);
  // Not an exception: no handler can catch it and no destructors run.
  std::abort();
}

}  // namespace flowsynth
