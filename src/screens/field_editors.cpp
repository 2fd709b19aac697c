/*
 * Edits the four fields of the entry line with one shared key loop. The public editors describe
 * their field and pass it to RunEditor, which reads a key, offers it to the key hook, then runs
 * the editing action the key table gives, leaves with a hot key or types the character. Text is
 * changed directly in the caller's record, while the cursor, the insert mode and the change flag
 * live in EditorState and outlast a call. That is what lets an editor be resumed after a hot key.
 */
#include "screens/field_editors.h"

#include <algorithm>
#include <string>

#include "platform/terminal/keys.h"
#include "screens/main_screen.h"
#include "screens/partial_check_window.h"

namespace kal::screens {

using namespace console;
namespace {

namespace scan = platform::scan;

// These maxima equal the capacities of the strings that the editors at the end take, so a field
// can be filled but not overrun.
constexpr int kCallMaximum = 14, kReportMaximum = 3, kNumberMaximum = 4, kDistrictMaximum = 2;
constexpr int kPlusPauseMs = 100;

// Drops the length N from the type, so that one editor serves strings of four sizes. The result
// points into s, which must outlive it.
template <size_t N>
TextRef RefTo(core::CountedString<N>& s) {
  return {s.chars.data(), &s.length, N};
}

using Field = EditedField;

// Lower-case letters are not listed, because RunEditor turns a plain key into a capital before it
// gets here.
bool TakesCharacter(FieldKind kind, uint8_t ch) {
  bool letter = ch >= 'A' && ch <= 'Z';
  bool digit = ch >= '0' && ch <= '9';
  switch (kind) {
    case FieldKind::Call:
      return letter || digit || ch == '/';
    case FieldKind::District:
      return letter;
    case FieldKind::Report:
    case FieldKind::Number:
      return digit;
  }
  return false;
}

// With a radio the call field also takes the decimal point of a frequency in kHz.
bool TakesFrequencyPoint(const EntryLine& line, const Field& f, uint8_t ch) {
  return ch == '.' && f.kind == FieldKind::Call && line.radioConnected;
}

uint8_t ToUpper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

int Row(const EntryLine& line) {
  return line.row;
}

// The cursor position counts from 1, so position 1 is the field's own column.
void PlaceCursor(EntryLine& line, const Field& f) {
  MoveCursor(line.console, f.column + line.editor.cursorPos - 1, Row(line));
}

// Draws the text from the field's first column and leaves the screen cursor there; cursorPos is
// left to the caller, which sets it to 1 first. An empty field is blanked over its full width, and
// a short call is padded to wipe what a longer one left behind.
void ShowAtStart(EntryLine& line, const Field& f) {
  Console& c = line.console;
  MoveCursor(c, f.column, Row(line));
  std::string text = f.text.str();
  if (text.empty()) {
    WriteText(c, std::string(f.maximum, ' '));
  } else {
    WriteText(c, text);
    if (f.kind == FieldKind::Call && text.size() < f.maximum) {
      WriteText(c, std::string(f.maximum - text.size(), ' '));
    }
  }
  MoveCursor(c, f.column, Row(line));
}

void TypeCharacter(EntryLine& line, Field& f, uint8_t ch) {
  EditorState& ed = line.editor;
  std::string text = f.text.str();
  // A call is limited by its length, the other fields by the cursor: a district takes a character
  // at positions 1 and 2 and refuses it at 3.
  bool fits = f.kind == FieldKind::Call ? text.size() < f.maximum : ed.cursorPos <= f.maximum;
  if (!fits) return;
  size_t at = static_cast<size_t>(ed.cursorPos - 1);
  // Overwriting is an erase followed by an insert: 7 typed at position 2 of 599 gives 59, then
  // 579. The min below turns the insert into an append when the cursor stands beyond the text, as
  // MoveRight allows outside the call field.
  if (!ed.insertMode && at < text.size()) text.erase(at, 1);
  text.insert(std::min(at, text.size()), 1, static_cast<char>(ch));
  // A full field in insert mode pushes its last character out.
  if (text.size() > f.text.capacity) text.resize(f.text.capacity);
  f.text.assign(text);
  MoveCursor(line.console, f.column, Row(line));
  WriteText(line.console, f.text.str());
  // The position is not yet advanced here, so this is the column after the character just typed.
  MoveCursor(line.console, f.column + ed.cursorPos, Row(line));
  ++ed.cursorPos;
  // Reports and numbers must not set the flag: PartialCheckIfChanged treats whatever is not a call
  // as a district.
  if (f.kind == FieldKind::Call || f.kind == FieldKind::District) ed.fieldChanged = true;
}

// Takes the last character of the text wherever the cursor stands, then moves the cursor behind
// the new end: DL1AB with the cursor at 2 becomes DL1A with the cursor at 5. The field is blanked
// before it is written again, since the text has become shorter.
void Backspace(EntryLine& line, Field& f) {
  EditorState& ed = line.editor;
  std::string text = f.text.str();
  if (!text.empty()) {
    text.pop_back();
    f.text.assign(text);
    if (f.kind == FieldKind::Call || f.kind == FieldKind::District) ed.fieldChanged = true;
  }
  MoveCursor(line.console, f.column, Row(line));
  WriteText(line.console, std::string(f.maximum, ' '));
  MoveCursor(line.console, f.column, Row(line));
  WriteText(line.console, text);
  ed.cursorPos = static_cast<uint8_t>(text.size() + 1);
  PlaceCursor(line, f);
}

void Delete(EntryLine& line, Field& f) {
  EditorState& ed = line.editor;
  std::string text = f.text.str();
  size_t at = static_cast<size_t>(ed.cursorPos - 1);
  if (at < text.size()) {
    text.erase(at, 1);
    f.text.assign(text);
    if (f.kind == FieldKind::Call) ed.fieldChanged = true;
  }
  MoveCursor(line.console, f.column, Row(line));
  // The added space wipes the old last character, which the shortened text no longer covers.
  WriteText(line.console, text + " ");
  PlaceCursor(line, f);
}

void MoveRight(EntryLine& line, const Field& f) {
  EditorState& ed = line.editor;
  // In a call the cursor may go one place past the text, where the next character is appended; in
  // the other fields it stops at the last place, however short the text is.
  size_t limit = f.kind == FieldKind::Call ? f.text.size() + 1 : f.maximum;
  if (ed.cursorPos < limit) ++ed.cursorPos;
  PlaceCursor(line, f);
}

void MoveToEnd(EntryLine& line, const Field& f) {
  size_t length = f.text.size();
  // In a report the cursor lands on the last character, so 599 gives 3, and an empty one gives 1.
  // The other fields put it behind the text.
  size_t pos = f.kind == FieldKind::Report ? std::max<size_t>(length, 1) : length + 1;
  line.editor.cursorPos = static_cast<uint8_t>(pos);
  PlaceCursor(line, f);
}

// An extended key that is no editing key: it ends the field when it reaches beyond it.
EditExit LeaveWithHotKey(EntryLine& line, const Field& f, uint8_t code) {
  // Without a leavesField function, or when it says no, the key is ignored and the field goes on.
  if (!line.editor.leavesField || !line.editor.leavesField(f.kind, code)) return kExitNone;
  line.editor.hotKey = platform::ExtendedKey(code);
  return kExitHotKey;
}

// A plain key that is no editing key: a character the field takes is typed.
EditExit TypeIfTaken(EntryLine& line, Field& f, uint8_t ch) {
  if (TakesCharacter(f.kind, ch) || TakesFrequencyPoint(line, f, ch)) TypeCharacter(line, f, ch);
  return kExitNone;
}

// The key table is asked first, so an editing action wins over both the hot keys and typing. A low
// byte of zero marks an extended key, whose scan code is in the high byte.
EditExit HandleKey(EntryLine& line, Field& f, KeyCode key) {
  const EditorState& ed = line.editor;
  if (const EditingAction action = ed.editingAction ? ed.editingAction(f.kind, key) : nullptr) {
    return action(line, f);
  }
  if ((key & 0xFF) == 0) return LeaveWithHotKey(line, f, static_cast<uint8_t>(key >> 8));
  return TypeIfTaken(line, f, static_cast<uint8_t>(key));
}

// While CHK is on and the log holds a contact, each change runs the field's partial check.
void PartialCheckIfChanged(EntryLine& line, const Field& f) {
  EditorState& ed = line.editor;
  const bool othersLogged = line.others != nullptr && !line.others->calls.empty();
  if (ed.fieldChanged && line.partialChecks && (line.log.nextIndex > 1 || othersLogged)) {
    if (f.kind == FieldKind::Call) {
      PartialCallCheck(line.console, line.log, f.text.str(), line.others);
    } else {
      PartialDistrictCheck(line.console, line.log, f.text.str(), line.others);
    }
    // The check draws elsewhere, so the log window and the cursor have to be put back before the
    // next key is read.
    ReturnToField(line.console, ed, f.column, Row(line));
  }
  // Cleared even when no check ran, so that an old change does not set one off later.
  ed.fieldChanged = false;
}

// The field is passed by value, but its text still refers to the record, so edits reach the
// caller. With Resume neither the cursor nor the drawing is touched. The loop ends at the first
// code other than kExitNone.
EditExit RunEditor(EntryLine& line, Field f, EditorEntry entry) {
  EditorState& ed = line.editor;
  EditExit result = kExitNone;
  if (entry == EditorEntry::Start) {
    ed.cursorPos = 1;
    ed.fieldChanged = false;
    ShowAtStart(line, f);
  }
  for (;;) {
    // The flag is up just while the read blocks; it is down again before the key is handled.
    ed.lineFieldWaiting = true;
    KeyCode key = ReadKeyCode(line.console);
    ed.lineFieldWaiting = false;
    // A plain key is cut to its low byte here, which the comparison with 256 below relies on. An
    // extended key passes unchanged.
    if ((key & 0xFF) != 0) key = ToUpper(static_cast<uint8_t>(key));
    // The radio's band change is no key of the operator's: it stops no message.
    if (ed.keyHook && key != platform::ExtendedKey(scan::kRadioBand)) {
      bool typedCall = f.kind == FieldKind::Call && key < 256 &&
                       TakesCharacter(f.kind, static_cast<uint8_t>(key));
      // A key the hook keeps skips the partial check as well, as the field has not changed.
      if (ed.keyHook(key, typedCall)) continue;
    }
    result = HandleKey(line, f, key);
    PartialCheckIfChanged(line, f);
    if (result != kExitNone) return result;
  }
}

}  // namespace

EditExit AcceptField(EntryLine&, EditedField&) {
  return kExitAccept;
}

EditExit BackToPreviousField(EntryLine&, EditedField&) {
  return kExitBack;
}

EditExit JumpField(EntryLine&, EditedField&) {
  return kExitJump;
}

EditExit AcceptWithPlus(EntryLine& line, EditedField&) {
  Pause(line.console, kPlusPauseMs);
  return kExitAccept;
}

EditExit EraseBackwards(EntryLine& line, EditedField& f) {
  Backspace(line, f);
  return kExitNone;
}

EditExit DeleteAtCursor(EntryLine& line, EditedField& f) {
  Delete(line, f);
  return kExitNone;
}

EditExit CursorLeft(EntryLine& line, EditedField& f) {
  // Position 0 must not occur: the typing and deleting code subtracts 1 and converts to an
  // unsigned index.
  if (line.editor.cursorPos > 1) --line.editor.cursorPos;
  PlaceCursor(line, f);
  return kExitNone;
}

EditExit CursorRight(EntryLine& line, EditedField& f) {
  MoveRight(line, f);
  return kExitNone;
}

// Draws nothing itself: kExitReenter ends RunEditor, and opening the field again with Start shows
// it.
EditExit CursorToStart(EntryLine& line, EditedField&) {
  line.editor.cursorPos = 1;
  return kExitReenter;
}

EditExit CursorToEnd(EntryLine& line, EditedField& f) {
  MoveToEnd(line, f);
  return kExitNone;
}

EditExit SwitchInsertMode(EntryLine& line, EditedField&) {
  line.editor.insertMode = !line.editor.insertMode;
  ShowModeCursor(line.console, line.editor);
  return kExitNone;
}

EditExit LeaveToQuit(EntryLine&, EditedField&) {
  return kExitQuit;
}

EditExit EscapeInField(EntryLine& line, EditedField& f) {
  if (f.kind != FieldKind::Call || f.text.size() == 0 || !line.log.OnNewLine()) {
    return kExitEscape;
  }
  f.text.assign("");
  line.editor.cursorPos = 1;
  // Marks the clearing as a change, so that RunEditor runs the partial check with the empty call
  // after this action returns.
  line.editor.fieldChanged = true;
  ShowAtStart(line, f);
  return kExitNone;
}

EditExit CallFieldEditor(EntryLine& line, core::CountedString<14>& call, EditorEntry entry) {
  return RunEditor(line, {FieldKind::Call, kCallColumn, kCallMaximum, RefTo(call)}, entry);
}

// The column comes from the caller, while the other three editors have a fixed one.
EditExit ReportFieldEditor(EntryLine& line, int column, core::CountedString<3>& report,
                           EditorEntry entry) {
  return RunEditor(line, {FieldKind::Report, column, kReportMaximum, RefTo(report)}, entry);
}

EditExit NumberFieldEditor(EntryLine& line, core::CountedString<4>& numberReceived,
                           EditorEntry entry) {
  return RunEditor(
      line, {FieldKind::Number, kNumberReceivedColumn, kNumberMaximum, RefTo(numberReceived)},
      entry);
}

EditExit DistrictFieldEditor(EntryLine& line, core::CountedString<2>& district, EditorEntry entry) {
  return RunEditor(line, {FieldKind::District, kDistrictColumn, kDistrictMaximum, RefTo(district)},
                   entry);
}

// The log window is chosen first, because column and row are counted within it.
void ReturnToField(Console& c, const EditorState& editor, int column, int row) {
  UseLogWindow(c);
  MoveCursor(c, column + editor.cursorPos - 1, row);
}

// Changes the screen alone; the caller has to clear the record's fields itself.
void ShowWipedLine(Console& c, int row) {
  MoveCursor(c, kNumberReceivedColumn, row);
  WriteText(c, "    ");
  MoveCursor(c, kDistrictColumn, row);
  WriteText(c, "    ");
  MoveCursor(c, kPointsColumn, row);
  WriteText(c, " ");
}

void ShowInvalidMark(Console& c, int row) {
  MoveCursor(c, kDistrictColumn, row);
  WriteText(c, core::kInvalidMark);
  MoveCursor(c, kPointsColumn, row);
  WriteNumber(c, 0);
}

void ShowModeCursor(Console& c, const EditorState& editor) {
  if (editor.insertMode) {
    ShowInsertCursor(c);
  } else {
    ShowOverwriteCursor(c);
  }
}

void HideEntryCursor(console::Console& c) {
  console::HideCursor(c);
}

}  // namespace kal::screens
