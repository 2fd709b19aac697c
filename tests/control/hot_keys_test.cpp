#include "control/hot_keys.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "field_editor_run.h"
#include "screens/screen_saver.h"

namespace kal::control {

using namespace console;
namespace {

using platform::KeyCode;
using screens::FieldKind;
using test::RowText;
using namespace test::field_editor;
namespace key = platform::key;

// The key table: control carries out exactly its hot keys, each key is listed once for a field,
// a key the editor or the keyer takes never ends a field, and a hot key an operator types
// ends every field (where it does not act, to be told where it does).
TEST(KeyTable, HotKeysHaveAnActionAndEachKeyIsListedOncePerField) {
  const FieldKind kinds[] = {FieldKind::Call, FieldKind::Report, FieldKind::Number,
                             FieldKind::District};
  std::span<const KeyEntry> table = KeyTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const KeyEntry& entry = table[i];
    SCOPED_TRACE(testing::Message() << "entry " << i << " " << entry.name);
    EXPECT_EQ(entry.action != nullptr, entry.taker == KeyTaker::HotKey);
    EXPECT_NE(entry.fields, 0);
    for (size_t j = i + 1; j < table.size(); ++j) {
      EXPECT_FALSE(table[j].key == entry.key && (table[j].fields & entry.fields) != 0)
          << "listed again as entry " << j;
    }
    bool extended = (entry.key & 0xFF) == 0;
    for (FieldKind kind : kinds) {
      bool acts = (entry.fields & FieldBit(kind)) != 0;
      bool leaves = extended && LeavesField(kind, static_cast<uint8_t>(entry.key >> 8));
      EXPECT_EQ(leaves, (acts || !entry.name.empty()) && entry.taker == KeyTaker::HotKey);
    }
  }
  // A key the table does not hold stays in its field.
  EXPECT_FALSE(LeavesField(FieldKind::Call, platform::scan::kAltZ));
  EXPECT_EQ(FindHotKey(FieldKind::Report, platform::scan::kAltE), nullptr);
  ASSERT_NE(FindHotKey(FieldKind::Call, platform::scan::kAltE), nullptr);
  EXPECT_EQ(FindHotKey(FieldKind::Call, platform::scan::kAltE)->name, "Alt-E");
}

// The editors run their keys from the table: each key the editor takes has an editing action,
// found for the fields where it acts and nowhere else ("+" in the district field only); a
// hot key has none, and Esc has one for after the keyer. The keyer's keys have its rules.
TEST(KeyTable, TheEditorsAndTheKeyersKeysRunTheirActionsFromTheTable) {
  const FieldKind kinds[] = {FieldKind::Call, FieldKind::Report, FieldKind::Number,
                             FieldKind::District};
  for (const KeyEntry& entry : KeyTable()) {
    SCOPED_TRACE(entry.name);
    const bool editorKey = entry.taker == KeyTaker::Editor || entry.key == platform::kKeyEsc;
    EXPECT_EQ(entry.edit != nullptr, editorKey);
    // The keyer's keys run its rules from the table; a message key names its message.
    EXPECT_EQ(entry.keyer != nullptr, entry.taker == KeyTaker::Keyer);
    EXPECT_EQ(entry.message != 0, entry.keyer == &core::MessageKey);
    if (entry.message != 0) {
      EXPECT_EQ(MessageOfKey(entry.key), entry.message);
    }
    for (FieldKind kind : kinds) {
      const bool acts = (entry.fields & FieldBit(kind)) != 0;
      EXPECT_EQ(EditingActionOf(kind, entry.key), acts ? entry.edit : nullptr);
    }
  }
  EXPECT_EQ(EditingActionOf(FieldKind::District, '+'), &screens::AcceptWithPlus);
  EXPECT_EQ(EditingActionOf(FieldKind::Call, '+'), nullptr);
  EXPECT_EQ(EditingActionOf(FieldKind::Call, 'A'), nullptr) << "a character is typed";
}

TEST(FieldEditorExits, CommonKeysInEveryEditor) {
  std::vector<ExitCase> cases;
  for (Editor e : kAllEditors) {
    bool callOrDistrict = e == Editor::Call || e == Editor::District;
    EditExit page = callOrDistrict ? kExitPageMoved : kExitReenter;
    auto add = [&](Line line, std::vector<KeyCode> keys, std::optional<EditExit> code) {
      cases.push_back({e, line, std::move(keys), code});
    };
    Line fresh = Line::NewAfterThree;
    add(fresh, kEnter, kExitAccept);
    add(fresh, {platform::kKeyTab}, kExitBack);
    add(fresh, {platform::kKeySpace}, kExitJump);
    add(fresh, {key::kHome}, kExitReenter);
    add(fresh, {key::kAltX}, kExitQuit);
    // Keys that set no code: the editor goes on and takes the Enter after them.
    for (KeyCode k :
         {kEsc, KeyCode{'-'}, key::kLeft, key::kRight, key::kEnd, key::kDel,
          platform::kKeyBackspace, key::kAltI, platform::ExtendedKey(platform::scan::kF1)}) {
      add(fresh, std::vector<KeyCode>{k} + kEnter, kExitAccept);
    }
    // Moving through the log, on the new line after three contacts...
    add(fresh, {key::kUp}, kExitReenter);
    add(fresh, {key::kPgUp}, page);
    add(fresh, {key::kCtrlHome}, kExitReenter);
    add(fresh, {key::kDown, platform::kKeyEnter}, kExitAccept);
    add(fresh, {key::kPgDn, platform::kKeyEnter}, kExitAccept);
    add(fresh, {key::kCtrlEnd, platform::kKeyEnter}, kExitAccept);
    // ...on a saved contact...
    add(Line::Saved, {key::kDown}, kExitReenter);
    add(Line::Saved, {key::kPgDn}, page);
    add(Line::Saved, {key::kCtrlEnd}, kExitReenter);
    // ...and on line 1 of an empty log.
    add(Line::EmptyLog, {key::kUp, platform::kKeyEnter}, kExitAccept);
    add(Line::EmptyLog, {key::kPgUp, platform::kKeyEnter}, kExitAccept);
    add(Line::EmptyLog, {key::kCtrlHome, platform::kKeyEnter}, kExitAccept);
    // Alt-F8 on the new line in every editor; on a saved contact in the call field only.
    add(fresh, {key::kAltF8}, kExitWiped);
    if (e == Editor::Call) {
      add(Line::Saved, {key::kAltF8}, kExitWiped);
    } else {
      add(Line::Saved, {key::kAltF8, platform::kKeyEnter}, kExitAccept);
    }
    // "+" accepts the district only.
    if (e == Editor::District) {
      add(fresh, {'+'}, kExitAccept);
    } else {
      add(fresh, {'+', platform::kKeyEnter}, kExitAccept);
    }
  }
  CheckExits(cases);
}

TEST(FieldEditorExits, HotKeysOfTheCallField) {
  Line fresh = Line::NewAfterThree;
  std::vector<ExitCase> cases = {
      {Editor::Call, fresh, {key::kAltE}, kExitReenter},
      {Editor::Call, fresh, {key::kAltB}, kExitReenter},
      // The band and period keys check the line again in place: the field goes on.
      {Editor::Call, fresh, {key::kAltF1}, std::nullopt},
      {Editor::Call, fresh, {key::kAltF2, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kAlt1}, std::nullopt},
      {Editor::Call, fresh, {key::kAlt2, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kAlt3}, std::nullopt},
      {Editor::Call, fresh, {key::kAltP}, kExitCheckAgain},
      // The dialogs get the keys that close them.
      {Editor::Call, fresh, std::vector<KeyCode>{key::kAlt4} + Keys("0\r"), kExitReenter},
      {Editor::Call, fresh, {key::kAltT, kEsc}, kExitReenter},
      {Editor::Call, Line::EmptyLog, {key::kAltS, platform::kKeyEnter, kEsc}, kExitReenter},
      {Editor::Call, Line::Saved, {key::kAltF, kEsc}, kExitReenter},
      // Alt-F works on saved contacts only; Alt-D only with DBASE on.
      {Editor::Call, fresh, {key::kAltF, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kAltD, platform::kKeyEnter}, kExitAccept},
      // Help and Ins keep the call field open.
      {Editor::Call, fresh, {key::kAltH, kEsc, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kIns, platform::kKeyEnter}, kExitAccept},
      {Editor::Call, fresh, {key::kIns}, std::nullopt},
      {Editor::Call, fresh, {key::kAltM, platform::kKeyEnter}, kExitAccept},
  };
  // The other editors say where they act and go on.
  for (Editor e : {Editor::RstSent, Editor::RstReceived, Editor::Number, Editor::District}) {
    for (KeyCode k :
         {key::kAltE, key::kAltB, key::kAltF1, key::kAlt2, key::kAltP, key::kAlt4, key::kAltT,
          key::kAltS, key::kAltF, key::kAltD, key::kAltH, key::kIns, key::kAltM}) {
      cases.push_back({e, Line::Saved, std::vector<KeyCode>{k} + kEnter, kExitAccept});
    }
  }
  CheckExits(cases);
}

TEST(FieldEditorHotKeys, AltF8MarksASavedContactFromTheCallFieldOnly) {
  EditorRun report(Line::Saved);
  EXPECT_EQ(report.Run(Editor::RstSent, {key::kAltF8, platform::kKeyEnter}), kExitAccept);
  EXPECT_EQ(report.Current().district, "NH");
  EXPECT_EQ(report.Current().points, 2);

  EditorRun call(Line::Saved);
  EXPECT_EQ(call.Run(Editor::Call, {key::kAltF8}), kExitWiped);
  const core::QsoRecord& r = call.Current();
  EXPECT_EQ(r.district, core::kInvalidMark);
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.call, "DL2AB");  // a saved contact keeps everything else
  EXPECT_EQ(r.numberReceived, "002");
  EXPECT_EQ(r.time, "1202");
  EXPECT_EQ(RowText(call.app, 8, 42, 43), "■■");
  EXPECT_EQ(RowText(call.app, 8, 50, 50), "0");
  // Re-scored: the other two contacts' points remain, the mark no longer opens NH.
  EXPECT_EQ(call.app.tally.periodPoints[1], 4);
  EXPECT_EQ(r.multiplier, "");
}

TEST(FieldEditorHotKeys, AltF8WipesTheNewLineButKeepsReportsBandAndPeriod) {
  EditorRun run(Line::NewAfterThree);
  core::QsoRecord& r = run.Current();
  r.call.assign("OH2XYZ");
  r.rstSent.assign("57");
  r.numberReceived.assign("012");
  r.district.assign("ZH");
  r.time.assign("1130");
  r.date.assign("211226");
  r.points = 2;
  r.band.assign("40");
  r.period = 3;
  DrawLogLine(run.app.console, run.app.log, 4, 4);
  EXPECT_EQ(run.Run(Editor::Number, {key::kAltF8}), kExitWiped);
  for (const auto& field :
       {r.call.str(), r.numberReceived.str(), r.district.str(), r.time.str(), r.date.str()}) {
    EXPECT_EQ(field, "");
  }
  EXPECT_EQ(r.points, 0);
  EXPECT_EQ(r.rstSent, "57");
  EXPECT_EQ(r.rstReceived, "59");
  EXPECT_EQ(r.band, "40");
  EXPECT_EQ(r.period, 3);
  EXPECT_EQ(r.number, "   4");
  EXPECT_EQ(RowText(run.app, 10, 37, 46),
            std::string(9, ' ') + "4");  // blanks, then the "4" of "40"
}

TEST(FieldEditorHotKeys, InsChecksTheCallAndKeepsTheCursorInTheField) {
  std::vector<KeyCode> keys = Keys("PA0") + std::vector<KeyCode>{key::kLeft, key::kIns};
  EditorRun stopped(Line::NewAfterThree);
  stopped.app.view.lastDupe = true;  // cleared when the call editor starts
  EXPECT_EQ(stopped.Run(Editor::Call, keys), std::nullopt);
  EXPECT_FALSE(stopped.app.view.lastDupe);
  EXPECT_EQ(CursorColumn(stopped.app.console), kCallColumn + 2);
  EXPECT_EQ(CursorRow(stopped.app.console), 4);

  // The next key still lands on the noted place: X replaces the 0.
  EditorRun goingOn(Line::NewAfterThree);
  EXPECT_EQ(goingOn.Run(Editor::Call, keys + Keys("x\r")), kExitAccept);
  EXPECT_EQ(goingOn.Current().call, "PAX");
  EXPECT_FALSE(goingOn.app.editor.insertMode);  // Ins is not the insert switch

  // A call worked before on the line's band and period is a duplicate.
  EditorRun dupe(Line::NewAfterThree);
  EXPECT_EQ(dupe.Run(Editor::Call, Keys("dl2ab") + std::vector<KeyCode>{key::kIns}), std::nullopt);
  EXPECT_TRUE(dupe.app.view.lastDupe);
  EXPECT_EQ(CursorColumn(dupe.app.console), kCallColumn + 5);
  EditorRun otherBand(Line::NewAfterThree);
  otherBand.Current().band.assign("40");
  EXPECT_EQ(otherBand.Run(Editor::Call, Keys("dl2ab") + std::vector<KeyCode>{key::kIns}),
            std::nullopt);
  EXPECT_FALSE(otherBand.app.view.lastDupe);
}

TEST(FieldEditorHotKeys, HelpReturnsToTheSameCallField) {
  EditorRun run(Line::NewAfterThree);
  EXPECT_EQ(run.Run(Editor::Call,
                    Keys("dl") + std::vector<KeyCode>{key::kAltH, kEsc} + Keys("1") + kEnter),
            kExitAccept);
  EXPECT_EQ(run.Current().call, "DL1");
  EXPECT_EQ(RowText(run.app, 10, 15, 28), "DL1           ");
  EXPECT_EQ(test::AttrAt(run.app, 17, 10), 0x2F);
  EXPECT_EQ(CursorColumn(run.app.console), kCallColumn + 3);
}

TEST(FieldEditorHotKeys, ScreenSaverStopsTheWorkedTimeOnlyWhileItRuns) {
  EditorRun run(Line::NewAfterThree);
  run.app.header.ownCall.assign("9A1KDE");
  EXPECT_EQ(screens::SaverBanner(run.app.header.ownCall.view()),
            "KALDERON TEST ver 3.3\xE1  op.9A1KDE");
  EXPECT_EQ(run.Run(Editor::Call, {key::kAltM, 'k', platform::kKeyEnter}), kExitAccept);
  EXPECT_TRUE(run.app.workedTime.running);
  EXPECT_EQ(run.Current().call, "K");  // the key that ended the saver is typed
  EXPECT_EQ(test::AttrAt(run.app, 15, 10), 0x2F);
}

}  // namespace
}  // namespace kal::control
