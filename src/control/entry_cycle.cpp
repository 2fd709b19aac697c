// The entry cycle: the line at currentIndex is taken through its fields by the field editors,
// moved between them by each editor's exit code, checked when the call field is left, and
// completed (validated, stamped, scored, saved) by Enter in the district field.
#include "control/entry_cycle.h"

#include <string>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/commands.h"
#include "control/contact_scoring.h"
#include "control/contest_recording.h"
#include "control/hot_keys.h"
#include "control/keyer.h"
#include "control/rig_control.h"
#include "control/station_net.h"
#include "core/call_database.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "core/qso_record.h"
#include "platform/common/concat.h"
#include "platform/files/file_lock.h"
#include "scoring/duplicate_check.h"
#include "scoring/score_tally.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"

namespace kal::control {
namespace {

using console::EditExit;
namespace col = screens;  // the field columns live with the main screen

constexpr int kZeroPadWidth = 3;
constexpr size_t kCallCells = 14;

enum class Step { LineStart, RstSent, RstReceived, NumberReceived, District, CompleteLine };

// Writes text at a window column of the entry line's row.
void DrawAt(App& app, int column, std::string_view text) {
  screens::WriteInRow(app.console, column, app.view.currentRow, text);
}

void DrawPoints(App& app) {
  screens::ShowPoints(app.console, app.view.currentRow, app.log.Current().points);
}

void DrawCall(App& app, const core::QsoRecord& rec) {
  std::string call = rec.call.str();
  call.resize(kCallCells, ' ');
  DrawAt(app, col::kCallColumn, call);
}

// The call check. A command typed on a saved contact runs with the contact's own call back in
// its record and on screen, so that nothing it writes or saves holds the command word; on the
// new line the call field is emptied after a command.
void CheckLineCall(App& app);

bool CheckCall(App& app, const core::CountedString<14>* savedCall) {
  core::QsoRecord& rec = app.log.Current();
  std::string command = rec.call.str();
  if (savedCall != nullptr) {
    std::string_view typedOver = CommandTypedOver(command, savedCall->view());
    if (!typedOver.empty()) command = typedOver;
    if (command.empty() || IsCommand(command)) {
      rec.call = *savedCall;
      DrawCall(app, rec);
      RunCommand(app, command);
      if (CommandChecksCallAgain(command)) CheckLineCall(app);
      return true;
    }
  } else if (RunCommand(app, command)) {
    rec.call.clear();
    return true;
  }
  CheckLineCall(app);
  return false;
}

// The duplicate check and database look-up of the line's call, and its points.
void CheckLineCall(App& app) {
  core::QsoRecord& rec = app.log.Current();
  app.view.lastDupe = CheckDuplicate(app, rec.call.view(), rec.band.view(), rec.period);
  if (!app.view.lastDupe && app.switches.dbaseOn && !rec.call.empty()) {
    LookUpCall(app, rec.call.view());
  }
  DrawAt(app, col::kDistrictColumn, rec.district.empty() ? "    " : rec.district.str());
  // A contact marked invalid keeps its 0 points whatever the check says.
  const bool marked = rec.district == core::kInvalidMark;
  rec.points = app.view.lastDupe || marked ? 0 : 2;
  DrawPoints(app);
}

// The line below the last contact of a full log: its call field takes commands only; a call
// typed there is refused with the log-full notice.
Step CommandLine(App& app) {
  core::QsoRecord& line = app.log.Current();
  line.band.assign(core::BandText(app.slot.currentBand));
  line.period = static_cast<uint8_t>(app.slot.currentPeriod);
  screens::DrawLogLine(app.console, app.log, app.log.currentIndex, app.view.currentRow);
  EditExit exit = EditCallField(app, line.call);
  app.view.lastExit = exit;
  if (exit == console::kExitQuit) {
    ConfirmQuit(app);
  } else if (exit == console::kExitAccept || exit == console::kExitBack ||
             exit == console::kExitJump || exit == console::kExitCheckAgain) {
    std::string text = line.call.str();
    line.call.clear();
    if (!RunCommand(app, text)) screens::ShowNotice(app.console, kLogFullNotice);
  }
  return Step::LineStart;
}

// A saved contact's call corrected: which contact this makes a duplicate, or no longer one, is
// said on the notice line (a contact keeps the points it was stored with).
void TellCallCorrection(App& app, int slot, const core::CountedString<14>& callBefore) {
  const std::string notice = CallCorrectionNotice(app.log, slot, callBefore);
  if (!notice.empty()) screens::ShowNotice(app.console, notice);
}

// Prepares and draws the line, then runs the call field; returns the next step.
Step LineStart(App& app) {
  if (app.log.OnCommandLine()) return CommandLine(app);
  core::QsoRecord& rec = app.log.Current();
  const bool savedContact = !app.log.OnNewLine();
  const int slot = app.log.currentIndex;
  const core::CountedString<14> callBefore = rec.call;
  if (app.log.OnNewLine()) {
    rec.band.assign(core::BandText(app.slot.currentBand));
    rec.rstSent.assign("59");
    rec.rstReceived.assign("59");
    rec.period = static_cast<uint8_t>(app.slot.currentPeriod);
  }
  DrawAt(app, col::kNumberColumn, rec.number.str() + " ");
  DrawAt(app, col::kTimeColumn, rec.time.str() + " ");
  DrawAt(app, col::kRstSentColumn, rec.rstSent.str() + " ");
  DrawAt(app, col::kRstReceivedColumn, rec.rstReceived.str() + " ");
  DrawAt(app, col::kPeriodColumn, platform::Concat("(", std::to_string(rec.period), ")"));
  DrawAt(app, col::kBandColumn, rec.band.view());
  DrawAt(app, col::kMultiplierColumn, rec.multiplier.view());
  // Points come with a checked call: the new line shows none before it has one.
  if (!savedContact && rec.call.empty()) DrawAt(app, col::kPointsColumn, " ");

  EditExit exit = EditCallField(app, rec.call);
  app.view.lastExit = exit;
  const bool enterSends =
      exit == console::kExitAccept && app.keyer.enterSends && !savedContact && app.log.OnNewLine();

  if (app.log.Current().call.empty()) {
    if (enterSends) {
      CallCq(app);
      return Step::LineStart;
    }
    if (exit == console::kExitAccept) return Step::RstSent;
    if (exit == console::kExitBack) return Step::RstReceived;
    if (exit == console::kExitJump) return Step::District;
  }
  DrawAt(app, col::kCallColumn, app.log.Current().call.view());
  switch (exit) {
    case console::kExitAccept:
    case console::kExitBack:
    case console::kExitJump:
    case console::kExitCheckAgain:
      // A browse key never ends the call field with these codes: the line is still the one
      // whose call was saved above.
      if (CheckCall(app, savedContact ? &callBefore : nullptr)) return Step::LineStart;
      if (savedContact) TellCallCorrection(app, slot, callBefore);
      if (!savedContact && exit != console::kExitCheckAgain) NoteCallEntered(app);
      if (enterSends) {
        // The runner's next word is the exchange, and the next thing to type its number.
        PlayMessage(app, core::kExchangeMessage, true);
        return Step::NumberReceived;
      }
      if (exit == console::kExitAccept) return Step::RstSent;
      if (exit == console::kExitBack) return Step::RstReceived;
      if (exit == console::kExitJump) return Step::NumberReceived;
      return Step::LineStart;
    case console::kExitQuit:
      ConfirmQuit(app);
      return Step::LineStart;
    default:
      // A browse key may have left the line with its call changed: it is told all the same.
      if (savedContact) TellCallCorrection(app, slot, callBefore);
      return Step::LineStart;
  }
}

// One of the three fields after the call: where each exit code leads.
struct FieldRoutes {
  Step accept, back, jump, self;
};

Step Route(App& app, EditExit exit, const FieldRoutes& routes) {
  switch (exit) {
    case console::kExitAccept:
      return routes.accept;
    case console::kExitBack:
      return routes.back;
    case console::kExitJump:
      return routes.jump;
    case console::kExitWiped:
      return Step::LineStart;
    case console::kExitQuit:
      ConfirmQuit(app);
      return routes.self;
    default:  // re-enter, page moved
      return routes.self;
  }
}

// After a field editor returns, its field is redrawn from the line now current: a browse key
// inside the editor may have moved to another line and row.
Step ReportSent(App& app) {
  core::QsoRecord& rec = app.log.Current();
  EditExit exit = EditReportField(app, col::kRstSentColumn, rec.rstSent);
  app.view.lastExit = exit;
  DrawAt(app, col::kRstSentColumn, app.log.Current().rstSent.str() + " ");
  return Route(app, exit, {Step::RstReceived, Step::LineStart, Step::RstReceived, Step::RstSent});
}

Step ReportReceived(App& app) {
  core::QsoRecord& rec = app.log.Current();
  EditExit exit = EditReportField(app, col::kRstReceivedColumn, rec.rstReceived);
  app.view.lastExit = exit;
  DrawAt(app, col::kRstReceivedColumn, app.log.Current().rstReceived.str() + " ");
  return Route(app, exit,
               {Step::NumberReceived, Step::RstSent, Step::NumberReceived, Step::RstReceived});
}

Step NumberReceived(App& app) {
  core::QsoRecord& rec = app.log.Current();
  EditExit exit = EditNumberField(app, rec.numberReceived);
  app.view.lastExit = exit;
  if (!rec.numberReceived.empty() && rec.numberReceived.size() < kZeroPadWidth) {
    std::string padded = rec.numberReceived.str();
    padded.insert(0, kZeroPadWidth - padded.size(), '0');
    rec.numberReceived.assign(padded);
  }
  DrawAt(app, col::kNumberReceivedColumn, app.log.Current().numberReceived.view());
  return Route(app, exit,
               {Step::District, Step::RstReceived, Step::LineStart, Step::NumberReceived});
}

Step District(App& app) {
  core::QsoRecord& rec = app.log.Current();
  EditExit exit = EditDistrictField(app, rec.district);
  app.view.lastExit = exit;
  const core::QsoRecord& now = app.log.Current();
  if (!now.district.empty()) DrawAt(app, col::kDistrictColumn, now.district.view());
  // A line without a call cannot be completed.
  if (app.log.Current().call.empty()) return Step::LineStart;
  return Route(app, exit,
               {Step::CompleteLine, Step::NumberReceived, Step::LineStart, Step::District});
}

// Moves to the start of the next row of the log window; on the last row the window scrolls.
void EndLogLine(App& app) {
  screens::EndLogLine(app.console, app.view.currentRow);
}

// Enter in the district field of a line with a call: validate, stamp, score and save.
Step CompleteLine(App& app) {
  core::ContestLog& log = app.log;
  core::QsoRecord& rec = log.Current();
  bool newLine = app.log.OnNewLine();
  rec.number.assign(core::RightAligned(log.currentIndex, 4));

  // A line marked invalid (Alt-F8) keeps its mark and is saved with it.
  bool marked = rec.district == core::kInvalidMark;
  if (!marked && core::IsUnknownDistrict(app.districts, rec.district.view())) {
    screens::ShowNotice(app.console, UnknownDistrictNotice(rec.district.view()));
    rec.district.clear();
    return Step::District;
  }
  // Until it is completed the new line is on the radio's band.
  if (newLine) FollowRadioNow(app);
  if (app.view.lastDupe || marked) rec.points = 0;
  DrawPoints(app);
  if (newLine) {
    rec.time.assign(control::QsoTimeText(app.clock, app.clockState));
    rec.date.assign(control::QsoDateText(app.clock, app.clockState));
    DrawAt(app, col::kTimeColumn, rec.time.view());
  }
  int missing = core::CheckLineComplete(log, log.currentIndex);
  if (missing == 1) return Step::NumberReceived;
  if (missing == 2) return Step::District;

  if (app.switches.dbaseOn && !marked && !app.db.dbFound) {
    LearnCall(app, rec.call.view(), rec.district.view());
  }
  // The line being stored, new or old, counts with the stored contacts.
  Rescore(app, log.currentIndex);
  // What the check area listed was about this line's call: the next line starts without it.
  ClearCheckArea(app);
  EndLogLine(app);
  platform::KeepLogLockOrFail(app.logLock, app.names.logName);
  core::SaveRecordAtSlot(log, app.names.logFileName, log.currentIndex);
  KeepContactFrequency(app, log.currentIndex, newLine);
  if (newLine) NoteContactSaved(app, log.currentIndex);
  ++log.currentIndex;
  if (log.currentIndex > log.nextIndex) log.nextIndex = log.currentIndex;
  ShareSavedContacts(app);  // to the other computers at once, not at the next tick
  app.changed.statistics = true;
  if (newLine && log.OnCommandLine()) screens::ShowNotice(app.console, kLogFullNotice);
  if (newLine && app.keyer.enterSends) PlayMessage(app, core::kThanksMessage, true);
  if (app.view.currentRow < screens::kLogRows) ++app.view.currentRow;
  app.view.lastDupe = false;
  return Step::LineStart;
}

}  // namespace

std::string UnknownDistrictNotice(std::string_view district) {
  return platform::Concat("UNKNOWN DISTRICT ", district, ": SEE LIST");
}

std::string LogFullNotice(const core::ContestLog& log) {
  if (log.recordsNotLoaded == 0) return kLogFullNotice;
  return "Log full: " + std::to_string(log.recordsNotLoaded) + " QSOs not loaded";
}

void EntryCycle(App& app) {
  Step step = Step::LineStart;
  for (;;) {
    // A browse key may have moved onto the command line of a full log; only its call field
    // opens there.
    if (app.log.OnCommandLine()) step = Step::LineStart;
    const bool beganOnStoredLine = !app.log.OnNewLine();
    switch (step) {
      case Step::LineStart:
        step = LineStart(app);
        break;
      case Step::RstSent:
        step = ReportSent(app);
        break;
      case Step::RstReceived:
        step = ReportReceived(app);
        break;
      case Step::NumberReceived:
        step = NumberReceived(app);
        break;
      case Step::District:
        step = District(app);
        break;
      case Step::CompleteLine:
        step = CompleteLine(app);
        break;
    }
    // Whatever the step changed in a stored contact (its call's points, district, band or
    // period), the statistics show the log as it now stands. A step on the new line changes
    // no stored contact (storing it counts it), so the count stands.
    if ((beganOnStoredLine || !app.log.OnNewLine()) && RecountLog(app)) {
      app.changed.statistics = true;
    }
    // The step ends: what it changed in the statistics is drawn, once.
    ShowChangedStatistics(app);
  }
}

}  // namespace kal::control
