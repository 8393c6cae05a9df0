#include <sched.h>

#include <algorithm>
#include <thread>

#include "tool/base/usable_cores.h"

namespace tool {

unsigned usable_cores() {
  // The machine's count is the fallback where the process's own set cannot be asked for.
  unsigned cores = std::thread::hardware_concurrency();
#ifdef CPU_COUNT
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    cores = static_cast<unsigned>(CPU_COUNT(&allowed));
  }
#endif
  return std::max(1U, cores);
}

}  // namespace tool
