/*
 * Draws a full-screen form and reads the station header into local strings, field after field,
 * then asks for acceptance. One LineEditor, made in EnterContestHeader, serves the text fields; it
 * throws FormLeft when a field is left for good, so the helpers between need not pass that on. The
 * district is checked against the table and the category is chosen in a pop-up. The header is
 * built after Enter at the final prompt, so leaving early returns nothing half filled.
 */
#include "screens/header_form.h"

#include <functional>

#include "console/line_input.h"
#include "core/version.h"
#include "platform/common/concat.h"
#include "platform/terminal/keys.h"

namespace kal::screens {

namespace {

// The entry form: frame, title, labels, file names, fields and the category pop-up.
namespace form {
constexpr int kFrameLeft = 1, kFrameRight = 79, kFrameTop = 1, kTitleRule = 3, kFrameBottom = 21;
constexpr int kTitleColumn = 19, kTitleRow = 2;
constexpr int kLabelColumn = 5;
constexpr int kFieldColumn = 26;
constexpr int kCallRow = 5, kDistrictRow = 7, kOperatorRow = 9, kHomeRow = 11, kPortableRow = 13,
              kCategoryRow = 15;
constexpr int kFileNameColumn = 5, kFileNameRow = 20;
constexpr int kLeaveHintRow = 18;
constexpr std::string_view kLeaveHint = "Ctrl-C or Ctrl-D leaves without writing anything";
constexpr int kCallLength = 14, kDistrictLength = 6, kAddressLength = 35;
constexpr int kPopupX1 = 60, kPopupY1 = 5, kPopupX2 = 75, kPopupY2 = 10;
constexpr console::TextAttribute kPopupTitleAttr = 14, kPopupFrameAttr = 15;
constexpr int kChoiceColumn = 5;
constexpr uint8_t kChoiceMask = 32;
constexpr std::string_view kCategoryLetters = "ABCD";
constexpr std::string_view kTitle = "KALDERON CONTEST LOG   ver. ";
constexpr std::string_view kAcceptPrompt = "       Enter to accept...";
// While the district is typed: a hint beside the field and the valid codes below the frame.
constexpr int kDistrictHintColumn = 34;
// Four rows of 25 codes show at most 100. A code takes three columns, two letters and a space, so
// a row is 75 wide.
constexpr int kCodesColumn = 2, kCodesTop = 22, kCodesBottom = 25, kCodesPerRow = 25;
constexpr std::string_view kDistrictHint = "one of the codes below";
}  // namespace form

// Leaves the form: Ctrl-C or Ctrl-D in a field or at the accept prompt.
struct FormLeft {};

// The line fills columns 1 to 79: the left corner, 79 - 1 - 1 = 77 middle characters and the right
// corner.
void DrawRule(console::Console& c, int row, char left, char right) {
  console::MoveCursor(c, form::kFrameLeft, row);
  std::string rule(1, left);
  rule.append(static_cast<std::size_t>(form::kFrameRight - form::kFrameLeft - 1), '\xCD');
  rule += right;
  console::WriteText(c, rule);
}

void DrawSides(console::Console& c, int row) {
  console::MoveCursor(c, form::kFrameLeft, row);
  console::WriteText(c, "\xBA");
  console::MoveCursor(c, form::kFrameRight, row);
  console::WriteText(c, "\xBA");
}

void DrawHeaderEntryFrame(console::Console& c) {
  console::SetTextColour(c, console::kBlue);
  console::SetBackground(c, console::kBlack);
  DrawRule(c, form::kFrameTop, '\xC9', '\xBB');
  DrawSides(c, 2);
  DrawSides(c, 3);
  // Drawn after the sides of row 3, whose ends it replaces with its own junction characters.
  DrawRule(c, form::kTitleRule, '\xCC', '\xB9');
  for (int row = form::kTitleRule + 1; row < form::kFrameBottom; ++row) DrawSides(c, row);
  DrawRule(c, form::kFrameBottom, '\xC8', '\xBC');
}

void WriteAt(console::Console& c, int column, int row, std::string_view text) {
  console::MoveCursor(c, column, row);
  console::WriteText(c, text);
}

void DrawHeaderEntryForm(console::Console& c, std::string_view logFileName,
                         std::string_view parFileName) {
  // The window is set to the whole screen first, since the form's rows and columns count from the
  // screen's corner and the clearing has to reach the code rows below the frame.
  console::SetWindow(c, 1, 1, 80, 25);
  console::ClearWindow(c);
  DrawHeaderEntryFrame(c);
  console::SetTextColour(c, console::kLightCyan);
  WriteAt(c, form::kTitleColumn, form::kTitleRow, std::string(form::kTitle) + kVersion);
  console::SetTextColour(c, console::kWhite);
  WriteAt(c, form::kLabelColumn, form::kCallRow, "C  A  L  L      :");
  WriteAt(c, form::kLabelColumn, form::kDistrictRow, "DISTRIKT        :");
  WriteAt(c, form::kLabelColumn, form::kOperatorRow, "OPERATOR        :");
  WriteAt(c, form::kLabelColumn, form::kHomeRow, "HOME ADRESS     :");
  WriteAt(c, form::kLabelColumn, form::kPortableRow, "PORTABLE ADRESS :");
  WriteAt(c, form::kLabelColumn, form::kCategoryRow, "C L A S S       :");
  console::SetTextColour(c, console::kLightGrey);
  WriteAt(c, form::kLabelColumn, form::kLeaveHintRow, form::kLeaveHint);
  console::SetTextColour(c, console::kLightRed);
  WriteAt(c, form::kFileNameColumn, form::kFileNameRow,
          platform::Concat("FILE NAME  :  ", logFileName, "  &  ", parFileName));
}

// The one-line editor the form's fields are typed with: window column, row, the most
// characters, the text edited in place; it returns how the field was left.
using LineEditor = std::function<console::EditExit(int, int, int, std::string&)>;

// Edited again until it is left with Enter or Down.
void EditUntilAcceptedOrDown(const LineEditor& lineInput, int row, std::string& text) {
  console::EditExit exit;
  do {
    exit = lineInput(form::kFieldColumn, row, form::kAddressLength, text);
  } while (exit != console::kExitAccept && exit != console::kExitKeepEditing);
}

// The hint beside the district field (its colour says whether a code was refused), and the
// codes of the table below the frame; without a table both are cleared.
void ShowDistrictCodes(console::Console& c, const core::DistrictTable* districts,
                       std::string_view hint, console::TextAttribute colour) {
  // The window state is saved and put back around the drawing, so that the field being edited goes
  // on as it was.
  const console::WindowState saved = console::SaveWindowState(c);
  console::SetTextColour(c, colour);
  std::string text(hint);
  // Cut or padded to 79 - 34 = 45 characters, the hint covers columns 34 to 78: a shorter one
  // wipes a longer one, and the frame at column 79 stays whole.
  text.resize(static_cast<std::size_t>(form::kFrameRight - form::kDistrictHintColumn), ' ');
  WriteAt(c, form::kDistrictHintColumn, form::kDistrictRow, text);
  console::SetTextColour(c, console::kLightGrey);
  int shown = 0;
  for (int row = form::kCodesTop; row <= form::kCodesBottom; ++row) {
    std::string line;
    for (int k = 0; k < form::kCodesPerRow; ++k, ++shown) {
      // The running count goes on from row to row. Once the codes are used up, or without a table,
      // the rows stay empty and the padding below turns them into blanks, which wipes codes shown
      // before.
      if (districts == nullptr || shown >= districts->districtCount) break;
      line += std::string(districts->districtCode[static_cast<std::size_t>(shown)].view()) + " ";
    }
    line.resize(static_cast<std::size_t>(form::kCodesPerRow * 3), ' ');
    WriteAt(c, form::kCodesColumn, row, line);
  }
  console::RestoreWindowState(c, saved);
}

// The own district, asked until it is one of the table's codes.
void EditDistrict(console::Console& c, const LineEditor& lineInput,
                  const core::DistrictTable& districts, std::string& district) {
  ShowDistrictCodes(c, &districts, form::kDistrictHint, console::kLightGrey);
  for (;;) {
    // How the field was left does not matter here, apart from leaving the form, which throws:
    // Enter and the other exits alike are followed by the check of the text.
    lineInput(form::kFieldColumn, form::kDistrictRow, form::kDistrictLength, district);
    if (!core::IsUnknownDistrict(districts, district)) break;
    std::string refusal = district + " is not a district: " + std::string(form::kDistrictHint);
    // A long typed code leaves no room for the whole hint beside the field.
    if (refusal.size() > static_cast<std::size_t>(form::kFrameRight - form::kDistrictHintColumn))
      refusal = district + " is not a district: see below";
    ShowDistrictCodes(c, &districts, refusal, console::kLightRed);
    // The refused code is now quoted in the hint, so the field can start empty for the next try.
    district.clear();
  }
  // Clears the hint and the code rows once the district is accepted, as they apply to this field
  // alone.
  ShowDistrictCodes(c, nullptr, "", console::kLightGrey);
}

// Returns the chosen category as a one-letter string. The four choices fill the pop-up, whose rows
// 5 to 10 leave four inside the frame.
std::string PickCategory(console::Console& c) {
  console::SetBackground(c, console::kBlack);
  console::OpenPopup(c, form::kPopupX1, form::kPopupY1, form::kPopupX2, form::kPopupY2,
                     " CATEGORY ", form::kPopupTitleAttr, form::kPopupFrameAttr);
  console::ClearWindow(c);
  console::SetTextColour(c, console::kLightGrey);
  for (int k = 0; k < static_cast<int>(form::kCategoryLetters.size()); ++k) {
    WriteAt(c, form::kChoiceColumn, k + 1, std::string("* ") + form::kCategoryLetters[k] + " *");
  }
  int choice =
      console::ChoicePrompt(c, 2, 1, 14, 4, 0, form::kChoiceMask, form::kCategoryLetters, true);
  if (choice == console::kChoiceLeft) {
    // The pop-up is closed before the throw, because nothing further up knows that it is open.
    console::ClosePopup(c);
    throw FormLeft{};
  }
  // An answer outside the list counts as the first letter, A, which also keeps the index below in
  // range.
  if (choice < 0 || choice >= static_cast<int>(form::kCategoryLetters.size())) choice = 0;
  console::ClosePopup(c);
  return std::string(1, form::kCategoryLetters[static_cast<std::size_t>(choice)]);
}

}  // namespace

// The strings are filled from start once, before the loop, so a form that is not accepted comes
// back with what was typed. The category is the exception: it is not taken from start and is
// picked anew in every round.
std::optional<core::ContestHeader> EnterContestHeader(console::Console& c,
                                                      const core::ContestHeader& start,
                                                      const core::DistrictTable& districts,
                                                      std::string_view logFileName,
                                                      std::string_view parFileName) {
  bool typed = false;  // the line input's own note that it took a character; unused here
  const LineEditor lineInput = [&c, &typed](int column, int row, int maxLength, std::string& text) {
    const console::EditExit exit = console::LineInput(c, column, row, maxLength, text, typed, true);
    // Turned into an exception here, in one place, so that the code asking for a field sees just
    // the exits that stay in the form.
    if (exit == console::kExitLeave) throw FormLeft{};
    return exit;
  };
  std::string call(start.ownCall.view());
  std::string district(start.ownDistrict.view());
  std::string operatorName(start.operatorName.view());
  std::string homeAddress(start.homeAddress.view());
  std::string portableAddress(start.portableAddress.view());
  std::string category;

  try {
    for (;;) {
      DrawHeaderEntryForm(c, logFileName, parFileName);
      // The form's drawing ends in light red for the file names; without this the typed text would
      // take that colour.
      console::SetTextColour(c, console::kLightGrey);
      lineInput(form::kFieldColumn, form::kCallRow, form::kCallLength, call);
      EditDistrict(c, lineInput, districts, district);
      EditUntilAcceptedOrDown(lineInput, form::kOperatorRow, operatorName);
      EditUntilAcceptedOrDown(lineInput, form::kHomeRow, homeAddress);
      lineInput(form::kFieldColumn, form::kPortableRow, form::kAddressLength, portableAddress);
      category = PickCategory(c);
      WriteAt(c, form::kFieldColumn, form::kCategoryRow,
              category + std::string(form::kAcceptPrompt));
      const platform::KeyCode answer = console::ReadKeyCode(c);
      if (answer == platform::kKeyEnter) break;
      // A key that is neither Enter nor one of these two starts the form again at the call, with
      // the texts kept.
      if (answer == platform::kKeyCtrlC || answer == platform::kKeyCtrlD) return std::nullopt;
    }
  } catch (const FormLeft&) {
    return std::nullopt;
  }

  // Starts from a fresh header and not from a copy of start, so just the six values assigned below
  // are carried over.
  core::ContestHeader header;
  header.ownCall.assign(call);
  header.ownDistrict.assign(district);
  header.operatorName.assign(operatorName);
  header.homeAddress.assign(homeAddress);
  header.portableAddress.assign(portableAddress);
  header.category.assign(category);
  return header;
}

}  // namespace kal::screens
