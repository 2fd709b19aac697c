#pragma once
// The start-up question about own files that have other names too (hard links, as a backup
// made with cp -al or rsync --link-dest leaves them).
#include <string>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// One file and how many names it has.
struct SharedFile {
  std::string name;
  unsigned long long names = 2;
};

// Says on the cleared screen which files are shared and what a save would do to them, then
// waits for Enter or Y (true: go on with private copies) or Esc, N, Ctrl-C or Ctrl-D (false:
// stop); other keys are passed over.
bool AskPrivateCopies(console::Console& c, const std::vector<SharedFile>& files);

}  // namespace kal::screens
