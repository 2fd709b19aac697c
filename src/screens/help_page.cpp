// The help page: a scrolling list of the commands and keys in a whole-screen pop-up.
#include "screens/help_page.h"

#include <algorithm>

#include "console/console.h"
#include "platform/terminal/keys.h"

namespace kal::screens {
namespace {

// Keeps the text and the keys in two tables and runs one loop over them: paint the page that
// begins at index `top`, wait for a key, look the key up, then move `top` or leave. `top` is local
// to the call, so the page opens at the first line each time. The scroll limit comes from the
// length of the text, so lines can be added without touching the loop.
constexpr int kHelpX1 = 1, kHelpY1 = 1, kHelpX2 = 80, kHelpY2 = 25;
constexpr console::TextAttribute kHelpTitleAttr = 11, kHelpFrameAttr = 12;
// The pop-up's 25 rows less the top and bottom of its frame. It must follow kHelpY1 and kHelpY2,
// since both the painting and the scroll limit count in it.
constexpr int kHelpRows = 23;
// Counted inside the frame: of the 78 interior columns, 73 are left for a line of text.
constexpr int kHelpTextColumn = 6;

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The order here is the order on screen.
const std::vector<std::string>& HelpText() {
  static const std::vector<std::string> lines = {
      "  C O M M A N D S                                 ESC,\x18,\x19",
      " =================",
      "MEM             -  memory available",
      "DBASE           -  toggle DBASE function  ON / OFF",
      "CHK             -  instant call checking ON / OFF",
      "LIST            -  show district list",
      "MULT            -  show district wkd (on current band/period)",
      "ADIF            -  convert contest log to ADIF(export)",
      "PRINTLOG        -  log-print procedure",
      "HELP (Alt-H)    -  help",
      "QUIT (Alt-X)    -  save log and quit",
      "PRINTLOG procedure creates file with the same name",
      "but with FIL ext.(i.e  KAL2000.FIL ).",
      "",
      "  K E Y S",
      " =========",
      "PgUp,PgDn          -  page  UP / DOWN",
      "Alt-F1,Alt-F2      -  change band to 3.5 / 7 MHz",
      "Alt-I              -  write mode (INSERT/OVERWRITE)",
      "Alt-F / Alt-T      -  QSO DATE and TIME edit / program TIME, DATE",
      "Alt-F8             -  wipe QSO or mark as \"unvalid\"",
      "Alt-D              -  search DBase",
      "Ctr-Home,Ctr-End   -  cursor scroll to BEGINING / END of the log",
      "Home,End           -  cursor jump to BEGINING / END of the field",
      "SPACE              -  cursor jump from CALL <-> NRR and back again",
      "Alt-P              -  partial call check",
      "Alt-B,Alt-E        -  jump to BEGINING / END of the log",
      "Alt-1..3           -  change part",
      "Alt-4              -  jump to #QSO",
      "Tab                -  back to the previous field",
      "Alt-S              -  search CALL and LOC field in the log",
      "Alt-M              -  scren save",
      "+ (at line end)    -  write QSO",
      "",
      "New versions are published on the project's home page",
      // Below the first 35 lines, so that those keep their places; Down scrolls to them.
      "",
      "  M O R E   C O M M A N D S",
      " ===========================",
      "CABRILLO        -  Cabrillo 3.0 export (asks power, operators, e-mail)",
      "CHECKLOG        -  calls, dupes, serials, times to check (NAME.CHK)",
      "RATE (Alt-R)    -  QSO rate and QSOs per clock hour",
      "TIME (Alt-T)    -  check / set the program's TIME and DATE",
      "",
      "  V O I C E   K E Y E R",
      " =======================",
      "F1,F2,F3,F4        -  play CQ / EXCH / TU / MYCALL .WAV on the air",
      "Shift-F1..F8       -  play MSG5.WAV .. MSG12.WAV on the air",
      "Esc                -  stop the message (no other key stops it);",
      "                      again: clear the call, then wipe the new line",
      "REC1..REC12        -  record message 1..12 (any key stops)",
      "PLAY1..PLAY12      -  listen to message 1..12, radio not keyed",
      "Esc then F1..F4    -  stop, then play again (never Alt-F1..F4)",
      "Alt-, / Alt-.      -  CQ repeat pause 1 s shorter / longer",
      "",
      "  B A N D   A N D   R A D I O   C O M M A N D S",
      " ===============================================",
      "80M             -  band 80 m, as Alt-F1 (tunes the radio too)",
      "40M             -  band 40 m, as Alt-F2 (tunes the radio too)",
      "WIPE            -  as Alt-F8: over a saved call, mark it \"unvalid\"",
      "3650, 7085.5    -  with a radio: tune there (3500-3800, 7000-7200)",
      "Alt-Q           -  with a radio: back to the band's last CQ frequency",
      "",
      "  N E T W O R K   C O M M A N D S",
      " =================================",
      "TALK (Alt-K)    -  line / pass FREQ to the other stations (--net)",
      "",
      "  M O R E   K E Y S",
      " ===================",
      "Up,Down            -  previous / next QSO (browse and correct)",
      "Enter              -  next field; in the district field: write QSO",
      "Ins                -  duplicate check of the typed call",
      "Backspace,Del      -  edit the field (Left,Right move in it)",
      "Ctrl-C,Ctrl-D      -  leave the name prompt, header form (later: QUIT)",
      "",
      "  R E C O R D I N G   C O M M A N D S   (--record-audio on)",
      " ===========================================================",
      "Alt-L              -  play the saved QSO's audio (any key stops)",
      "PLAYQSON           -  play QSO N's audio (PLAYQSO12)",
      "EXPORTAUDIO        -  each QSO's audio -> NAME.AUD/QSO/NNNN-CALL.flac",
  };
  return lines;
}

namespace {

// The help page's keys: Esc closes it, Up and Down scroll it a line; every other key leaves
// it as it is.
struct HelpKey {
  platform::KeyCode key;
  // Lines added to the index of the top line: -1 shows earlier text, 1 later text.
  int scroll;
  // Tested before `scroll`, so the scroll value of a closing key has no effect.
  bool closes;
};
constexpr HelpKey kHelpKeys[] = {
    {platform::kKeyEsc, 0, true},
    {platform::ExtendedKey(platform::scan::kUp), -1, false},
    {platform::ExtendedKey(platform::scan::kDown), 1, false},
};

// Returns null for a key that is not in the table; otherwise the pointer is into the constant
// table and stays valid.
const HelpKey* HelpKeyOf(platform::KeyCode key) {
  // By reference, because the address of the entry is returned; a copy would be gone after the
  // loop.
  for (const HelpKey& entry : kHelpKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

}  // namespace

void ShowHelp(console::Console& c) {
  const std::vector<std::string>& text = HelpText();
  // The highest `top` that still fills the page: 79 lines on 23 rows give 56. The size is made an
  // int before the subtraction, as an unsigned one would wrap for a text shorter than the page;
  // such a text gives 0 and does not scroll.
  const int lastTop = std::max(0, static_cast<int>(text.size()) - kHelpRows);
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kHelpX1, kHelpY1, kHelpX2, kHelpY2, " H E L P ", kHelpTitleAttr,
                     kHelpFrameAttr);
  console::ClearWindow(c);
  int top = 0;
  for (;;) {
    // Each pass paints the whole page anew, and without this a short line would leave the tail of
    // a longer one behind it.
    console::ClearWindow(c);
    for (int row = 1; row <= kHelpRows; ++row) {
      size_t k = static_cast<size_t>(top + row - 1);
      // Only a text with fewer lines than the page has rows gets here; the rows left stay blank.
      if (k >= text.size()) break;
      const std::string& line = text[k];
      // A leading space is all that marks a heading, and the underlines carry one too. The empty
      // test comes first because front() may not be called on an empty string.
      bool heading = !line.empty() && line.front() == ' ';
      console::SetTextColour(c, heading ? console::kLightCyan : console::kYellow);
      console::MoveCursor(c, kHelpTextColumn, row);
      console::WriteText(c, line);
    }
    const HelpKey* pressed = HelpKeyOf(console::ReadKeyCode(c));
    // The same page is painted again and the next key awaited.
    if (pressed == nullptr) continue;
    if (pressed->closes) break;
    // Holds `top` in range at both ends: Up at 0 gives -1 and stays 0, Down at 56 gives 57 and
    // stays 56.
    top = std::clamp(top + pressed->scroll, 0, lastTop);
  }
  console::ClosePopup(c);
}

}  // namespace kal::screens
