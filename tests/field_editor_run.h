/*
 * Puts one log line under a field editor and lets a test compare the exit, the record and the
 * screen. An EditorRun builds the log, picks the current line and draws it; Run or RunAlone then
 * queues a key script and opens the editor that the Editor value selects. Text reads the result
 * from the record and Shown from the drawn cells. CheckExits drives tables of such runs, with a
 * new EditorRun for each case so that no log or key state carries over.
 */
#pragma once
// A log prepared for the entry line's field editors, and the editors run over a key script:
// alone, or with their hot keys carried out by control.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/app.h"
#include "control/hot_keys.h"
#include "entry_screen_fixture.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::test::field_editor {

using console::EditExit;
using console::kExitAccept;
using platform::KeyCode;
using namespace screens;

// Selects the record field, the column, the width and the editor function together. The two report
// values share one editor function and differ only in column and field.
enum class Editor { Call, RstSent, RstReceived, Number, District };

inline const char* Name(Editor e) {
  switch (e) {
    case Editor::Call:
      return "call";
    case Editor::RstSent:
      return "rst sent";
    case Editor::RstReceived:
      return "rst received";
    case Editor::Number:
      return "number";
    case Editor::District:
      return "district";
  }
  return "";
}

inline int FirstColumn(Editor e) {
  switch (e) {
    case Editor::Call:
      return kCallColumn;
    case Editor::RstSent:
      return kRstSentColumn;
    case Editor::RstReceived:
      return kRstReceivedColumn;
    case Editor::Number:
      return kNumberReceivedColumn;
    case Editor::District:
      return kDistrictColumn;
  }
  return 0;
}

// Shown takes its cell count from here, so a width changed in an editor must be changed here too.
inline int Maximum(Editor e) {
  switch (e) {
    case Editor::Call:
      return 14;
    case Editor::RstSent:
    case Editor::RstReceived:
      return 3;
    case Editor::Number:
      return 4;
    case Editor::District:
      return 2;
  }
  return 0;
}

// Kept by hand: a new Editor value must be added here as well as to each switch.
constexpr Editor kAllEditors[] = {Editor::Call, Editor::RstSent, Editor::RstReceived,
                                  Editor::Number, Editor::District};

// Which line is current: the new line of an empty log, a saved contact (line 2 of 3), or the
// new line after three contacts.
enum class Line { EmptyLog, Saved, NewAfterThree };

struct EditorRun {
  // Declared before app, because the reference binds to a member of it.
  test::TestApp t;
  App& app = t.app;

  explicit EditorRun(Line line) {
    // With 0 contacts the new line is slot 1 on row 1; with 3 it is slot 4 on row 4.
    int logged = line == Line::EmptyLog ? 0 : 3;
    test::entry_screen::PrepareLog(app, logged);
    DrawLogFrame(app.console);
    // Moving to slot 2 leaves nextIndex at 4. The saved contact already has its band, reports and
    // period, so only a new line needs them filled in.
    if (line == Line::Saved) {
      app.log.currentIndex = 2;
      app.view.currentRow = 2;
    } else {
      test::entry_screen::PrepareEntryLine(app);
    }
    // Runs through nextIndex so that the new line is drawn too. Index serves as row because at
    // most 4 lines exist, below the cap of 11 in EntryRow.
    for (int i = 1; i <= app.log.nextIndex; ++i) DrawLogLine(app.console, app.log, i, i);
  }

  core::QsoRecord& Current() { return app.log.Current(); }

  std::string Text(Editor e) {
    core::QsoRecord& r = Current();
    switch (e) {
      case Editor::Call:
        return r.call.str();
      case Editor::RstSent:
        return r.rstSent.str();
      case Editor::RstReceived:
        return r.rstReceived.str();
      case Editor::Number:
        return r.numberReceived.str();
      case Editor::District:
        return r.district.str();
    }
    return {};
  }
  void SetText(Editor e, std::string_view text) {
    core::QsoRecord& r = Current();
    switch (e) {
      case Editor::Call:
        r.call.assign(text);
        break;
      case Editor::RstSent:
        r.rstSent.assign(text);
        break;
      case Editor::RstReceived:
        r.rstReceived.assign(text);
        break;
      case Editor::Number:
        r.numberReceived.assign(text);
        break;
      case Editor::District:
        r.district.assign(text);
        break;
    }
    // Assigning changes only the record; without the redraw Shown would still read the old text.
    DrawLogLine(app.console, app.log, app.log.currentIndex, app.view.currentRow);
  }

  // Runs the editor, its hot keys carried out by control, over the scripted keys; no value
  // when it was still reading keys at the end of the script.
  std::optional<EditExit> Run(Editor e, const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) t.terminal.Press(k);
    // Bound before the editor opens: it stays on this record even if a key makes another line
    // current, whereas Text looks the current line up again.
    core::QsoRecord& r = Current();
    try {
      switch (e) {
        case Editor::Call:
          return control::EditCallField(app, r.call);
        case Editor::RstSent:
          return control::EditReportField(app, kRstSentColumn, r.rstSent);
        case Editor::RstReceived:
          return control::EditReportField(app, kRstReceivedColumn, r.rstReceived);
        case Editor::Number:
          return control::EditNumberField(app, r.numberReceived);
        case Editor::District:
          return control::EditDistrictField(app, r.district);
      }
    } catch (const platform::ScriptExhausted&) {
    }
    return std::nullopt;
  }

  // The editor alone, as control would open it.
  std::optional<EditExit> RunAlone(Editor e, const std::vector<KeyCode>& keys,
                                   EditorEntry entry = EditorEntry::Start) {
    for (KeyCode k : keys) t.terminal.Press(k);
    core::QsoRecord& r = Current();
    // The editors get these parts instead of the App; of the radio they learn only whether there
    // is one.
    EntryLine line{
        app.console,       app.editor, app.log, app.view.currentRow, app.rig.radio != nullptr,
        app.switches.chkOn};
    try {
      switch (e) {
        case Editor::Call:
          return CallFieldEditor(line, r.call, entry);
        case Editor::RstSent:
          return ReportFieldEditor(line, kRstSentColumn, r.rstSent, entry);
        case Editor::RstReceived:
          return ReportFieldEditor(line, kRstReceivedColumn, r.rstReceived, entry);
        case Editor::Number:
          return NumberFieldEditor(line, r.numberReceived, entry);
        case Editor::District:
          return DistrictFieldEditor(line, r.district, entry);
      }
    } catch (const platform::ScriptExhausted&) {
    }
    return std::nullopt;
  }

  // Window rows count from 1, so row 1 lies on kLogWindowY1 itself.
  int ScreenRow() const { return kLogWindowY1 + app.view.currentRow - 1; }
  // The field's cells on screen, over its maximum width.
  std::string Shown(Editor e) {
    // The last column is inclusive: a number field covers x to x + 3, four cells, including those
    // a shorter value leaves unused.
    int x = FirstColumn(e) + 1;
    return RowText(app, ScreenRow(), x, x + Maximum(e) - 1);
  }
};

inline std::vector<KeyCode> Keys(std::string_view typed) {
  std::vector<KeyCode> keys;
  // Through uint8_t, since char may be signed: byte 0x81 must become 129, not a negative value.
  for (char ch : typed) keys.push_back(static_cast<uint8_t>(ch));
  return keys;
}

// Takes the left script by value, so a shared one such as kEnter is not changed.
// Argument-dependent lookup does not reach this namespace, so callers outside it need a using.
inline std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A whole script, ready to append with +, while kEsc is a single code that goes inside a key list.
inline const std::vector<KeyCode> kEnter = {platform::kKeyEnter};
constexpr KeyCode kEsc = platform::kKeyEsc;

// An empty expected value means that the editor must still be open when the keys run out.
struct ExitCase {
  Editor editor;
  Line line;
  std::vector<KeyCode> keys;
  std::optional<EditExit> expected;
};

inline void CheckExits(const std::vector<ExitCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const ExitCase& k = cases[i];
    // A failed expectation does not stop the loop, so the trace tells which case it came from.
    SCOPED_TRACE(testing::Message() << "case " << i << ", " << Name(k.editor) << " editor");
    EditorRun run(k.line);
    EXPECT_EQ(run.Run(k.editor, k.keys), k.expected);
  }
}

}  // namespace kal::test::field_editor
