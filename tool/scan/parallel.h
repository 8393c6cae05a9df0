#pragma once

#include <cstddef>
#include <functional>

namespace tool {

// Calls `body(i)` for every i in [0, count) on up to `threads` threads (0: one per core),
// each thread taking the next index as it becomes free. Returns when all calls have
// returned; the first exception a call throws is rethrown here after the others finish.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body,
                  unsigned threads = 0);

}  // namespace tool
