#include "control/hot_keys.h"

#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/contact_scoring.h"
#include "control/contest_reports.h"
#include "control/log_browsing.h"
#include "control/log_search.h"
#include "control/rig_control.h"
#include "control/run_frequency.h"
#include "core/call_database.h"
#include "platform/keys.h"
#include "screens/help_page.h"
#include "screens/main_screen.h"
#include "screens/screen_saver.h"

namespace kal::control {
namespace {

namespace scan = platform::scan;
using screens::FieldKind;

void BackToField(App& app, const OpenField& f) {
  screens::ReturnToField(app.console, app.editor, f.column, app.run.currentRow);
}

// Ins: the duplicate check of the call as it stands, the cursor staying where it was.
void DuplicateCheckNow(App& app, const OpenField& f) {
  const core::QsoRecord& line = app.log.Current();
  app.run.lastDupe = CheckDuplicate(app, f.text, line.band.view(), line.period);
  BackToField(app, f);
}

// Moving through the log, from every field.
EditExit Browse(App& app, const OpenField& f, uint8_t code) {
  const core::ContestLog& log = app.log;
  bool pagesReturnMoved = f.kind == FieldKind::Call || f.kind == FieldKind::District;
  EditExit pageCode = pagesReturnMoved ? console::kExitPageMoved : console::kExitReenter;
  bool atFirst = log.currentIndex <= 1;
  bool atLast = log.currentIndex >= log.nextIndex;
  switch (code) {
    case scan::kUp:
      if (atFirst) return console::kExitNone;
      LineUp(app);
      return console::kExitReenter;
    case scan::kDown:
      if (atLast) return console::kExitNone;
      LineDown(app);
      return console::kExitReenter;
    case scan::kPgUp:
      if (atFirst) return console::kExitNone;
      PageBack(app);
      return pageCode;
    case scan::kPgDn:
      if (atLast) return console::kExitNone;
      PageForward(app);
      return pageCode;
    case scan::kCtrlHome:
      if (atFirst) return console::kExitNone;
      ScrollToStart(app);
      return console::kExitReenter;
    case scan::kCtrlEnd:
      if (atLast) return console::kExitNone;
      ScrollToEnd(app);
      return console::kExitReenter;
    default:
      return console::kExitNone;
  }
}

// The call field's band, period, dialog and check keys.
EditExit CallHotKey(App& app, const OpenField& f, uint8_t code) {
  core::ContestLog& log = app.log;
  switch (code) {
    case scan::kAltE:
      JumpToEnd(app);
      return console::kExitReenter;
    case scan::kAltT:
      control::ConfirmTime(app);
      return console::kExitReenter;
    case scan::kAltB:
      JumpToBegin(app);
      return console::kExitReenter;
    case scan::kAltF1:
    case scan::kAltF2:
      TuneToBand(app, code - 103);
      ChangeBand(app, code - 103);
      return console::kExitCheckAgain;
    case scan::kAlt1:
    case scan::kAlt2:
    case scan::kAlt3:
      ChangePeriod(app, code - 119);
      return console::kExitCheckAgain;
    case scan::kAlt4:
      JumpToNumber(app);
      return console::kExitReenter;
    case scan::kAltP:
      return console::kExitCheckAgain;
    case scan::kAltD:
      if (app.run.dbaseOn) {
        SearchCallDatabase(app);
        BackToField(app, f);
      }
      return console::kExitNone;
    case scan::kAltF:
      if (log.currentIndex < log.nextIndex) {
        control::EditQsoDateTime(app);
        console::SetBackground(app.console, console::kGreen);
        return console::kExitReenter;
      }
      return console::kExitNone;
    case scan::kAltS:
      SearchLog(app);
      return console::kExitReenter;
    case scan::kAltH:
      screens::ShowHelp(app.console);
      console::SetBackground(app.console, console::kGreen);
      BackToField(app, f);
      return console::kExitKeepEditing;
    case scan::kAltR:
      ShowRate(app);
      console::SetBackground(app.console, console::kGreen);
      BackToField(app, f);
      return console::kExitKeepEditing;
    case scan::kAltM:
      app.run.workedTimeRunning = false;
      screens::RunScreenSaver(app.console, app.random, app.run.workedTimeRunning,
                              screens::SaverBanner(app.header.ownCall.view()));
      app.run.workedTimeRunning = true;
      console::SetBackground(app.console, console::kGreen);
      console::SetTextColour(app.console, console::kWhite);
      BackToField(app, f);
      return console::kExitNone;
    case scan::kAltQ:
      BackToCqFrequency(app);
      BackToField(app, f);
      return console::kExitNone;
    case scan::kIns:
      DuplicateCheckNow(app, f);
      return console::kExitKeepEditing;
    default:
      return console::kExitNone;
  }
}

// Runs an editor until it ends with a code of its own or a hot key that ends the field.
template <std::size_t N, typename Editor>
EditExit EditWithHotKeys(App& app, FieldKind kind, int column, core::CountedString<N>& text,
                         Editor edit) {
  if (kind == FieldKind::Call) app.run.lastDupe = false;
  screens::EditorEntry entry = screens::EditorEntry::Start;
  for (;;) {
    screens::EntryLine line = EntryLineOf(app);
    EditExit exit = edit(line, entry);
    if (exit != console::kExitHotKey) return exit;
    EditExit carried = CarryOutHotKey(app, {kind, column, text.str()}, app.editor.hotKey);
    bool goesOn = carried == console::kExitNone ||
                  (kind == FieldKind::Call && carried == console::kExitKeepEditing);
    if (!goesOn) return carried;
    entry = screens::EditorEntry::Resume;
  }
}

}  // namespace

screens::EntryLine EntryLineOf(App& app) {
  return {app.console,   app.editor,     app.log, app.run.currentRow, app.rig.radio != nullptr,
          app.run.chkOn, &app.net.index};
}

EditExit CarryOutHotKey(App& app, const OpenField& field, platform::KeyCode key) {
  const core::ContestLog& log = app.log;
  const auto code = static_cast<uint8_t>(key >> 8);
  if (screens::MovesThroughLog(code)) return Browse(app, field, code);
  switch (code) {
    case scan::kAltF8:
      // Only the call field may mark a saved contact; the others wipe the new line only.
      if (field.kind != FieldKind::Call && log.currentIndex != log.nextIndex) {
        return console::kExitNone;
      }
      WipeOrMarkInvalid(app, log.currentIndex);
      return console::kExitWiped;
    case scan::kRadioBand:
      // The field goes on as it stood: the cursor and what was typed stay.
      FollowRadioBand(app);
      BackToField(app, field);
      return console::kExitNone;
    default:
      return field.kind == FieldKind::Call ? CallHotKey(app, field, code) : console::kExitNone;
  }
}

EditExit EditCallField(App& app, core::CountedString<14>& call) {
  return EditWithHotKeys(app, FieldKind::Call, screens::kCallColumn, call,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::CallFieldEditor(line, call, entry);
                         });
}

EditExit EditReportField(App& app, int column, core::CountedString<3>& report) {
  return EditWithHotKeys(app, FieldKind::Report, column, report,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::ReportFieldEditor(line, column, report, entry);
                         });
}

EditExit EditNumberField(App& app, core::CountedString<4>& numberReceived) {
  return EditWithHotKeys(app, FieldKind::Number, screens::kNumberReceivedColumn, numberReceived,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::NumberFieldEditor(line, numberReceived, entry);
                         });
}

EditExit EditDistrictField(App& app, core::CountedString<2>& district) {
  return EditWithHotKeys(app, FieldKind::District, screens::kDistrictColumn, district,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::DistrictFieldEditor(line, district, entry);
                         });
}

void WipeOrMarkInvalid(App& app, int slot) {
  core::ContestLog& log = app.log;
  if (slot < 1 || slot > log.capacity || static_cast<size_t>(slot) > log.records.size()) return;
  core::QsoRecord& r = log.Slot(slot);
  if (slot == log.nextIndex) {
    r.date.clear();
    r.time.clear();
    r.call.clear();
    r.numberReceived.clear();
    r.district.clear();
    r.points = 0;
    screens::ShowWipedLine(app.console, app.run.currentRow);
    return;
  }
  r.district.assign(core::kInvalidMark);
  r.points = 0;
  screens::ShowInvalidMark(app.console, app.run.currentRow);
  Rescore(app, slot);
  ShowStatistics(app);
}

}  // namespace kal::control
