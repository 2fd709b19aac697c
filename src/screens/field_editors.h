#pragma once
// The four entry-line field editors. An editor takes the keys of its own field; a key that
// reaches beyond it (as EditorState::leavesField tells) ends the editor with kExitHotKey and
// the key in EditorState::hotKey, for control to carry out.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/edit_exit.h"
#include "core/contest_log.h"
#include "core/counted_string.h"
#include "platform/terminal/terminal.h"
#include "scoring/duplicate_check.h"

namespace kal::screens {

using console::EditExit;

enum class FieldKind { Call, Report, Number, District };

struct EntryLine;
struct EditedField;
// A key the editor takes itself: changes and draws the field, and returns the code it sets
// (kExitNone: the field goes on).
using EditingAction = EditExit (*)(EntryLine& line, EditedField& field);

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
  // The editing action of a key in a field of this kind, or null (a character is typed, an
  // extended key that leaves the field ends it); control's key table answers.
  EditingAction (*editingAction)(FieldKind kind, platform::KeyCode key) = nullptr;
};

// The text being edited, held in place in its record.
struct TextRef {
  char* chars;
  uint8_t* length;
  size_t capacity;

  size_t size() const { return std::min<size_t>(*length, capacity); }
  std::string str() const { return std::string(chars, size()); }
  void assign(std::string_view text) {
    size_t n = std::min(text.size(), capacity);
    std::copy_n(text.data(), n, chars);
    *length = static_cast<uint8_t>(n);
  }
};

// The field an editor has open.
struct EditedField {
  FieldKind kind;
  int column;
  size_t maximum;
  TextRef text;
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

// The editing keys' actions, which control's key table runs.
EditExit AcceptField(EntryLine& line, EditedField& f);          // Enter: the next field
EditExit BackToPreviousField(EntryLine& line, EditedField& f);  // Tab
EditExit JumpField(EntryLine& line, EditedField& f);            // Space: call and number
EditExit AcceptWithPlus(EntryLine& line, EditedField& f);       // +: the district saved
EditExit EraseBackwards(EntryLine& line, EditedField& f);       // Backspace
EditExit DeleteAtCursor(EntryLine& line, EditedField& f);       // Del
EditExit CursorLeft(EntryLine& line, EditedField& f);
EditExit CursorRight(EntryLine& line, EditedField& f);
EditExit CursorToStart(EntryLine& line, EditedField& f);  // Home: the field shown again
EditExit CursorToEnd(EntryLine& line, EditedField& f);
EditExit SwitchInsertMode(EntryLine& line, EditedField& f);  // Alt-I
EditExit LeaveToQuit(EntryLine& line, EditedField& f);       // Alt-X: the quit question
// Esc that stopped no message: in the call field of the new line it clears the typed call;
// anywhere else it ends the field with kExitEscape, for control's next Esc step.
EditExit EscapeInField(EntryLine& line, EditedField& f);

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
