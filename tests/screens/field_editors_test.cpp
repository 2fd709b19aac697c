/*
 * Feeds scripted keys to one field editor of the entry line at a time and checks the exit code,
 * the stored text, the cells on screen and the cursor. Each test builds an EditorRun, runs editors
 * through RunAlone and reads the results back from run.app and the current QSO. The insert mode
 * and the last hot key sit in run.app.editor, which successive runs of one EditorRun share, so the
 * order of runs within a test matters.
 */
#include "screens/field_editors.h"

#include <gtest/gtest.h>

#include <vector>

#include "field_editor_run.h"
#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;
namespace {

using platform::KeyCode;
using test::RowText;
using namespace test::field_editor;
namespace key = platform::key;

// One field edited from `start`, which is stored before the editor opens. `expected` is the stored
// text, without the blanks that fill up the field on screen.
struct EditCase {
  Editor editor;
  const char* start;
  bool insert;
  std::vector<KeyCode> keys;  // Enter is added
  const char* expected;
  int cursorColumn;  // window column after the keys
};

// The fields start at window columns 14 (Call), 28 (RstSent), 32 (RstReceived), 36 (Number) and 41
// (District), so 18 in a Call case means four characters in. A full call of 14 characters refuses
// a key in either mode. In RstReceived, Number and District, inserting at the start of a full
// field drops the last character instead: "1234" with a 5 becomes "5123".
TEST(FieldEditing, TypingDeletingAndMovingTheCursor) {
  // Where Right stops depends on the field. In the call "PA0" five presses stop behind the text at
  // 17, so X is appended. In RstSent the cursor may pass the text: two presses on "5" reach column
  // 30, yet the 9 still joins the 5 as "59".
  std::vector<KeyCode> right2 = {key::kRight, key::kRight};
  std::vector<KeyCode> right5(5, key::kRight);
  // End stands behind the text in Call, Number and District, but on the last character in
  // RstReceived, so End and 7 turn "59" into "57". Backspace removes the last character even with
  // the cursor at the field's start, and puts the cursor behind what remains: "PA0ABC" becomes
  // "PA0AB" with the cursor at 19.
  const std::vector<EditCase> cases = {
      {Editor::Call, "", false, Keys("la/1"), "LA/1", 18},
      {Editor::Call, "", false, Keys("p-!a.2"), "PA2", 17},
      {Editor::Call, "ABCDEFGHIJKLMN", false, Keys("Z"), "ABCDEFGHIJKLMN", 14},
      {Editor::Call, "ABCDEFGHIJKLMN", true, Keys("Z"), "ABCDEFGHIJKLMN", 14},
      {Editor::Call, "ABCDEFGHIJKLM", false, Keys("NO"), "NOCDEFGHIJKLM", 16},
      {Editor::Call, "ABCDEFGHIJKLM", true, Keys("NO"), "NABCDEFGHIJKLM", 15},
      {Editor::Call, "PA0ABC", true, Keys("X"), "XPA0ABC", 15},
      {Editor::Call, "PA0ABC", false, {platform::kKeyBackspace}, "PA0AB", 19},
      {Editor::Call, "", false, {platform::kKeyBackspace}, "", 14},
      {Editor::Call, "PA0ABC", false, right2 + std::vector<KeyCode>{key::kDel}, "PAABC", 16},
      {Editor::Call, "PA0", false, {key::kEnd, key::kDel}, "PA0", 17},
      {Editor::Call, "PA0ABC", false, std::vector<KeyCode>{key::kEnd} + Keys("/p"), "PA0ABC/P", 22},
      {Editor::Call, "PA0", false, right5 + Keys("X"), "PA0X", 18},
      {Editor::Call, "PA0", false, {key::kRight, key::kLeft, key::kLeft, key::kLeft}, "PA0", 14},
      {Editor::RstReceived, "599", false, Keys("7"), "799", 33},
      {Editor::RstReceived, "599", true, Keys("7"), "759", 33},
      {Editor::RstReceived, "59", false, std::vector<KeyCode>{key::kEnd} + Keys("7"), "57", 34},
      {Editor::RstReceived, "", false, std::vector<KeyCode>{key::kEnd} + Keys("5"), "5", 33},
      {Editor::RstReceived, "59", false, {key::kEnd}, "59", 33},
      {Editor::RstSent, "5", false, right2 + Keys("9"), "59", 31},
      {Editor::RstSent, "59", false, right5, "59", 30},
      {Editor::RstSent, "5", false, Keys("a/-"), "5", 28},
      {Editor::RstSent, "59", false, {key::kDel}, "9", 28},
      {Editor::Number, "12", false, std::vector<KeyCode>{key::kEnd} + Keys("3"), "123", 39},
      {Editor::Number, "12", false, {key::kEnd}, "12", 38},
      {Editor::Number, "1234", true, Keys("5"), "5123", 37},
      {Editor::Number, "1234", false, std::vector<KeyCode>{key::kEnd} + Keys("5"), "1234", 40},
      {Editor::Number, "7", false, {platform::kKeyBackspace}, "", 36},
      {Editor::District, "", false, Keys("z1h"), "ZH", 43},
      {Editor::District, "ZH", true, Keys("a"), "AZ", 42},
      {Editor::District, "ZH", false, std::vector<KeyCode>{key::kEnd} + Keys("A"), "ZH", 43},
      {Editor::District, "ZH", false, {platform::kKeyBackspace}, "Z", 42},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const EditCase& k = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ", " << Name(k.editor) << " editor");
    // A new run for each case, or the mode and text of the case before would carry over.
    EditorRun run(Line::NewAfterThree);
    run.SetText(k.editor, k.start);
    run.app.editor.insertMode = k.insert;
    EXPECT_EQ(run.RunAlone(k.editor, k.keys + kEnter), kExitAccept);
    EXPECT_EQ(run.Text(k.editor), k.expected);
    // The cells behind the text must be blank up to the field's full width, otherwise a deleted
    // character would stay visible.
    std::string shown = k.expected;
    shown.resize(static_cast<size_t>(Maximum(k.editor)), ' ');
    EXPECT_EQ(run.Shown(k.editor), shown);
    EXPECT_EQ(CursorColumn(run.app.console), k.cursorColumn);
    EXPECT_EQ(CursorRow(run.app.console), run.app.view.currentRow);
  }
}

// The mode belongs to the state the editors share, not to one field: Alt-I in RstSent changes what
// a digit does in RstReceived, and Alt-I in District switches it back.
TEST(FieldEditorModes, AltIFlipsTheModeForAllEditorsWithItsCursor) {
  EditorRun run(Line::NewAfterThree);
  EXPECT_EQ(run.RunAlone(Editor::RstSent, {key::kAltI, platform::kKeyEnter}), kExitAccept);
  EXPECT_TRUE(run.app.editor.insertMode);
  EXPECT_EQ(run.app.console.cursorShape, kInsertCursor);
  // The next field inserts: "7" before "59" pushes the 9 out.
  EXPECT_EQ(run.RunAlone(Editor::RstReceived, Keys("7\r")), kExitAccept);
  EXPECT_EQ(run.Current().rstReceived, "759");
  EXPECT_EQ(run.RunAlone(Editor::District, {key::kAltI, platform::kKeyEnter}), kExitAccept);
  EXPECT_FALSE(run.app.editor.insertMode);
  EXPECT_EQ(run.app.console.cursorShape, kOverwriteCursor);
  ShowModeCursor(run.app.console, run.app.editor);
  EXPECT_EQ(run.app.console.cursorShape, kOverwriteCursor);
}

// The plus sign ends the editor as Enter does and is not stored in the district.
TEST(FieldEditorModes, PlusAcceptsTheDistrictAfterAShortPause) {
  EditorRun run(Line::NewAfterThree);
  int64_t before = run.t.clock.MonotonicMicros();
  EXPECT_EQ(run.RunAlone(Editor::District, Keys("zh+")), kExitAccept);
  EXPECT_EQ(run.Current().district, "ZH");
  // At least 100,000 microseconds, a tenth of a second, must pass on the run's clock; there is no
  // upper limit here.
  EXPECT_GE(run.t.clock.MonotonicMicros() - before, 100'000);
}

TEST(FieldEditorModes, EditorsFollowTheCurrentRow) {
  EditorRun run(Line::Saved);
  run.app.view.currentRow = 9;  // as a page move leaves it
  EXPECT_EQ(run.RunAlone(Editor::District, Keys("ut\r")), kExitAccept);
  // Window row 9 is screen row 15, because window row 1 is screen row 7. The cursor check below
  // counts in window rows and so expects 9.
  EXPECT_EQ(RowText(run.app, 15, 42, 43), "UT");
  EXPECT_EQ(CursorRow(run.app.console), 9);
}

// The script holds a single key and no Enter, so the editor has to return on that key itself and
// leave it in hotKey.
TEST(FieldEditorHotKeyExits, KeysBeyondTheFieldEndTheEditorWithTheKey) {
  const KeyCode everyField[] = {key::kUp,       key::kDown,
                                key::kPgUp,     key::kPgDn,
                                key::kCtrlHome, key::kCtrlEnd,
                                key::kAltF8,    platform::ExtendedKey(platform::scan::kRadioBand)};
  // Ins is one of these: it ends the editor and does not switch the insert mode, which is the work
  // of Alt-I.
  const KeyCode callField[] = {key::kAltE,
                               key::kAltT,
                               key::kAltB,
                               key::kAltF1,
                               key::kAltF2,
                               key::kAlt1,
                               key::kAlt2,
                               key::kAlt3,
                               key::kAlt4,
                               key::kAltP,
                               key::kAltD,
                               key::kAltF,
                               key::kAltS,
                               key::kAltH,
                               key::kIns,
                               key::kAltM,
                               platform::ExtendedKey(platform::scan::kAltR)};
  for (Editor e : kAllEditors) {
    for (KeyCode k : everyField) {
      SCOPED_TRACE(testing::Message() << Name(e) << " editor, key " << k);
      EditorRun run(Line::Saved);
      EXPECT_EQ(run.RunAlone(e, {k}), kExitHotKey);
      EXPECT_EQ(run.app.editor.hotKey, k);
    }
    // The call field's keys end the other editors too: control tells where they act.
    for (KeyCode k : callField) {
      SCOPED_TRACE(testing::Message() << Name(e) << " editor, key " << k);
      EditorRun run(Line::Saved);
      EXPECT_EQ(run.RunAlone(e, {k}), kExitHotKey);
      EXPECT_EQ(run.app.editor.hotKey, k);
    }
  }
}

TEST(FieldEditorHotKeyExits, ResumedEditorGoesOnWhereItStood) {
  EditorRun run(Line::NewAfterThree);
  EXPECT_EQ(run.RunAlone(Editor::Call, Keys("pa0") + std::vector<KeyCode>{key::kLeft, key::kIns}),
            kExitHotKey);
  // Typing "pa0" brings the cursor to column 17 and Left takes it back to 16, onto the 0.
  EXPECT_EQ(CursorColumn(run.app.console), kCallColumn + 2);
  // Resume keeps that column, so x replaces the 0. Had Ins switched to insert mode, the call would
  // now be "PAX0".
  EXPECT_EQ(run.RunAlone(Editor::Call, Keys("x\r"), EditorEntry::Resume), kExitAccept);
  EXPECT_EQ(run.Current().call, "PAX");
  // Started again, the cursor is back at the field's start.
  EXPECT_EQ(run.RunAlone(Editor::Call, Keys("d\r")), kExitAccept);
  // The d replaced the P, the first character, and the rest of the call was kept.
  EXPECT_EQ(run.Current().call, "DAX");
}

}  // namespace
}  // namespace kal::screens
