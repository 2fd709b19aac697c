/*
 * Runs a popup form that asks for the power category, the operators and the e-mail address, in
 * that order, and returns the accepted values. AskText serves both typed fields and takes the rule
 * for each as a function, which returns the value to keep or nothing to refuse it. The category
 * row is derived from the operators, so it is drawn once from the starting values and again after
 * the operators are accepted.
 */
#include "screens/cabrillo_form.h"

#include <string>

#include "console/console.h"
#include "console/line_input.h"
#include "platform/concat.h"

namespace kal::screens {
namespace {

constexpr int kX1 = 15, kY1 = 8, kX2 = 65, kY2 = 18;
constexpr console::TextAttribute kTitleAttr = 10, kFrameAttr = 11;
constexpr int kLabelColumn = 2, kValueColumn = 20;
constexpr int kPowerRow = 1, kOperatorsRow = 5, kEmailRow = 6, kCategoryRow = 7, kMessageRow = 8;
constexpr int kValueLength = kX2 - kX1 - 1 - kValueColumn;
// The field is 65 - 15 - 1 - 20 = 29 cells wide; resizing the popup without matching the longest
// allowed value stops the build.
static_assert(kValueLength == static_cast<int>(core::kMaxCabrilloValue));
constexpr uint8_t kChoiceMask = 32;
constexpr std::string_view kPowerLetters = "HLQ";
constexpr int kDefaultPower = 1;  // LOW

void WriteAt(console::Console& c, int column, int row, int colour, std::string_view text) {
  console::SetTextColour(c, colour);
  console::MoveCursor(c, column, row);
  console::WriteText(c, text);
}

// Blanks the row first, so that a shorter message leaves no tail of the old one; an empty text
// just clears it.
void ShowMessage(console::Console& c, std::string_view text) {
  console::MoveCursor(c, 1, kMessageRow);
  console::WriteText(c, std::string(static_cast<std::size_t>(console::WindowWidth(c) - 1), ' '));
  WriteAt(c, kLabelColumn, kMessageRow, console::kLightRed, text);
}

// A starting value that matches none of the three words leaves LOW preselected.
std::string AskPower(console::Console& c, const std::string& start) {
  int choice = kDefaultPower;
  for (int k = 0; k < 3; ++k) {
    WriteAt(c, kValueColumn, kPowerRow + k, console::kWhite, core::kPowerWords[k]);
    if (start == core::kPowerWords[k]) choice = k;
  }
  choice = console::ChoicePrompt(c, kValueColumn - 1, kPowerRow, kValueColumn + 4, kPowerRow + 2,
                                 choice, kChoiceMask, kPowerLetters);
  // A result outside the three words falls back to LOW before it is used as an index.
  if (choice < 0 || choice > 2) choice = kDefaultPower;
  return core::kPowerWords[choice];
}

// Edits the text at its row until `accept` takes it; returns the accepted value.
template <typename Accept>
std::string AskText(console::Console& c, int row, std::string text, Accept accept,
                    std::string_view refusal) {
  // There is no way out without an accepted value. `text` lives outside the loop, so a refused
  // entry is not replaced by the starting value.
  for (;;) {
    console::SetTextColour(c, console::kWhite);
    console::MoveCursor(c, kValueColumn, row);
    console::WriteText(c, std::string(kValueLength, ' '));
    bool changed = false;
    console::LineInput(c, kValueColumn, row, kValueLength, text, changed);
    // The accepted value can differ from what was typed, so the field is blanked and redrawn with
    // the value that is returned.
    if (std::optional<std::string> value = accept(text)) {
      ShowMessage(c, "");
      console::MoveCursor(c, kValueColumn, row);
      console::WriteText(c, std::string(kValueLength, ' '));
      WriteAt(c, kValueColumn, row, console::kWhite, *value);
      return *value;
    }
    ShowMessage(c, refusal);
  }
}

// CATEGORY-OPERATOR follows from the operators; the form shows what the header will say.
void ShowOperatorCategory(console::Console& c, std::string_view operators) {
  WriteAt(c, kLabelColumn, kCategoryRow, console::kYellow, "CATEGORY-OP    :");
  // Category texts differ in length; blanking the field removes the end of a longer earlier one.
  console::MoveCursor(c, kValueColumn, kCategoryRow);
  console::WriteText(c, std::string(kValueLength, ' '));
  WriteAt(c, kValueColumn, kCategoryRow, console::kLightCyan,
          platform::Concat(core::OperatorCategory(operators), " (from OPERATORS)"));
}

}  // namespace

core::CabrilloSettings AskCabrilloSettings(console::Console& c,
                                           const core::CabrilloSettings& start) {
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kX1, kY1, kX2, kY2, " CABRILLO ", kTitleAttr, kFrameAttr);
  console::ClearWindow(c);
  WriteAt(c, kLabelColumn, kPowerRow, console::kYellow, "CATEGORY-POWER :");
  WriteAt(c, kLabelColumn, kPowerRow + 1, console::kLightCyan, "(H, L, Q)");
  WriteAt(c, kLabelColumn, kOperatorsRow, console::kYellow, "OPERATORS      :");
  WriteAt(c, kLabelColumn, kEmailRow, console::kYellow, "EMAIL          :");
  // Both typed fields show their starting values before the first question, so the whole form can
  // be read while the power is chosen.
  WriteAt(c, kValueColumn, kOperatorsRow, console::kWhite, start.operators);
  WriteAt(c, kValueColumn, kEmailRow, console::kWhite, start.email);
  ShowOperatorCategory(c, start.operators);

  core::CabrilloSettings s;
  s.power = AskPower(c, start.power);
  s.operators = AskText(c, kOperatorsRow, start.operators, core::OperatorList,
                        "Call signs only, e.g. S51A @S50B");
  // Uses the accepted operators, not the starting ones, so the row agrees with what is returned.
  ShowOperatorCategory(c, s.operators);
  s.email =
      AskText(c, kEmailRow, start.email, core::EmailAddress, "An e-mail address (or nothing)");
  console::ClosePopup(c);
  return s;
}

}  // namespace kal::screens
