#include "correl/linsol.h"

#include <cmath>

namespace flowsynth {

void LINSOL(Job& J) {
  auto& A = J.AWORK;
  const auto& C = J.CMAT;
  auto& B = J.SOLV.BCOEF;
  const int n = J.SOLV.NIND;
  const int p = n + 1;  // the target column

  for (int i = 1; i <= n; ++i) {
    B[i - 1] = 0.0;
    for (int j = 1; j <= p; ++j) A(i, j) = C(i, j);
  }
  if (n <= 1) {
    B[0] = A(1, 2) / A(1, 1);
    J.SOLV.DTRMC = B[0] * B[0];
    return;
  }
  // The first pivot is not tested: callers put 1.0 there.
  for (int j = 2; j <= p; ++j) A(1, j) = A(1, j) / A(1, 1);

  // Crout reduction, relying on the symmetry of the predictor block; k runs downward.
  for (int l = 2; l <= n; ++l) {
    for (int i = l; i <= n; ++i) {
      for (int k = l - 1; k >= 1; --k) A(i, l) = A(i, l) - A(i, k) * A(k, l);
      if (i != l) A(l, i) = A(i, l) / A(l, l);
    }
    for (int k = l - 1; k >= 1; --k) A(l, p) = A(l, p) - A(k, p) * A(l, k);
    const float pivot = static_cast<float>(std::fabs(A(l, l)));
    if (pivot <= 1.0e-6f) {
      J.SOLV.DTRMC = 1.5;  // linearly dependent predictors: coefficients stay 0.0
      return;
    }
    A(l, p) = A(l, p) / A(l, l);
  }

  // Back substitution, m ascending.
  B[n - 1] = A(n, p);
  for (int i = n - 1; i >= 1; --i) {
    B[i - 1] = A(i, p);
    for (int m = i + 1; m <= n; ++m) B[i - 1] = B[i - 1] - B[m - 1] * A(i, m);
  }

  // The explained variance with the caller's own target column, in single precision.
  J.SOLV.DTRMC = 0.0;
  for (int i = 1; i <= n; ++i) J.SOLV.DTRMC = B[i - 1] * C(i, p) + J.SOLV.DTRMC;
}

}  // namespace flowsynth
