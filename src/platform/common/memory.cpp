/*
 * Gives a constant figure; no memory is queried.
 */
#include "platform/common/memory.h"

namespace kal::platform {

uint32_t LargestFreeBlock() {
  return 400000;
}

}  // namespace kal::platform
