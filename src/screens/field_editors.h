#pragma once
// The four entry-line field editors, the call field's hot keys, and Alt-F8.
#include <cstdint>
#include <functional>
#include <string>

#include "console/edit_exit.h"
#include "core/counted_string.h"
#include "platform/terminal.h"

namespace kal {
struct App;
}

namespace kal::screens {

using console::EditExit;

// Editing state shared by the editors (one field is open at a time).
struct EditorState {
  uint8_t cursorPos = 1;
  bool insertMode = false;
  bool fieldChanged = false;
  bool inputChanged = false;      // set by LineInput when it takes a character
  bool callFieldWaiting = false;  // the call field waits for a key (the radio may end the wait)
  // Sees every key an editor takes, before the editor handles it (the voice keyer's message
  // keys and stop); typedCall: the key is a character that goes into the call field.
  std::function<void(platform::KeyCode key, bool typedCall)> keyHook;
};

EditExit CallFieldEditor(App& app, core::CountedString<14>& call);
EditExit ReportFieldEditor(App& app, int column, core::CountedString<3>& report);
EditExit NumberFieldEditor(App& app, core::CountedString<4>& numberReceived);
EditExit DistrictFieldEditor(App& app, core::CountedString<2>& district);
void WipeOrMarkInvalid(App& app, int slot);
// "KALDERON TEST ver 3.3ß  op." followed by the own call.
std::string SaverBanner(const App& app);
// The cursor shape of the editing mode (insert or overwrite).
void ShowModeCursor(App& app);

}  // namespace kal::screens
