#include "driver/messages.h"

#include "records/errors.h"
#include "records/record.h"

namespace flowsynth {
namespace {
const Layout kDimension(
    "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,5X,'NSTA',I3,5X,'NCOMB',I3,5X,'IPASS',I3)");
const Layout kOutOfOrder("(/,' DATA OUT OF ORDER')");
const Layout kYear("(/,' UNACCEPTABLE YEAR',I5)");
const Layout kInconsistent("(' CORRELATION MATRIX INCONSISTENT')");
}  // namespace

void dimension_exceeded(Job& J, Units& io) {
  write(*io.report, kDimension, J.NYRS, J.NSTA, J.NCOMB, J.IPASS);
  throw JobEnd{};
}

void data_out_of_order(Job&, Units& io) {
  write(*io.report, kOutOfOrder);
  throw JobEnd{};
}

void unacceptable_year(Job&, Units& io, int year) {
  write(*io.report, kYear, year);
  throw JobEnd{};
}

void correlation_matrix_inconsistent(Job&, Units& io) {
  write(*io.report, kInconsistent);
  throw JobEnd{};
}

}  // namespace flowsynth
