#pragma once
// The four entry-line field editors. An editor takes the keys of its own field; a key that
// reaches beyond it (as EditorState::leavesField tells) ends the editor with kExitHotKey and
// the key in EditorState::hotKey, for control to carry out.
#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/edit_exit.h"
#include "core/contest_log.h"
#include "core/counted_string.h"
#include "platform/terminal.h"
#include "scoring/duplicate_check.h"

namespace kal::screens {

using console::EditExit;

enum class FieldKind { Call, Report, Number, District };

// Editing state shared by the editors (one field is open at a time).
struct EditorState {
  uint8_t cursorPos = 1;
  bool insertMode = false;
  bool fieldChanged = false;
  bool inputChanged = false;      // set by LineInput when it takes a character
  bool lineFieldWaiting = false;  // a field of the entry line waits (the radio may end it)
  platform::KeyCode hotKey = 0;   // the key of the last kExitHotKey
  // Sees every key an editor takes, before the editor handles it (the voice keyer's message
  // keys and stop); typedCall: the key is a character that goes into the call field. True:
  // the key was the hook's alone, and the field does not see it.
  std::function<bool(platform::KeyCode key, bool typedCall)> keyHook;
  // Whether an extended key (its scan code) reaches beyond a field of this kind; control's key
  // table answers.
  bool (*leavesField)(FieldKind kind, uint8_t code) = nullptr;
};

// What an editor works with besides its field's text.
struct EntryLine {
  console::Console& console;
  EditorState& editor;
  const core::ContestLog& log;  // the partial checks list its calls
  int row;                      // the log window row of the current line
  bool radioConnected;          // the call field also takes a frequency's decimal point
  bool partialChecks;           // CHK on: each change of the call or district lists matches
  const scoring::OthersIndex* others = nullptr;  // the other stations' contacts, listed too
};

// Start: the cursor at the field's start and the field shown again; Resume: the editor goes
// on where it stood when it returned a hot key.
enum class EditorEntry { Start, Resume };

EditExit CallFieldEditor(EntryLine& line, core::CountedString<14>& call,
                         EditorEntry entry = EditorEntry::Start);
EditExit ReportFieldEditor(EntryLine& line, int column, core::CountedString<3>& report,
                           EditorEntry entry = EditorEntry::Start);
EditExit NumberFieldEditor(EntryLine& line, core::CountedString<4>& numberReceived,
                           EditorEntry entry = EditorEntry::Start);
EditExit DistrictFieldEditor(EntryLine& line, core::CountedString<2>& district,
                             EditorEntry entry = EditorEntry::Start);
// After a dialog or a check drew elsewhere: the log window again, the cursor in the field.
void ReturnToField(console::Console& c, const EditorState& editor, int column, int row);
// Alt-F8's drawing: the new line's wiped fields, or a saved contact's invalid mark.
void ShowWipedLine(console::Console& c, int row);
void ShowInvalidMark(console::Console& c, int row);
// The cursor shape of the editing mode (insert or overwrite).
void ShowModeCursor(console::Console& c, const EditorState& editor);
// No cursor, while the log window scrolls under it.
void HideEntryCursor(console::Console& c);

}  // namespace kal::screens
