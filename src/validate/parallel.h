// Working side by side: the one place where flowsynth-validate starts threads (to measure the
// traces, to make the page and the CSV at once, and the parts of each). Each index is worked on by exactly one
// thread and writes only what belongs to it, so the results are those of a single thread, byte
// for byte.
#pragma once

#include <functional>

namespace flowsynth::validate {

// The threads worth starting: the processors this process may run on (its affinity), at most
// 16.
int usable_threads();

// Calls work(0) .. work(n - 1), each once, on up to `threads` threads (the calling thread one
// of them), and returns when every call has returned. `work` must be safe to call from several
// threads at once for different indices.
void for_each_index(int n, int threads, const std::function<void(int)>& work);

}  // namespace flowsynth::validate
