// The PRINTLOG dialog: the station description, the power and the page length.
#include "screens/print_log_form.h"

#include <algorithm>
#include <optional>

namespace kal::screens {

namespace {

// The dialog's pop-up and its interior positions.
namespace dialog {
inline constexpr int kX1 = 15, kY1 = 7, kX2 = 65, kY2 = 23;
inline constexpr const char* kTitle = " KALDERON-TEST LOG PRINTING ";
inline constexpr console::TextAttribute kTitleAttr = 10, kFrameAttr = 11;
inline constexpr int kLabelColour = console::kWhite;
inline constexpr int kInputColour = console::kBlue;
inline constexpr int kLabelColumn = 5, kInputColumn = 19;
inline constexpr int kRigRow = 4, kTxRxRow = 5, kAntennaRow = 6, kPowerRow = 7;
inline constexpr int kCertifyRow = 9;
inline constexpr int kPageRow = 13, kPageInputColumn = 23;
inline constexpr int kMaxTypedLine = 126;  // the whole typed line, so "300" is never cut to "30"
}  // namespace dialog

// Both limits are themselves accepted, and both fit the uint8_t the parser returns.
inline constexpr int kMinLinesPerPage = 30, kMaxLinesPerPage = 70;

// A whole number from 30 to 70: digits only, blanks allowed around them, no sign.
std::optional<uint8_t> ParseLinesPerPage(std::string_view line) {
  std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = line.find_last_not_of(' ');
  // Only the outer blanks are dropped: " 45 " is read as 45, while the blank inside "4 5" fails
  // the digit test below.
  std::string_view digits = line.substr(first, last - first + 1);
  int value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    // For "3000" the value goes 3, 30, 300 and then stops at 1000, which the range check refuses.
    // Leading zeros do no harm: "045" gives 45.
    value = std::min(value * 10 + (ch - '0'), 1000);  // stays bounded however long the line
  }
  if (value < kMinLinesPerPage || value > kMaxLinesPerPage) return std::nullopt;
  return static_cast<uint8_t>(value);
}

}  // namespace

// Draws all the fixed text first and then reads the answers from top to bottom, storing each in
// the settings as soon as it is read. There is no way out without a valid page length, so
// linesPerPage is set on each return, and the pop-up stays open until then.
void AskPrintSettings(console::Console& c, core::PrintSettings& settings) {
  using namespace dialog;
  console::OpenPopup(c, kX1, kY1, kX2, kY2, kTitle, kTitleAttr, kFrameAttr);
  console::ClearWindow(c);
  console::SetTextColour(c, kLabelColour);
  console::MoveCursor(c, kLabelColumn, kRigRow);
  console::WriteText(c, "RIG DESCRIPTION");
  console::MoveCursor(c, kLabelColumn, kTxRxRow);
  console::WriteText(c, "TX/RX     :");
  console::MoveCursor(c, kLabelColumn, kAntennaRow);
  console::WriteText(c, "A N T     :");
  console::MoveCursor(c, kLabelColumn, kPowerRow);
  console::WriteText(c, "POWER (W) :");

  console::SetTextColour(c, kInputColour);
  // The certificate starts at column 1, since its lines carry their own indent; the line end after
  // each one puts the next on the row below.
  console::MoveCursor(c, 1, kCertifyRow);
  for (const char* text :
       {"   This is to certify that in the contest", "   I have operated my station in accordance ",
        "   to the license resolution, contest rules", "   and ham-spirit principle`s."}) {
    console::WriteText(c, text);
    console::WriteLineEnd(c);
  }
  console::MoveCursor(c, kInputColumn, kTxRxRow);
  // The number given to ReadLine is the limit for the field: 35 characters for the equipment and
  // the antenna, 6 for the power.
  settings.rigTxRx.assign(console::ReadLine(c, 35));
  console::MoveCursor(c, kInputColumn, kAntennaRow);
  settings.rigAntenna.assign(console::ReadLine(c, 35));
  console::MoveCursor(c, kInputColumn, kPowerRow);
  settings.maxPower.assign(console::ReadLine(c, 6));

  console::SetTextColour(c, kLabelColour);
  console::MoveCursor(c, kLabelColumn, kPageRow);
  console::WriteText(c, "Lines  /  page     :       (range 30 - 70)");
  // Empty until an answer parses; a blank line, a letter or a number out of range leaves it empty
  // and the question is put again.
  std::optional<uint8_t> lines;
  while (!lines) {
    console::MoveCursor(c, kPageInputColumn, kPageRow);
    console::WriteText(c, "   ");
    console::MoveCursor(c, kPageInputColumn, kPageRow);
    lines = ParseLinesPerPage(console::ReadLine(c, kMaxTypedLine));
  }
  settings.linesPerPage = *lines;
  console::ClosePopup(c);
}

}  // namespace kal::screens
