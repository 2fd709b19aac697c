/*
 * Lets the operator edit one field of the entry line while keys that reach beyond it are carried
 * out. Each Edit...Field function runs its screen editor inside EditWithHotKeys. When the editor
 * stops on a hot key, CarryOutHotKey looks the key up in kKeys and runs its action, and the
 * returned code decides whether the editor resumes or the caller gets the code. The same table
 * answers the editors, through the pointers set in NewEditorState, and the voice keyer, through
 * KeyerStepOf, so a key's behaviour is changed in its row. Actions work on the shared App and
 * leave flags such as changed.statistics, which are shown once the action has returned.
 */
#include "control/hot_keys.h"

#include "control/app.h"
#include "control/call_lookup.h"
#include "control/clock_tick.h"
#include "control/contact_scoring.h"
#include "control/contest_recording.h"
#include "control/contest_reports.h"
#include "control/keyer.h"
#include "control/log_browsing.h"
#include "control/log_search.h"
#include "control/rig_control.h"
#include "control/run_frequency.h"
#include "control/station_talk.h"
#include "core/call_database.h"
#include "platform/common/concat.h"
#include "platform/terminal/keys.h"
#include "screens/help_page.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"
#include "screens/screen_saver.h"

namespace kal::control {
namespace {

namespace scan = platform::scan;
using screens::FieldKind;

// The row is read at the time of the call, not when the field was left, so an action that moved
// currentRow puts the cursor on the new row. Actions that draw elsewhere call this last.
void BackToField(App& app, const OpenField& f) {
  screens::ReturnToField(app.console, app.editor, f.column, app.view.currentRow);
}

// Ins: the duplicate check of the call as it stands, the cursor staying where it was.
void DuplicateCheckNow(App& app, const OpenField& f) {
  // The call is the field's text as it stood when the editor stopped, while band and period come
  // from the line in the log. The answer stays in lastDupe until the call field is opened anew.
  const core::QsoRecord& line = app.log.Current();
  app.view.lastDupe = CheckDuplicate(app, f.text, line.band.view(), line.period);
  BackToField(app, f);
}

// Moving through the log, from every field.
EditExit Browse(App& app, const OpenField& f, uint8_t code) {
  const core::ContestLog& log = app.log;
  // Only paging tells the fields apart: from the call or district field it ends with
  // kExitPageMoved, from a report or number field with kExitReenter. The line and scroll keys give
  // kExitReenter in every field.
  bool pagesReturnMoved = f.kind == FieldKind::Call || f.kind == FieldKind::District;
  EditExit pageCode = pagesReturnMoved ? console::kExitPageMoved : console::kExitReenter;
  // Slots count from 1 and nextIndex is the new line, so both limits are tested before anything
  // moves. With nextIndex 5, Down on slot 4 moves to the new line, while Down on slot 5 returns
  // kExitNone and the field simply goes on.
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

// The table holds plain function pointers with no room for an argument, so each scan code gets its
// own instance with the HotKeyAction signature.
template <uint8_t code>
EditExit BrowseKey(App& app, const OpenField& f) {
  return Browse(app, f, code);
}

// Alt-F8: only the call field may mark a saved contact; the others wipe the new line only.
EditExit WipeKey(App& app, const OpenField& f) {
  const core::ContestLog& log = app.log;
  // kExitNone leaves the field open, so Alt-F8 pressed in the number field of a saved contact
  // changes nothing.
  if (f.kind != FieldKind::Call && !log.OnNewLine()) return console::kExitNone;
  WipeOrMarkInvalid(app, log.currentIndex);
  return console::kExitWiped;
}

// The radio changed band: the field goes on as it stood, the cursor and what was typed stay.
EditExit RadioBandKey(App& app, const OpenField& f) {
  FollowRadioBand(app);
  BackToField(app, f);
  return console::kExitNone;
}

// kExitReenter ends the field whatever its kind, because EditWithHotKeys passes it on. The actions
// that may leave another line current, or new data in it, return it instead of resuming an editor
// opened on the old state.
EditExit EndKey(App& app, const OpenField&) {
  JumpToEnd(app);
  return console::kExitReenter;
}

EditExit TimeKey(App& app, const OpenField&) {
  control::ConfirmTime(app);
  return console::kExitReenter;
}

EditExit BeginKey(App& app, const OpenField&) {
  JumpToBegin(app);
  return console::kExitReenter;
}

// A band or period key has changed the line: it is checked again in place, the field going
// on with the cursor where it was. A saved contact counts afresh at once, and the operator is
// told which other contact with its call this makes a duplicate, or no longer one.
void LineChangedInPlace(App& app, const OpenField& f, const std::vector<int>& dupesBefore) {
  // The order matters: the line is checked with its new band or period, then the log is recounted,
  // and only then is the notice worked out against dupesBefore. The new line is no saved contact
  // yet, so it skips the recount and the notice. The changed flag is only set here; CarryOutHotKey
  // shows the statistics after the action.
  CheckLineAgainInPlace(app);
  core::ContestLog& log = app.log;
  if (!log.OnNewLine()) {
    if (RecountLog(app)) app.changed.statistics = true;
    const std::string notice = DuplicateChangeNotice(log, log.currentIndex, dupesBefore);
    if (!notice.empty()) screens::ShowNotice(app.console, notice);
  }
  BackToField(app, f);
}

// Must be called before the band or period changes, since the notice compares the duplicates
// before and after. It takes the call from the saved slot, not from the text being typed. On the
// new line the empty list is enough, because LineChangedInPlace does not use it there.
std::vector<int> DuplicatesBefore(const App& app) {
  if (app.log.OnNewLine()) return {};
  return DuplicatesOfCall(app.log, app.log.Slot(app.log.currentIndex).call.view());
}

// The band is a template argument for the same reason as in BrowseKey; the table uses 1 for Alt-F1
// and 2 for Alt-F2. The duplicates are gathered first, and the radio is tuned before ChangeBand
// alters the line.
template <int band>
EditExit BandKey(App& app, const OpenField& f) {
  const std::vector<int> dupesBefore = DuplicatesBefore(app);
  TuneToBand(app.rig, app.log, band);
  ChangeBand(app, band);
  LineChangedInPlace(app, f, dupesBefore);
  return console::kExitNone;
}

template <int period>
EditExit PeriodKey(App& app, const OpenField& f) {
  const std::vector<int> dupesBefore = DuplicatesBefore(app);
  ChangePeriod(app, period);
  LineChangedInPlace(app, f, dupesBefore);
  return console::kExitNone;
}

EditExit NumberKey(App& app, const OpenField&) {
  JumpToNumber(app);
  return console::kExitReenter;
}

// Does no work itself: the code is neither kExitNone nor kExitKeepEditing, so it ends the field
// and the check is left to whoever called the field editor.
EditExit PartialCheckKey(App&, const OpenField&) {
  return console::kExitCheckAgain;
}

EditExit DatabaseKey(App& app, const OpenField& f) {
  // With the database switched off the key does nothing and the field goes on. The cursor needs no
  // return then, as nothing was drawn.
  if (app.switches.dbaseOn) {
    SearchCallDatabase(app);
    BackToField(app, f);
  }
  return console::kExitNone;
}

EditExit DateTimeKey(App& app, const OpenField&) {
  const core::ContestLog& log = app.log;
  // Only a saved contact, a slot below nextIndex, has its date and time corrected here. On the new
  // line kExitNone keeps the field open.
  if (log.currentIndex < log.nextIndex) {
    control::EditQsoDateTime(app);
    screens::ResumeEntryBackground(app.console);
    return console::kExitReenter;
  }
  return console::kExitNone;
}

EditExit SearchKey(App& app, const OpenField&) {
  SearchLog(app);
  return console::kExitReenter;
}

// kExitKeepEditing lets only the call field go on; in any other field EditWithHotKeys would end
// the field with it. The actions returning it are therefore entered in the table as kCallOnly, and
// widening their fields would change what they do. The background is restored before the cursor
// goes back.
EditExit HelpKey(App& app, const OpenField& f) {
  screens::ShowHelp(app.console);
  screens::ResumeEntryBackground(app.console);
  BackToField(app, f);
  return console::kExitKeepEditing;
}

EditExit RateKey(App& app, const OpenField& f) {
  ShowRate(app);
  screens::ResumeEntryBackground(app.console);
  BackToField(app, f);
  return console::kExitKeepEditing;
}

EditExit TalkKey(App& app, const OpenField& f) {
  TalkToStations(app);
  screens::ResumeEntryBackground(app.console);
  BackToField(app, f);
  return console::kExitKeepEditing;
}

EditExit SaverKey(App& app, const OpenField& f) {
  // The saver hides the TX status: nothing goes out while it runs.
  KeyboardTaken(app);
  // Cleared before the saver starts and set again once it has returned, so the time behind the
  // saver is not marked as running. The colours come back before the cursor does.
  app.workedTime.running = false;
  screens::RunScreenSaver(app.console, app.random, app.workedTime.running,
                          screens::SaverBanner(app.header.ownCall.view()));
  app.workedTime.running = true;
  screens::ResumeEntryColours(app.console);
  BackToField(app, f);
  return console::kExitNone;
}

EditExit CqFrequencyKey(App& app, const OpenField& f) {
  BackToCqFrequency(app);
  BackToField(app, f);
  return console::kExitNone;
}

// Alt-L on a saved contact: its audio from the contest recording, played here only.
EditExit ListenKey(App& app, const OpenField& f) {
  const core::ContestLog& log = app.log;
  if (log.currentIndex < log.nextIndex) PlayContactAudio(app, log.currentIndex);
  BackToField(app, f);
  return console::kExitNone;
}

EditExit DuplicateKey(App& app, const OpenField& f) {
  DuplicateCheckNow(app, f);
  return console::kExitKeepEditing;
}

using platform::ExtendedKey;
constexpr KeyTaker kEditor = KeyTaker::Editor, kKeyer = KeyTaker::Keyer, kHot = KeyTaker::HotKey;
constexpr const char* kKeyerPlays =
    "voice keyer: play CQ.WAV, EXCH.WAV, TU.WAV or MYCALL.WAV on the air (in any field)";
constexpr const char* kKeyerPlaysMore =
    "voice keyer: play MSG5.WAV to MSG12.WAV on the air (in any field)";
constexpr const char* kPauseChange =
    "the CQ repeat's pause one second shorter or longer (in any field; the message that plays "
    "goes on)";

// The lookups below walk the rows in order and the first match wins. A hot key row must have an
// action, since CarryOutHotKey calls it without a null test; keyer rows carry a rule and, for
// message keys, a number from 1. Members left out at the end of a row default to null or 0. Esc
// has both a rule and an editing action. Shift-F2 to Shift-F8 are reached by adding to kShiftF1:
// Shift-F4 is kShiftF1 + 3 and plays message 8. An empty name marks a key that is never named to
// the operator.
const KeyEntry kKeys[] = {
    {platform::kKeyEnter, "Enter", kEveryField, kEditor, nullptr,
     "next field; in the district field: complete and save the contact; with Enter Sends "
     "Message on, also a voice keyer key (see VOICE KEYER)",
     true, screens::AcceptField},
    {platform::kKeyTab, "Tab", kEveryField, kEditor, nullptr, "back to the previous field", true,
     screens::BackToPreviousField},
    {platform::kKeySpace, "Space", kEveryField, kEditor, nullptr,
     "jump between the call and the number received", true, screens::JumpField},
    {'+', "+", kDistrictOnly, kEditor, nullptr, "save the contact", true, screens::AcceptWithPlus},
    {platform::kKeyBackspace, "Backspace", kEveryField, kEditor, nullptr, "edit the field", true,
     screens::EraseBackwards},
    {ExtendedKey(scan::kDel), "Del", kEveryField, kEditor, nullptr, "edit the field", true,
     screens::DeleteAtCursor},
    {ExtendedKey(scan::kLeft), "Left", kEveryField, kEditor, nullptr, "edit the field", true,
     screens::CursorLeft},
    {ExtendedKey(scan::kRight), "Right", kEveryField, kEditor, nullptr, "edit the field", true,
     screens::CursorRight},
    {ExtendedKey(scan::kHome), "Home", kEveryField, kEditor, nullptr,
     "to the start or end of the field", true, screens::CursorToStart},
    {ExtendedKey(scan::kEnd), "End", kEveryField, kEditor, nullptr,
     "to the start or end of the field", true, screens::CursorToEnd},
    {ExtendedKey(scan::kAltI), "Alt-I", kEveryField, kEditor, nullptr,
     "insert or overwrite mode (block or underline cursor)", true, screens::SwitchInsertMode},
    {ExtendedKey(scan::kAltX), "Alt-X", kEveryField, kEditor, nullptr, "quit, saving everything",
     true, screens::LeaveToQuit},
    {ExtendedKey(scan::kUp), "Up", kEveryField, kHot, BrowseKey<scan::kUp>,
     "to the previous or next contact (browse and correct)", true},
    {ExtendedKey(scan::kDown), "Down", kEveryField, kHot, BrowseKey<scan::kDown>,
     "to the previous or next contact (browse and correct)", true},
    {ExtendedKey(scan::kPgUp), "PgUp", kEveryField, kHot, BrowseKey<scan::kPgUp>,
     "page up and down through the log", true},
    {ExtendedKey(scan::kPgDn), "PgDn", kEveryField, kHot, BrowseKey<scan::kPgDn>,
     "page up and down through the log", true},
    {ExtendedKey(scan::kCtrlHome), "Ctrl-Home", kEveryField, kHot, BrowseKey<scan::kCtrlHome>,
     "scroll to the start or end of the log", true},
    {ExtendedKey(scan::kCtrlEnd), "Ctrl-End", kEveryField, kHot, BrowseKey<scan::kCtrlEnd>,
     "scroll to the start or end of the log", true},
    {ExtendedKey(scan::kAltF8), "Alt-F8", kEveryField, kHot, WipeKey,
     "wipe the new line, or mark a saved contact invalid", true},
    {ExtendedKey(scan::kRadioBand), "", kEveryField, kHot, RadioBandKey, "", false},
    {ExtendedKey(scan::kAltB), "Alt-B", kCallOnly, kHot, BeginKey,
     "jump to the beginning or end of the log", true},
    {ExtendedKey(scan::kAltE), "Alt-E", kCallOnly, kHot, EndKey,
     "jump to the beginning or end of the log", true},
    {ExtendedKey(scan::kAlt4), "Alt-4", kCallOnly, kHot, NumberKey, "jump to a contact number",
     true},
    {ExtendedKey(scan::kAltF1), "Alt-F1", kCallOnly, kHot, BandKey<1>,
     "change band to 3.5 or 7 MHz (also the commands 80M and 40M)", true},
    {ExtendedKey(scan::kAltF2), "Alt-F2", kCallOnly, kHot, BandKey<2>,
     "change band to 3.5 or 7 MHz (also the commands 80M and 40M)", true},
    {ExtendedKey(scan::kAlt1), "Alt-1", kCallOnly, kHot, PeriodKey<1>, "change the contest period",
     true},
    {ExtendedKey(scan::kAlt2), "Alt-2", kCallOnly, kHot, PeriodKey<2>, "change the contest period",
     true},
    {ExtendedKey(scan::kAlt3), "Alt-3", kCallOnly, kHot, PeriodKey<3>, "change the contest period",
     true},
    {ExtendedKey(scan::kIns), "Ins", kCallOnly, kHot, DuplicateKey,
     "check the typed call for a duplicate", true},
    {ExtendedKey(scan::kAltF), "Alt-F", kCallOnly, kHot, DateTimeKey,
     "correct the time and date of a saved contact; an impossible time or date is refused (\"No "
     "such time (HHMM)\", \"No such date (DDMMYY)\") and its field stays open",
     true},
    {ExtendedKey(scan::kAltT), "Alt-T", kCallOnly, kHot, TimeKey,
     "the \"TIME OK?\" dialog: set the program's time and date", true},
    {ExtendedKey(scan::kAltS), "Alt-S", kCallOnly, kHot, SearchKey, "search the log", true},
    {ExtendedKey(scan::kAltD), "Alt-D", kCallOnly, kHot, DatabaseKey,
     "search the call database (with DBASE on)", true},
    {ExtendedKey(scan::kAltP), "Alt-P", kCallOnly, kHot, PartialCheckKey, "partial call check",
     true},
    {ExtendedKey(scan::kAltH), "Alt-H", kCallOnly, kHot, HelpKey,
     "help page (Esc closes it, Up and Down scroll)", true},
    {ExtendedKey(scan::kAltM), "Alt-M", kCallOnly, kHot, SaverKey,
     "screen saver; any key brings the screen back", true},
    {ExtendedKey(scan::kAltR), "Alt-R", kCallOnly, kHot, RateKey,
     "the rate pop-up (as the RATE command)", true},
    {ExtendedKey(scan::kAltK), "Alt-K", kCallOnly, kHot, TalkKey,
     "on the station network: a line of text and a frequency to pass a multiplier to, shown on "
     "the other stations' screens (as the TALK command)",
     true},
    {ExtendedKey(scan::kAltQ), "Alt-Q", kCallOnly, kHot, CqFrequencyKey,
     "with rig control: the radio back to the last CQ frequency of the current band", true},
    {ExtendedKey(scan::kAltL), "Alt-L", kCallOnly, kHot, ListenKey,
     "with the contest recording on: play the saved contact's audio from it, here only (any "
     "key stops it; as PLAYQSON)",
     true},
    {ExtendedKey(scan::kF1), "F1", kEveryField, kKeyer, nullptr, kKeyerPlays, true, nullptr,
     core::MessageKey, 1},
    {ExtendedKey(scan::kF2), "F2", kEveryField, kKeyer, nullptr, kKeyerPlays, true, nullptr,
     core::MessageKey, 2},
    {ExtendedKey(scan::kF3), "F3", kEveryField, kKeyer, nullptr, kKeyerPlays, true, nullptr,
     core::MessageKey, 3},
    {ExtendedKey(scan::kF4), "F4", kEveryField, kKeyer, nullptr, kKeyerPlays, true, nullptr,
     core::MessageKey, 4},
    {ExtendedKey(scan::kShiftF1), "Shift-F1", kEveryField, kKeyer, nullptr, kKeyerPlaysMore, true,
     nullptr, core::MessageKey, 5},
    {ExtendedKey(scan::kShiftF1 + 1), "Shift-F2", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 6},
    {ExtendedKey(scan::kShiftF1 + 2), "Shift-F3", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 7},
    {ExtendedKey(scan::kShiftF1 + 3), "Shift-F4", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 8},
    {ExtendedKey(scan::kShiftF1 + 4), "Shift-F5", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 9},
    {ExtendedKey(scan::kShiftF1 + 5), "Shift-F6", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 10},
    {ExtendedKey(scan::kShiftF1 + 6), "Shift-F7", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 11},
    {ExtendedKey(scan::kShiftF1 + 7), "Shift-F8", kEveryField, kKeyer, nullptr, kKeyerPlaysMore,
     true, nullptr, core::MessageKey, 12},
    {platform::kKeyEsc, "Esc", kEveryField, kKeyer, nullptr,
     "in steps: the first stops the message on the air (no other key does) and ends the CQ "
     "repeat; with nothing to stop, on the new line, the next clears the typed call (back to "
     "the call field) and the one after wipes the rest of the line; a saved contact is left as "
     "it is",
     true, screens::EscapeInField, core::EscapeKey},
    {ExtendedKey(scan::kAltComma), "Alt-,", kEveryField, kKeyer, nullptr, kPauseChange, true,
     nullptr, core::PauseShorterKey},
    {ExtendedKey(scan::kAltPeriod), "Alt-.", kEveryField, kKeyer, nullptr, kPauseChange, true,
     nullptr, core::PauseLongerKey},
};

// The Esc steps after the first (which stops the message, in the keyer): on the new line Esc
// clears the typed call and goes back to the call field; with the call field empty it wipes the
// rest of the line. A saved contact is never changed by Esc.
EditExit EscapeStep(App& app, FieldKind kind) {
  core::ContestLog& log = app.log;
  // Saved contacts and the command line are left before anything is touched; kExitNone lets the
  // field go on.
  if (!log.OnNewLine() || log.OnCommandLine()) return console::kExitNone;
  core::QsoRecord& line = log.Current();
  // Applies when Esc is pressed outside the call field. With a call and a number entered, Esc in
  // the number field clears just the call and the number stays; the next Esc, in the call field,
  // finds the number and goes on to the wipe below. The duplicate flag is dropped because it
  // belonged to the cleared call.
  if (kind != FieldKind::Call && !line.call.empty()) {
    line.call.clear();
    app.view.lastDupe = false;
    return console::kExitWiped;
  }
  // With nothing left to wipe the field goes on, instead of being ended by kExitWiped for no
  // change. Date and time do not count as something to wipe.
  if (line.call.empty() && line.numberReceived.empty() && line.district.empty()) {
    return console::kExitNone;
  }
  WipeOrMarkInvalid(app, log.currentIndex);
  return console::kExitWiped;
}

// Runs an editor until it ends with a code of its own or a hot key that ends the field.
template <std::size_t N, typename Editor>
EditExit EditWithHotKeys(App& app, FieldKind kind, int column, core::CountedString<N>& text,
                         Editor edit) {
  // Done once on opening the field and not inside the loop, so the answer of an Ins check survives
  // when the editor resumes after it.
  if (kind == FieldKind::Call) app.view.lastDupe = false;
  screens::EditorEntry entry = screens::EditorEntry::Start;
  for (;;) {
    // Built afresh on each pass, because the last hot key may have changed the row, the switches
    // or the radio that the editor is given.
    screens::EntryLine line = EntryLineOf(app);
    // Codes other than hot key and Esc are the editor's own and go straight to the caller. For the
    // two others, the field's text is copied into the OpenField, so an action sees what was typed
    // even if it changes the log line meanwhile.
    EditExit exit = edit(line, entry);
    if (exit != console::kExitHotKey && exit != console::kExitEscape) return exit;
    EditExit carried = exit == console::kExitEscape
                           ? EscapeStep(app, kind)
                           : CarryOutHotKey(app, {kind, column, text.str()}, app.editor.hotKey);
    // Example: Alt-H in the call field gives kExitKeepEditing and Up on the first contact gives
    // kExitNone, so both resume the editor. PgUp on a later contact gives a moving code, which is
    // returned. Resuming rather than starting again tells the editor that the field was already
    // open.
    bool goesOn = carried == console::kExitNone ||
                  (kind == FieldKind::Call && carried == console::kExitKeepEditing);
    if (!goesOn) return carried;
    entry = screens::EditorEntry::Resume;
  }
}

}  // namespace

// The radio is reduced to whether there is one. The net index is passed by address, so the app
// must outlive the line.
screens::EntryLine EntryLineOf(App& app) {
  return {app.console,        app.editor,    app.log, app.view.currentRow, app.rig.radio != nullptr,
          app.switches.chkOn, &app.net.index};
}

// The span refers to the static table itself, so it stays valid for the whole run and lists the
// rows in table order.
std::span<const KeyEntry> KeyTable() {
  return kKeys;
}

// The taker is tested as well as the key, so Left or F1 gives null although both stand in the
// table: they belong to the editor and the keyer. The scan code is turned back into a full key
// code for the comparison.
const KeyEntry* FindHotKey(FieldKind kind, uint8_t code) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.taker == KeyTaker::HotKey && entry.key == platform::ExtendedKey(code) &&
        (entry.fields & FieldBit(kind)) != 0) {
      return &entry;
    }
  }
  return nullptr;
}

namespace {

// A hot key of the table that acts in other fields only.
const KeyEntry* HotKeyOfOtherFields(uint8_t code) {
  // The fields are not tested here, so the result means "acts elsewhere" only after FindHotKey has
  // returned null for the same code. Unnamed keys are passed over, as the notice would have
  // nothing to call them.
  for (const KeyEntry& entry : kKeys) {
    if (entry.taker == KeyTaker::HotKey && entry.key == platform::ExtendedKey(code) &&
        !entry.name.empty()) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

bool LeavesField(FieldKind kind, uint8_t code) {
  // A key that acts elsewhere ends the field too, to be told where it acts.
  return FindHotKey(kind, code) != nullptr || HotKeyOfOtherFields(code) != nullptr;
}

// The taker is not tested, so Esc is found here too although the keyer takes it first. Plus has a
// row for the district field alone and gives null in the others.
screens::EditingAction EditingActionOf(FieldKind kind, platform::KeyCode key) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.edit != nullptr && entry.key == key && (entry.fields & FieldBit(kind)) != 0) {
      return entry.edit;
    }
  }
  return nullptr;
}

// The row's fields are not looked at, so a rule holds in whichever field the key is pressed. Rows
// without a message pass 0 to their rule, and a key without a rule, in the table or not, falls
// through to OtherKey.
core::KeyerStep KeyerStepOf(core::VoiceKeyer& keyer, platform::KeyCode key, bool typedCall) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.keyer != nullptr && entry.key == key)
      return entry.keyer(keyer, entry.message, typedCall);
  }
  return core::OtherKey(keyer, typedCall);
}

// Zero can stand for "no message" because the messages count from 1: Shift-F3 gives 7, Esc gives
// 0.
int MessageOfKey(platform::KeyCode key) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.message != 0 && entry.key == key) return entry.message;
  }
  return 0;
}

screens::EditorState NewEditorState() {
  screens::EditorState editor;
  editor.leavesField = LeavesField;
  editor.editingAction = EditingActionOf;
  return editor;
}

EditExit CarryOutHotKey(App& app, const OpenField& field, platform::KeyCode key) {
  // Hot keys are extended keys with the scan code above the low byte, so a key of 0x3B00 gives the
  // code 0x3B.
  const auto code = static_cast<uint8_t>(key >> 8);
  const KeyEntry* entry = FindHotKey(field.kind, code);
  if (entry == nullptr) {
    // LeavesField also stops the editor for a key that acts in another field, and this is where
    // that case ends up. Alt-S in the number field shows "Alt-S: IN THE CALL FIELD", the cursor
    // returns, and kExitNone lets the number field go on.
    if (const KeyEntry* elsewhere = HotKeyOfOtherFields(code)) {
      screens::ShowNotice(app.console, platform::Concat(elsewhere->name, ": IN THE CALL FIELD"));
      BackToField(app, field);
    }
    return console::kExitNone;
  }
  const EditExit exit = entry->action(app, field);
  // The key's step ends here: what it changed shows before the field goes on or is left.
  ShowChangedStatistics(app);
  return exit;
}

// The same string goes to EditWithHotKeys and, by reference, to the editor, so the text a hot key
// sees is what was typed. The other three field functions follow this pattern.
EditExit EditCallField(App& app, core::CountedString<14>& call) {
  return EditWithHotKeys(app, FieldKind::Call, screens::kCallColumn, call,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::CallFieldEditor(line, call, entry);
                         });
}

// The column comes from the caller here instead of a constant, and the one value serves both the
// editor and the cursor's return after a hot key.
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

// The kind given here is what makes Plus save the contact and what makes paging end with
// kExitPageMoved.
EditExit EditDistrictField(App& app, core::CountedString<2>& district) {
  return EditWithHotKeys(app, FieldKind::District, screens::kDistrictColumn, district,
                         [&](screens::EntryLine& line, screens::EditorEntry entry) {
                           return screens::DistrictFieldEditor(line, district, entry);
                         });
}

void WipeOrMarkInvalid(App& app, int slot) {
  core::ContestLog& log = app.log;
  // Slots count from 1, so 0 and anything beyond the capacity or the stored records is ignored:
  // with a capacity of 1000, slot 1001 changes nothing. Testing for less than 1 first keeps a
  // negative slot from turning into a huge size in the cast.
  if (slot < 1 || slot > log.capacity || static_cast<size_t>(slot) > log.records.size()) return;
  core::QsoRecord& r = log.Slot(slot);
  // The new line is only emptied, its band and period staying for the next call. It is neither
  // re-scored nor does it flag the statistics. Both branches draw at currentRow, so the slot
  // passed in must be the line shown there.
  if (slot == log.nextIndex) {
    r.date.clear();
    r.time.clear();
    r.call.clear();
    r.numberReceived.clear();
    r.district.clear();
    r.points = 0;
    screens::ShowWipedLine(app.console, app.view.currentRow);
    // What the check area listed and said about the line's text goes with it.
    ClearCheckArea(app);
    return;
  }
  // The mark replaces the district, which is not kept, while the contact keeps its slot. It is set
  // before Rescore, so that the scoring meets the contact already marked and without points. The
  // statistics are only flagged as changed; drawing them is left to the end of the key's step.
  r.district.assign(core::kInvalidMark);
  r.points = 0;
  screens::ShowInvalidMark(app.console, app.view.currentRow);
  Rescore(app, slot);
  app.changed.statistics = true;
}

}  // namespace kal::control
