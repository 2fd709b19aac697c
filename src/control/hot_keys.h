#pragma once
// The entry line's field editors with their hot keys carried out: a key that reaches beyond
// its field ends the editor, is carried out here, and the editor goes on or the line's cycle
// gets the code the key sets.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/edit_exit.h"
#include "core/counted_string.h"
#include "core/voice_keyer.h"
#include "platform/terminal/terminal.h"
#include "screens/field_editors.h"

namespace kal {
struct App;
}

namespace kal::control {

using console::EditExit;

EditExit EditCallField(App& app, core::CountedString<14>& call);
EditExit EditReportField(App& app, int column, core::CountedString<3>& report);
EditExit EditNumberField(App& app, core::CountedString<4>& numberReceived);
EditExit EditDistrictField(App& app, core::CountedString<2>& district);

// The field an editor left with a hot key.
struct OpenField {
  screens::FieldKind kind;
  int column;
  std::string text;
};

// Who takes a key: the field editor itself, the voice keyer (which sees every key before the
// editor), or control, the editor ending with the key as a hot key.
enum class KeyTaker { Editor, Keyer, HotKey };

// A hot key's action; kExitNone (and kExitKeepEditing in the call field) lets the field go on.
using HotKeyAction = EditExit (*)(App& app, const OpenField& field);

// The fields where a key acts, a bit for each FieldKind.
constexpr uint8_t FieldBit(screens::FieldKind kind) {
  return static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
}
inline constexpr uint8_t kCallOnly = FieldBit(screens::FieldKind::Call);
inline constexpr uint8_t kDistrictOnly = FieldBit(screens::FieldKind::District);
inline constexpr uint8_t kEveryField = 0x0F;

// One key of the entry line.
struct KeyEntry {
  platform::KeyCode key;
  std::string_view name;  // as the help texts name it; empty for a key no operator types
  uint8_t fields;
  KeyTaker taker;
  HotKeyAction action;    // the hot keys only
  std::string_view help;  // what the man page says it does
  bool onHelpPage;        // the help page names it too
  // The field editor's action, run where the key acts (Esc: after the keyer stopped nothing).
  screens::EditingAction edit = nullptr;
  // The voice keyer's rule, run before the editor sees the key (in any field), and the
  // message of a message key.
  core::KeyerRule keyer = nullptr;
  int message = 0;
};

// Every key of the entry line, once.
std::span<const KeyEntry> KeyTable();
// The table's hot key for an extended key (its scan code) in a field of this kind, or null.
const KeyEntry* FindHotKey(screens::FieldKind kind, uint8_t code);
// Whether the extended key ends a field of this kind as a hot key (for the field editors).
bool LeavesField(screens::FieldKind kind, uint8_t code);
// The table's editing action of a key in a field of this kind, or null.
screens::EditingAction EditingActionOf(screens::FieldKind kind, platform::KeyCode key);
// The voice keyer's step for a key pressed in a field: the table's rule for it, or the rule of
// every other key (typedCall: a character that goes into the call field).
core::KeyerStep KeyerStepOf(core::VoiceKeyer& keyer, platform::KeyCode key, bool typedCall);
// The voice keyer message a key plays (1-12), 0 for a key that plays none.
int MessageOfKey(platform::KeyCode key);
// The editors' state, asking the table which keys leave a field and what the editing keys do.
screens::EditorState NewEditorState();

// Carries out the key; kExitNone (and kExitKeepEditing in the call field) means the field goes
// on being edited, any other code ends it.
EditExit CarryOutHotKey(App& app, const OpenField& field, platform::KeyCode key);
// Alt-F8: the new line is wiped, a saved contact marked invalid and the log re-scored.
void WipeOrMarkInvalid(App& app, int slot);
// The editors' view of the run.
screens::EntryLine EntryLineOf(App& app);

}  // namespace kal::control
