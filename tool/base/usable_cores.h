#pragma once

namespace tool {

// How many processors this process may run on: fewer than the machine has when a container,
// a CI runner or taskset pins it to some. At least one. Threads beyond these only take turns.
unsigned usable_cores();

}  // namespace tool
