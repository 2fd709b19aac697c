/*
 * Keeps the contest header and its run settings in step between the App, a nine-line text file and
 * a full-screen entry form. Reading parses the whole file into a ParameterValues and then spreads
 * it over app.header and app.run; writing gathers the same values from there. The form edits local
 * copies and, once accepted, stores them in the App and writes the file. Writer and parser share
 * no description of the layout, only the order of the lines, so a change to one needs the same
 * change in the other.
 */
#include "core/contest_header.h"

#include <cctype>
#include <vector>

#include "app.h"
#include "console/console.h"
#include "console/line_input.h"
#include "core/district_table.h"
#include "core/text_lines.h"
#include "platform/file_ops.h"
#include "platform/keys.h"

namespace kal::core {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTrue = "TRUE";
constexpr std::string_view kFalse = "FALSE";
// One more than the length of "FALSE", so that a line with a further character after the word
// compares unequal to it.
constexpr std::size_t kSwitchReadLength = 6;

// The entry form: frame, title, labels, file names, fields and the category pop-up.
namespace form {
constexpr int kFrameLeft = 1, kFrameRight = 79, kFrameTop = 1, kTitleRule = 3, kFrameBottom = 21;
constexpr int kTitleColumn = 19, kTitleRow = 2;
constexpr int kLabelColumn = 5;
// The labels are 17 characters wide and end in column 21. The longest field, 35 characters, runs
// from column 26 to 60, inside the frame's right side at 79.
constexpr int kFieldColumn = 26;
constexpr int kCallRow = 5, kDistrictRow = 7, kOperatorRow = 9, kHomeRow = 11, kPortableRow = 13,
              kCategoryRow = 15;
constexpr int kFileNameColumn = 5, kFileNameRow = 20;
constexpr int kCallLength = 14, kDistrictLength = 6, kAddressLength = 35;
constexpr int kPopupX1 = 60, kPopupY1 = 5, kPopupX2 = 75, kPopupY2 = 10;
constexpr console::TextAttribute kPopupTitleAttr = 14, kPopupFrameAttr = 15;
constexpr int kChoiceColumn = 5;
constexpr uint8_t kChoiceMask = 32;
constexpr std::string_view kCategoryLetters = "ABCD";
constexpr std::string_view kTitle = "KALDERON CONTEST LOG   ver. ";
constexpr std::string_view kAcceptPrompt = "       Enter to accept...";
}  // namespace form

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// Line 7: a decimal number with an optional sign, fitting a signed 32-bit value.
int32_t ParseWorkedTicks(std::string_view word) {
  std::string_view digits = word;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
  int64_t value = 0;
  for (char ch : digits) {
    // isdigit is undefined for negative values, which a plain char above 127 may have, hence the
    // cast.
    if (!std::isdigit(static_cast<unsigned char>(ch))) {
      platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
    }
    value = value * 10 + (ch - '0');
    // Checked at each digit, so the 64-bit value cannot overflow however long the word is.
    // 2147483648 still passes here because it is valid after a minus sign; without one the check
    // after the loop refuses it.
    if (value > int64_t{INT32_MAX} + 1) {
      platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
    }
  }
  if (negative) value = -value;
  if (value > INT32_MAX) platform::Fail(platform::kErrorInvalidNumber, "ReadParameterFile");
  return static_cast<int32_t>(value);
}

// Only a line that is exactly "FALSE" switches off. Anything else, an empty or missing line
// included, reads as on.
bool SwitchFromLine(std::string_view line) {
  return line.substr(0, kSwitchReadLength) != kFalse;
}

void DrawRule(console::Console& c, int row, char left, char right) {
  console::MoveCursor(c, form::kFrameLeft, row);
  std::string rule(1, left);
  // The two end pieces take one column each: 79 - 1 - 1 = 77 fill characters make a rule 79
  // columns wide.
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
  // Drawn after the sides of the same row, so that its end pieces replace them.
  DrawRule(c, form::kTitleRule, '\xCC', '\xB9');
  for (int row = form::kTitleRule + 1; row < form::kFrameBottom; ++row) DrawSides(c, row);
  DrawRule(c, form::kFrameBottom, '\xC8', '\xBC');
}

void WriteAt(console::Console& c, int column, int row, std::string_view text) {
  console::MoveCursor(c, column, row);
  console::WriteText(c, text);
}

void DrawHeaderEntryForm(App& app) {
  console::Console& c = app.console;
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
  console::SetTextColour(c, console::kLightRed);
  WriteAt(c, form::kFileNameColumn, form::kFileNameRow,
          "FILE NAME  :  " + app.run.logFileName + "  &  " + app.run.parFileName);
}

// Edited again until it is left with Enter or Down.
void EditUntilAcceptedOrDown(App& app, int row, std::string& text) {
  console::EditExit exit;
  // Any other way of leaving opens the same field again, with the text as the last pass left it.
  do {
    exit = console::LineInput(app.console, form::kFieldColumn, row, form::kAddressLength, text,
                              app.editor.inputChanged);
  } while (exit != console::kExitAccept && exit != console::kExitKeepEditing);
}

std::string PickCategory(App& app) {
  console::Console& c = app.console;
  console::SetBackground(c, console::kBlack);
  console::OpenPopup(c, form::kPopupX1, form::kPopupY1, form::kPopupX2, form::kPopupY2,
                     " CATEGORY ", form::kPopupTitleAttr, form::kPopupFrameAttr);
  console::ClearWindow(c);
  console::SetTextColour(c, console::kLightGrey);
  // k counts from 0 and the rows from 1: "A" stands in row 1 and "D" in row 4.
  for (int k = 0; k < static_cast<int>(form::kCategoryLetters.size()); ++k) {
    WriteAt(c, form::kChoiceColumn, k + 1, std::string("* ") + form::kCategoryLetters[k] + " *");
  }
  int choice = console::ChoicePrompt(c, 2, 1, 14, 4, 0, form::kChoiceMask, form::kCategoryLetters);
  // An answer outside 0 to 3 becomes the first letter, which keeps the index below within the
  // letters and the result a single one of them.
  if (choice < 0 || choice >= static_cast<int>(form::kCategoryLetters.size())) choice = 0;
  console::ClosePopup(c);
  return std::string(1, form::kCategoryLetters[static_cast<std::size_t>(choice)]);
}

}  // namespace

// An empty field still gives its line end, because the parser knows the six texts by position
// alone. A line end inside a text would move all that follows it down by one.
std::string ParameterFileText(const ParameterValues& values) {
  const ContestHeader& h = values.header;
  std::string text;
  for (std::string_view line :
       {h.ownCall.view(), h.ownDistrict.view(), h.operatorName.view(), h.homeAddress.view(),
        h.portableAddress.view(), h.category.view()}) {
    text += line;
    text += kLineEnd;
  }
  text += std::to_string(values.workedTicks);
  text += kLineEnd;
  text += values.dbaseOn ? kTrue : kFalse;
  text += kLineEnd;
  text += values.chkOn ? kTrue : kFalse;
  text += kLineEnd;
  return text;
}

ParameterValues ParseParameterFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  // Lines past the end read as empty, so a short file gives empty texts and both switches on
  // instead of an access out of range.
  auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view{}; };

  ParameterValues values;
  ContestHeader& h = values.header;
  h.ownCall.assign(line(0));
  h.ownDistrict.assign(line(1));
  h.operatorName.assign(line(2));
  h.homeAddress.assign(line(3));
  h.portableAddress.assign(line(4));
  h.category.assign(line(5));

  // The number is the first word after the text lines, blank lines before it skipped; the
  // rest of its line is skipped and the two switch lines follow.
  std::size_t next = 6;
  // Stays 0 when only blank lines, or none, follow the texts.
  values.workedTicks = 0;
  for (; next < lines.size(); ++next) {
    std::string_view text = lines[next];
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) continue;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    values.workedTicks = ParseWorkedTicks(text.substr(start, end - start));
    // Moves on to the line after the number before leaving the loop. With the number at index 6
    // the switches are taken from 7 and 8; one blank line before it makes that 8 and 9.
    ++next;
    break;
  }
  values.dbaseOn = SwitchFromLine(line(next));
  values.chkOn = SwitchFromLine(line(next + 1));
  return values;
}

void ReadParameterFile(App& app) {
  const std::string bytes = platform::ReadWholeFile(app.run.parFileName, "ReadParameterFile");
  // Parsed completely into a local value first; the App is assigned only after the parser has
  // returned.
  const ParameterValues values = ParseParameterFile(bytes);
  app.header = values.header;
  app.run.workedTicks = values.workedTicks;
  app.run.dbaseOn = values.dbaseOn;
  app.run.chkOn = values.chkOn;
}

void WriteParameterFile(App& app) {
  ParameterValues values;
  values.header = app.header;
  values.workedTicks = app.run.workedTicks;
  values.dbaseOn = app.run.dbaseOn;
  values.chkOn = app.run.chkOn;
  platform::ReplaceFile(app.run.parFileName, ParameterFileText(values), "WriteParameterFile");
}

// The texts live outside the loop, so refusing the form brings it up again with what was typed so
// far, while the category is picked anew each round. app.header stays untouched until the form is
// accepted.
void EnterContestHeader(App& app) {
  console::Console& c = app.console;
  std::string call(app.header.ownCall.view());
  std::string district(app.header.ownDistrict.view());
  std::string operatorName(app.header.operatorName.view());
  std::string homeAddress(app.header.homeAddress.view());
  std::string portableAddress(app.header.portableAddress.view());
  std::string category;

  for (;;) {
    DrawHeaderEntryForm(app);
    // Drawing the form ends in light red, the colour of the file names, so the colour is set again
    // before the first field.
    console::SetTextColour(c, console::kLightGrey);
    console::LineInput(app.console, form::kFieldColumn, form::kCallRow, form::kCallLength, call,
                       app.editor.inputChanged);
    for (;;) {
      console::LineInput(app.console, form::kFieldColumn, form::kDistrictRow, form::kDistrictLength,
                         district, app.editor.inputChanged);
      // The form does not go on with a district the table reports as unknown: the field is emptied
      // and asked again.
      if (!IsUnknownDistrict(app.districts, district)) break;
      district.clear();
    }
    EditUntilAcceptedOrDown(app, form::kOperatorRow, operatorName);
    EditUntilAcceptedOrDown(app, form::kHomeRow, homeAddress);
    console::LineInput(app.console, form::kFieldColumn, form::kPortableRow, form::kAddressLength,
                       portableAddress, app.editor.inputChanged);
    category = PickCategory(app);
    WriteAt(c, form::kFieldColumn, form::kCategoryRow, category + std::string(form::kAcceptPrompt));
    // Any key but Enter starts the form over from the call.
    if (console::ReadKeyCode(c) == platform::kKeyEnter) break;
  }

  app.header.ownCall.assign(call);
  app.header.ownDistrict.assign(district);
  app.header.operatorName.assign(operatorName);
  app.header.homeAddress.assign(homeAddress);
  app.header.portableAddress.assign(portableAddress);
  app.header.category.assign(category);
  // An accepted header starts from fixed run values, whatever was set before: no worked ticks,
  // DBASE off, CHK on. They must be set before the write, which takes them from app.run.
  app.run.workedTicks = 0;
  app.run.dbaseOn = false;
  app.run.chkOn = true;
  WriteParameterFile(app);
}

}  // namespace kal::core
