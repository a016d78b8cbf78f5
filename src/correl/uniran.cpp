// Not built yet: hands on as the stage table says.
#include "correl/uniran.h"

namespace flowsynth {
float UNIRAN(std::int32_t&, std::int32_t&) { return 0.5f; }
float normal_deviate(Job&) { return 0.0f; }
}  // namespace flowsynth
