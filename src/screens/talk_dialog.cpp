/*
 * Runs a two-field dialog as a loop in which onFrequency tells the field being edited and the key
 * that ends a LineInput decides the next step. Both typed strings live outside the loop, so they
 * survive moves between the fields and a refused frequency. The pop-up is opened once before the
 * loop, and each way out breaks to the single ClosePopup.
 */
#include "screens/talk_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/line_input.h"

namespace kal::screens {
namespace {

using namespace console;

constexpr int kTalkX1 = 10, kTalkY1 = 10, kTalkX2 = 61, kTalkY2 = 13;
constexpr TextAttribute kTitleAttr = 10, kFrameAttr = 11;
constexpr int kLabelColumn = 2, kInputColumn = 9, kTextRow = 1, kFrequencyRow = 2;
constexpr int kFrequencyLength = 8;  // 7085.125
constexpr std::string_view kNoSuchFrequency = " Not a frequency of the bands (kHz) ";
constexpr int kNoteColumn = 3;

// The bottom frame row lies outside the dialog's interior, so it is made a one-row window for the
// note. The saved state is put back so that the next field input finds its own window again.
void ShowNote(Console& c, std::string_view note) {
  const WindowState state = SaveWindowState(c);
  SetWindow(c, kTalkX1, kTalkY2, kTalkX2, kTalkY2);
  MoveCursor(c, kNoteColumn, 1);
  SetTextColour(c, kYellow);
  WriteText(c, note);
  RestoreWindowState(c, state);
}

// The dialog's bottom frame row, as drawn, and put back where a note stood.
std::vector<Cell> FrameRow(const Console& c) {
  return CopyRowFromScreen(c, kTalkY2, kTalkX1, kTalkX2);
}

void RestoreFrameRow(Console& c, const std::vector<Cell>& row) {
  CopyRowToScreen(c, kTalkY2, kTalkX1, row);
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<core::TalkLine> AskTalkLine(Console& c, const FrequencyReader& frequency,
                                          bool& changed) {
  changed = false;
  std::string text, typedFrequency;
  SetBackground(c, kBlue);
  OpenPopup(c, kTalkX1, kTalkY1, kTalkX2, kTalkY2, " TALK ", kTitleAttr, kFrameAttr);
  ClearWindow(c);
  MoveCursor(c, kLabelColumn, kTextRow);
  WriteText(c, "TEXT : ");
  MoveCursor(c, kLabelColumn, kFrequencyRow);
  WriteText(c, "FREQ : ");
  // Copied before a note can cover the row, so that it holds the clean frame.
  const std::vector<Cell> bottomFrame = FrameRow(c);

  std::optional<core::TalkLine> line;
  bool onFrequency = false;
  for (;;) {
    if (!onFrequency) {
      const EditExit exit =
          LineInput(c, kInputColumn, kTextRow, static_cast<int>(core::kMaxTalkText), text, changed);
      // Enter in the text field moves on to the frequency just as the other keys do; it doesn't
      // send yet.
      if (exit == kExitCancel) break;
      onFrequency = true;
      continue;
    }
    const EditExit exit =
        LineInput(c, kInputColumn, kFrequencyRow, kFrequencyLength, typedFrequency, changed);
    // A note stays up while the frequency is edited again and goes away with whichever key ends
    // that edit.
    RestoreFrameRow(c, bottomFrame);
    if (exit == kExitCancel) break;
    if (exit != kExitAccept) {
      onFrequency = false;  // Up, Down, Tab
      continue;
    }
    core::TalkLine said{0, Trimmed(text)};
    const std::string wanted = Trimmed(typedFrequency);
    // An empty field isn't passed to the reader: the frequency stays 0, which means none.
    if (!wanted.empty()) {
      const std::optional<int64_t> hz = frequency(wanted);
      if (!hz) {
        ShowNote(c, kNoSuchFrequency);
        continue;
      }
      // Narrowed to 32 bits, so the reader must return a value in that range.
      said.hz = static_cast<uint32_t>(*hz);
    }
    if (!said.text.empty() || said.hz != 0) line = said;
    break;
  }
  ClosePopup(c);
  return line;
}

}  // namespace kal::screens
