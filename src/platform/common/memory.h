#pragma once
#include <cstdint>

namespace kal::platform {

// The "largest free block" figure the tables are sized from; on Linux it is fixed, large
// enough for the caps (1000 log slots and 5000 database slots).
uint32_t LargestFreeBlock();

}  // namespace kal::platform
