#pragma once
// What the PRINTLOG dialog asks for the printed log: the station description, the power and
// the page length.
#include <cstdint>

#include "core/counted_string.h"

namespace kal::core {

struct PrintSettings {
  CountedString<35> rigTxRx;
  CountedString<35> rigAntenna;
  CountedString<6> maxPower;
  uint8_t linesPerPage = 0;
};

}  // namespace kal::core
