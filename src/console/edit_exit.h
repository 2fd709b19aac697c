#pragma once
// How an input line or a field editor was left.
#include <cstdint>

namespace kal::console {

enum EditExit : uint8_t {
  kExitAccept = 0,
  kExitBack = 1,
  kExitJump = 2,
  kExitReenter = 3,
  kExitKeepEditing = 4,
  kExitCancel = 5,
  kExitCheckAgain = 6,
  kExitLeave = 7,  // Ctrl-C or Ctrl-D in a form that can be left
  kExitPageMoved = 8,
  kExitWiped = 9,
  kExitHotKey = 10,  // a key that reaches beyond the field, for the caller to carry out
  kExitEscape = 11,  // Esc in an entry-line field that had nothing of its own to clear
  kExitQuit = 254,
  kExitNone = 255
};

}  // namespace kal::console
