#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "harness/run_cases.h"

namespace harness {

// A report in one of the formats: told of the run's start and end around what the run
// loop observes. Every write can throw FatalError (see DescriptorWriter).
class RunReport : public RunObserver {
 public:
  virtual ~RunReport() = default;

  // Before any case starts; `shuffle_seed` is set when the run is shuffled.
  virtual void run_started(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) = 0;

  // After the last case has ended; true when no case failed.
  virtual bool run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) = 0;
};

}  // namespace harness
