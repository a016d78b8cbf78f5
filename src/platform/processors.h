// The processors the operating system lets the program run on.
#pragma once

namespace flowsynth::platform {

// How many processors the program's affinity mask allows, or 0 when the system does not say
// (the caller then takes the count of the machine's processors).
int affinity_processors();

}  // namespace flowsynth::platform
