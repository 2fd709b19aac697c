/*
 * Runs a pop-up form that asks for the power, the operators and the e-mail address in turn and
 * returns them as one settings value. The power comes from a choice of three words. The two text
 * fields share one loop that asks again until a check passed in as a function accepts the text. A
 * derived category row is drawn at the start and again after each accepted operator list. Column
 * and row numbers count from the pop-up's inner window, so the helpers work only while it is open.
 */
#include "screens/cabrillo_form.h"

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/line_input.h"
#include "platform/common/concat.h"

namespace kal::screens {
namespace {

constexpr int kX1 = 15, kY1 = 8, kX2 = 65, kY2 = 18;
constexpr console::TextAttribute kTitleAttr = 10, kFrameAttr = 11;
constexpr int kLabelColumn = 2, kValueColumn = 20;
constexpr int kPowerRow = 1, kOperatorsRow = 5, kEmailRow = 6, kCategoryRow = 7, kMessageRow = 8;
constexpr int kValueLength = kX2 - kX1 - 1 - kValueColumn;
// The width is 65 - 15 - 1 - 20 = 29 cells, from the value column to the last one inside the
// frame. Moving the window or the value column without keeping this equal to the longest allowed
// value stops the build.
static_assert(kValueLength == static_cast<int>(core::kMaxCabrilloValue));
constexpr uint8_t kChoiceMask = 32;
constexpr std::string_view kPowerLetters = "HLQ";
constexpr int kDefaultPower = 1;  // LOW

void WriteAt(console::Console& c, int column, int row, int colour, std::string_view text) {
  console::SetTextColour(c, colour);
  console::MoveCursor(c, column, row);
  console::WriteText(c, text);
}

// Blanks the row before writing, so a shorter text leaves nothing of a longer one; an empty text
// just clears the message.
void ShowMessage(console::Console& c, std::string_view text) {
  console::MoveCursor(c, 1, kMessageRow);
  console::WriteText(c, std::string(static_cast<std::size_t>(console::WindowWidth(c) - 1), ' '));
  WriteAt(c, kLabelColumn, kMessageRow, console::kLightRed, text);
}

std::string AskPower(console::Console& c, const std::string& start) {
  int choice = kDefaultPower;
  for (int k = 0; k < 3; ++k) {
    WriteAt(c, kValueColumn, kPowerRow + k, console::kWhite, core::kPowerWords[k]);
    // A start value that equals none of the three words leaves the choice at LOW.
    if (start == core::kPowerWords[k]) choice = k;
  }
  choice = console::ChoicePrompt(c, kValueColumn - 1, kPowerRow, kValueColumn + 4, kPowerRow + 2,
                                 choice, kChoiceMask, kPowerLetters);
  // The result indexes kPowerWords, so anything outside 0 to 2 becomes LOW, whatever the start
  // value was.
  if (choice < 0 || choice > 2) choice = kDefaultPower;
  return core::kPowerWords[choice];
}

// Edits the text at its row until `accept` takes it; the accepted value, and whether the field
// was left with Up (back to the field above).
template <typename Accept>
std::string AskText(console::Console& c, int row, std::string text, Accept accept,
                    std::string_view refusal, bool& up) {
  for (;;) {
    // A refusal leaves light red as the text colour, so each round sets white again.
    console::SetTextColour(c, console::kWhite);
    console::MoveCursor(c, kValueColumn, row);
    console::WriteText(c, std::string(kValueLength, ' '));
    bool changed = false;
    // Set afresh in each round, so Up leaves the field only when the text is accepted too; with a
    // refused text the field is asked again.
    up = console::LineInput(c, kValueColumn, row, kValueLength, text, changed) ==
         console::kExitReenter;
    // The accepted value may differ from the typed text, so the row is blanked and redrawn with
    // what is returned.
    if (std::optional<std::string> value = accept(text)) {
      ShowMessage(c, "");
      console::MoveCursor(c, kValueColumn, row);
      console::WriteText(c, std::string(kValueLength, ' '));
      WriteAt(c, kValueColumn, row, console::kWhite, *value);
      return *value;
    }
    // The text lives outside the loop, so the next round starts from the refused entry rather than
    // the first value.
    ShowMessage(c, refusal);
  }
}

// CATEGORY-OPERATOR follows from the operators, or from the transmitters of a station of
// several computers: the form shows what the header will say.
void ShowOperatorCategory(console::Console& c, std::string_view operators,
                          std::size_t transmitters) {
  WriteAt(c, kLabelColumn, kCategoryRow, console::kYellow, "CATEGORY-OP    :");
  console::MoveCursor(c, kValueColumn, kCategoryRow);
  console::WriteText(c, std::string(kValueLength, ' '));
  // With 2 transmitters the operators are ignored and the row ends in "(2 TX)"; with 0 or 1 the
  // operators decide.
  const std::string text =
      transmitters > 1 ? platform::Concat("MULTI-OP, ", core::TransmitterCategory(transmitters),
                                          " (", std::to_string(transmitters), " TX)")
                       : platform::Concat(core::OperatorCategory(operators), " (from OPERATORS)");
  WriteAt(c, kValueColumn, kCategoryRow, console::kLightCyan, text);
}

}  // namespace

core::CabrilloSettings AskCabrilloSettings(console::Console& c, const core::CabrilloSettings& start,
                                           std::size_t transmitters) {
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kX1, kY1, kX2, kY2, " CABRILLO ", kTitleAttr, kFrameAttr);
  console::ClearWindow(c);
  WriteAt(c, kLabelColumn, kPowerRow, console::kYellow, "CATEGORY-POWER :");
  WriteAt(c, kLabelColumn, kPowerRow + 1, console::kLightCyan, "(H, L, Q)");
  WriteAt(c, kLabelColumn, kOperatorsRow, console::kYellow, "OPERATORS      :");
  WriteAt(c, kLabelColumn, kEmailRow, console::kYellow, "EMAIL          :");
  WriteAt(c, kValueColumn, kOperatorsRow, console::kWhite, start.operators);
  WriteAt(c, kValueColumn, kEmailRow, console::kWhite, start.email);
  ShowOperatorCategory(c, start.operators, transmitters);

  // Power, operators, e-mail; Up in a text field goes back to the field above.
  core::CabrilloSettings s = start;
  // Up on the e-mail goes from 2 to 1, and Up on the operators from 1 to 0. The power step never
  // sets `up`, so the field cannot fall below 0; the loop ends once the e-mail is accepted without
  // Up.
  for (int field = 0; field < 3;) {
    bool up = false;
    if (field == 0) {
      s.power = AskPower(c, s.power);
    } else if (field == 1) {
      s.operators = AskText(c, kOperatorsRow, s.operators, core::OperatorList,
                            "Call signs only, e.g. S51A @S50B", up);
      ShowOperatorCategory(c, s.operators, transmitters);
    } else {
      s.email =
          AskText(c, kEmailRow, s.email, core::EmailAddress, "An e-mail address (or nothing)", up);
    }
    field += up ? -1 : 1;
  }
  console::ClosePopup(c);
  return s;
}

}  // namespace kal::screens
