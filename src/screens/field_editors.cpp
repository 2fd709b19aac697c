#include "screens/field_editors.h"

#include <algorithm>
#include <string>

#include "app.h"
#include "control/contest_reports.h"
#include "control/log_browsing.h"
#include "control/rig_control.h"
#include "core/call_database.h"
#include "platform/keys.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "scoring/statistics.h"
#include "screens/clock_display.h"
#include "screens/help_page.h"
#include "screens/log_search.h"
#include "screens/main_screen.h"
#include "screens/screen_saver.h"

namespace kal::screens {

using namespace console;
using namespace control;
namespace {

namespace scan = platform::scan;

enum class FieldKind { Call, Report, Number, District };

constexpr int kCallMaximum = 14, kReportMaximum = 3, kNumberMaximum = 4, kDistrictMaximum = 2;
constexpr uint8_t kPlusKey = '+';
constexpr int kPlusPauseMs = 100;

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

template <size_t N>
TextRef RefTo(core::CountedString<N>& s) {
  return {s.chars.data(), &s.length, N};
}

struct Field {
  FieldKind kind;
  int column;
  size_t maximum;
  TextRef text;
};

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
bool TakesFrequencyPoint(const App& app, const Field& f, uint8_t ch) {
  return ch == '.' && f.kind == FieldKind::Call && app.rig.radio != nullptr;
}

uint8_t ToUpper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

int Row(const App& app) {
  return app.run.currentRow;
}

void PlaceCursor(App& app, const Field& f) {
  MoveCursor(app.console, f.column + app.editor.cursorPos - 1, Row(app));
}

// After a dialog or a check drew elsewhere: the log window again, the cursor in the field.
void BackToField(App& app, const Field& f) {
  UseLogWindow(app.console);
  PlaceCursor(app, f);
}

void ShowAtStart(App& app, const Field& f) {
  Console& c = app.console;
  MoveCursor(c, f.column, Row(app));
  std::string text = f.text.str();
  if (text.empty()) {
    WriteText(c, std::string(f.maximum, ' '));
  } else {
    WriteText(c, text);
    if (f.kind == FieldKind::Call && text.size() < f.maximum) {
      WriteText(c, std::string(f.maximum - text.size(), ' '));
    }
  }
  MoveCursor(c, f.column, Row(app));
}

void TypeCharacter(App& app, Field& f, uint8_t ch) {
  EditorState& ed = app.editor;
  std::string text = f.text.str();
  bool fits = f.kind == FieldKind::Call ? text.size() < f.maximum : ed.cursorPos <= f.maximum;
  if (!fits) return;
  size_t at = static_cast<size_t>(ed.cursorPos - 1);
  if (!ed.insertMode && at < text.size()) text.erase(at, 1);
  text.insert(std::min(at, text.size()), 1, static_cast<char>(ch));
  // A full field in insert mode pushes its last character out.
  if (text.size() > f.text.capacity) text.resize(f.text.capacity);
  f.text.assign(text);
  MoveCursor(app.console, f.column, Row(app));
  WriteText(app.console, f.text.str());
  MoveCursor(app.console, f.column + ed.cursorPos, Row(app));
  ++ed.cursorPos;
  if (f.kind == FieldKind::Call || f.kind == FieldKind::District) ed.fieldChanged = true;
}

void Backspace(App& app, Field& f) {
  EditorState& ed = app.editor;
  std::string text = f.text.str();
  if (!text.empty()) {
    text.pop_back();
    f.text.assign(text);
    if (f.kind == FieldKind::Call || f.kind == FieldKind::District) ed.fieldChanged = true;
  }
  MoveCursor(app.console, f.column, Row(app));
  WriteText(app.console, std::string(f.maximum, ' '));
  MoveCursor(app.console, f.column, Row(app));
  WriteText(app.console, text);
  ed.cursorPos = static_cast<uint8_t>(text.size() + 1);
  PlaceCursor(app, f);
}

void Delete(App& app, Field& f) {
  EditorState& ed = app.editor;
  std::string text = f.text.str();
  size_t at = static_cast<size_t>(ed.cursorPos - 1);
  if (at < text.size()) {
    text.erase(at, 1);
    f.text.assign(text);
    if (f.kind == FieldKind::Call) ed.fieldChanged = true;
  }
  MoveCursor(app.console, f.column, Row(app));
  WriteText(app.console, text + " ");
  PlaceCursor(app, f);
}

void MoveRight(App& app, const Field& f) {
  EditorState& ed = app.editor;
  size_t limit = f.kind == FieldKind::Call ? f.text.size() + 1 : f.maximum;
  if (ed.cursorPos < limit) ++ed.cursorPos;
  PlaceCursor(app, f);
}

void MoveToEnd(App& app, const Field& f) {
  size_t length = f.text.size();
  size_t pos = f.kind == FieldKind::Report ? std::max<size_t>(length, 1) : length + 1;
  app.editor.cursorPos = static_cast<uint8_t>(pos);
  PlaceCursor(app, f);
}

// Ins: the duplicate check of the call as it stands, the cursor staying where it was.
void DuplicateCheckNow(App& app, const Field& f) {
  const core::QsoRecord& line = app.log.Current();
  app.run.lastDupe = scoring::CheckDuplicate(app, f.text.str(), line.band.view(), line.period);
  BackToField(app, f);
}

// The keys that only the call field takes; returns the code they set.
EditExit CallHotKey(App& app, const Field& f, uint8_t code) {
  core::ContestLog& log = app.log;
  switch (code) {
    case scan::kAltE:
      JumpToEnd(app);
      return kExitReenter;
    case scan::kAltT:
      ConfirmTime(app);
      return kExitReenter;
    case scan::kAltB:
      JumpToBegin(app);
      return kExitReenter;
    case scan::kAltF1:
    case scan::kAltF2:
      control::TuneToBand(app, code - 103);
      ChangeBand(app, code - 103);
      return kExitCheckAgain;
    case control::kRadioBandScan:
      if (control::FollowRadioBand(app)) return kExitCheckAgain;
      BackToField(app, f);
      return kExitNone;
    case scan::kAlt1:
    case scan::kAlt2:
    case scan::kAlt3:
      ChangePeriod(app, code - 119);
      return kExitCheckAgain;
    case scan::kAlt4:
      JumpToNumber(app);
      return kExitReenter;
    case scan::kAltP:
      return kExitCheckAgain;
    case scan::kAltD:
      if (app.run.dbaseOn) {
        core::SearchDatabase(app);
        BackToField(app, f);
      }
      return kExitNone;
    case scan::kAltF:
      if (log.currentIndex < log.nextIndex) {
        EditQsoDateTime(app);
        SetBackground(app.console, kGreen);
        return kExitReenter;
      }
      return kExitNone;
    case scan::kAltS:
      SearchLog(app);
      return kExitReenter;
    case scan::kAltH:
      screens::ShowHelp(app);
      SetBackground(app.console, kGreen);
      BackToField(app, f);
      return kExitKeepEditing;
    case scan::kAltR:
      control::ShowRate(app);
      SetBackground(app.console, kGreen);
      BackToField(app, f);
      return kExitKeepEditing;
    case scan::kAltM:
      app.run.workedTimeRunning = false;
      RunScreenSaver(app, SaverBanner(app));
      app.run.workedTimeRunning = true;
      SetBackground(app.console, kGreen);
      SetTextColour(app.console, kWhite);
      BackToField(app, f);
      return kExitNone;
    case scan::kIns:
      DuplicateCheckNow(app, f);
      return kExitKeepEditing;
    default:
      return kExitNone;
  }
}

// The extended keys of all four editors, then the call field's own; returns the code set.
EditExit HandleExtendedKey(App& app, Field& f, uint8_t code) {
  core::ContestLog& log = app.log;
  bool pagesReturnMoved = f.kind == FieldKind::Call || f.kind == FieldKind::District;
  EditExit pageCode = pagesReturnMoved ? kExitPageMoved : kExitReenter;
  switch (code) {
    case scan::kDel:
      Delete(app, f);
      return kExitNone;
    case scan::kLeft:
      if (app.editor.cursorPos > 1) --app.editor.cursorPos;
      PlaceCursor(app, f);
      return kExitNone;
    case scan::kRight:
      MoveRight(app, f);
      return kExitNone;
    case scan::kHome:
      app.editor.cursorPos = 1;
      return kExitReenter;
    case scan::kEnd:
      MoveToEnd(app, f);
      return kExitNone;
    case scan::kAltI:
      app.editor.insertMode = !app.editor.insertMode;
      ShowModeCursor(app);
      return kExitNone;
    case scan::kAltX:
      return kExitQuit;
    case scan::kUp:
      if (log.currentIndex <= 1) return kExitNone;
      LineUp(app);
      return kExitReenter;
    case scan::kDown:
      if (log.currentIndex >= log.nextIndex) return kExitNone;
      LineDown(app);
      return kExitReenter;
    case scan::kPgUp:
      if (log.currentIndex <= 1) return kExitNone;
      PageBack(app);
      return pageCode;
    case scan::kPgDn:
      if (log.currentIndex >= log.nextIndex) return kExitNone;
      PageForward(app);
      return pageCode;
    case scan::kCtrlHome:
      if (log.currentIndex <= 1) return kExitNone;
      ScrollToStart(app);
      return kExitReenter;
    case scan::kCtrlEnd:
      if (log.currentIndex >= log.nextIndex) return kExitNone;
      ScrollToEnd(app);
      return kExitReenter;
    case scan::kAltF8:
      // Only the call field may mark a saved contact; the others wipe the new line only.
      if (f.kind != FieldKind::Call && log.currentIndex != log.nextIndex) return kExitNone;
      WipeOrMarkInvalid(app, log.currentIndex);
      return kExitWiped;
    default:
      return f.kind == FieldKind::Call ? CallHotKey(app, f, code) : kExitNone;
  }
}

EditExit HandlePlainKey(App& app, Field& f, uint8_t ch) {
  switch (ch) {
    case platform::kKeyEnter:
      return kExitAccept;
    case platform::kKeyTab:
      return kExitBack;
    case platform::kKeySpace:
      return kExitJump;
    case platform::kKeyBackspace:
      Backspace(app, f);
      return kExitNone;
    case kPlusKey:
      if (f.kind != FieldKind::District) return kExitNone;
      Pause(app.console, kPlusPauseMs);
      return kExitAccept;
    default:
      if (TakesCharacter(f.kind, ch) || TakesFrequencyPoint(app, f, ch)) TypeCharacter(app, f, ch);
      return kExitNone;
  }
}

// While CHK is on and the log holds a contact, each change runs the field's partial check.
void PartialCheckIfChanged(App& app, const Field& f) {
  EditorState& ed = app.editor;
  if (ed.fieldChanged && app.run.chkOn && app.log.nextIndex > 1) {
    if (f.kind == FieldKind::Call) {
      PartialCallCheck(app, f.text.str());
    } else {
      PartialDistrictCheck(app, f.text.str());
    }
    BackToField(app, f);
  }
  ed.fieldChanged = false;
}

EditExit RunEditor(App& app, Field f) {
  EditorState& ed = app.editor;
  EditExit result = kExitNone;
  ed.cursorPos = 1;
  ed.fieldChanged = false;
  if (f.kind == FieldKind::Call) app.run.lastDupe = false;
  ShowAtStart(app, f);
  for (;;) {
    ed.callFieldWaiting = f.kind == FieldKind::Call;
    KeyCode key = ReadKeyCode(app.console);
    ed.callFieldWaiting = false;
    if ((key & 0xFF) != 0) key = ToUpper(static_cast<uint8_t>(key));
    // The radio's band change is no key of the operator's: it stops no message.
    if (ed.keyHook && key != platform::ExtendedKey(control::kRadioBandScan)) {
      bool typedCall = f.kind == FieldKind::Call && key < 256 &&
                       TakesCharacter(f.kind, static_cast<uint8_t>(key));
      ed.keyHook(key, typedCall);
    }
    if ((key & 0xFF) == 0) {
      result = HandleExtendedKey(app, f, static_cast<uint8_t>(key >> 8));
    } else {
      result = HandlePlainKey(app, f, static_cast<uint8_t>(key));
    }
    PartialCheckIfChanged(app, f);
    if (result == kExitNone) continue;
    if (f.kind == FieldKind::Call && result == kExitKeepEditing) continue;
    return result;
  }
}

}  // namespace

EditExit CallFieldEditor(App& app, core::CountedString<14>& call) {
  return RunEditor(app, {FieldKind::Call, kCallColumn, kCallMaximum, RefTo(call)});
}

EditExit ReportFieldEditor(App& app, int column, core::CountedString<3>& report) {
  return RunEditor(app, {FieldKind::Report, column, kReportMaximum, RefTo(report)});
}

EditExit NumberFieldEditor(App& app, core::CountedString<4>& numberReceived) {
  return RunEditor(
      app, {FieldKind::Number, kNumberReceivedColumn, kNumberMaximum, RefTo(numberReceived)});
}

EditExit DistrictFieldEditor(App& app, core::CountedString<2>& district) {
  return RunEditor(app, {FieldKind::District, kDistrictColumn, kDistrictMaximum, RefTo(district)});
}

void WipeOrMarkInvalid(App& app, int slot) {
  core::ContestLog& log = app.log;
  if (slot < 1 || slot > log.capacity || static_cast<size_t>(slot) > log.records.size()) return;
  core::QsoRecord& r = log.Slot(slot);
  Console& c = app.console;
  int row = app.run.currentRow;
  if (slot == log.nextIndex) {
    r.date.clear();
    r.time.clear();
    r.call.clear();
    r.numberReceived.clear();
    r.district.clear();
    r.points = 0;
    MoveCursor(c, kNumberReceivedColumn, row);
    WriteText(c, "    ");
    MoveCursor(c, kDistrictColumn, row);
    WriteText(c, "    ");
    return;
  }
  r.district.assign(core::kInvalidMark);
  r.points = 0;
  MoveCursor(c, kDistrictColumn, row);
  WriteText(c, core::kInvalidMark);
  MoveCursor(c, kPointsColumn, row);
  WriteNumber(c, 0);
  scoring::Rescore(app, slot);
  scoring::ShowStatistics(app);
}

std::string SaverBanner(const App& app) {
  return std::string("KALDERON TEST ver ") + kVersion + "  op." + app.header.ownCall.str();
}

void ShowModeCursor(App& app) {
  if (app.editor.insertMode) {
    ShowInsertCursor(app.console);
  } else {
    ShowOverwriteCursor(app.console);
  }
}

}  // namespace kal::screens
