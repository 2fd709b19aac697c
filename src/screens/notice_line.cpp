/*
 * Paints a one-row magenta notice over the check area and takes it away again. No width is stored
 * for this: the magenta background of the screen cells themselves tells how far an earlier notice
 * reaches. DrawNotice does the painting and leaves its own small window current, so the functions
 * around it either go on to the log window or save and restore the window state. A second way of
 * removal copies the covered cells out beforehand and back afterwards.
 */
#include "screens/notice_line.h"

#include <algorithm>

#include "platform/common/concat.h"
#include "platform/terminal/terminal.h"
#include "screens/main_screen.h"

namespace kal::screens {
namespace {

constexpr std::size_t kMaxNotice = kNoticeWidth;
constexpr int kNoticeColumn = 14, kNoticeRow = 19;
constexpr int kCheckAreaBackground = console::kBlue;  // as the check listing clears it

}  // namespace

namespace {

// Columns count from 1 and cells from 0, row after row: on 80 columns, column 14 of row 19 is cell
// 18 * 80 + 13 = 1453.
const console::Cell& NoticeCell(const console::Console& c, int column) {
  return c
      .cells[static_cast<std::size_t>((kNoticeRow - 1) * platform::kScreenColumns + column - 1)];
}

bool IsNoticeCell(const console::Console& c, int column) {
  // The column is tested first, so that a run reaching the right edge does not go on into the next
  // row's cells. The upper four bits of the attribute are the background.
  return column <= platform::kScreenColumns &&
         (NoticeCell(c, column).attr >> 4) == console::kMagenta;
}

// What a longer notice before left after the cells from `column` on: the check area's blank.
void ClearNoticeFrom(console::Console& c, int column) {
  int end = column;
  while (end < kNoticeColumn + static_cast<int>(kMaxNotice) + 2 && IsNoticeCell(c, end)) ++end;
  // With no magenta cell there, the window's right edge would fall left of its left edge.
  if (end == column) return;
  console::SetWindow(c, column, kNoticeRow, end - 1, kNoticeRow);
  console::SetBackground(c, kCheckAreaBackground);
  console::ClearWindow(c);
}

}  // namespace

// Returns the width painted, the text and a blank on either side: three characters fill columns 14
// to 18 and give 5.
int DrawNotice(console::Console& c, std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxNotice));
  int n = static_cast<int>(text.size());
  ClearNoticeFrom(c, kNoticeColumn + n + 2);
  console::SetWindow(c, kNoticeColumn, kNoticeRow, n + kNoticeColumn + 1, kNoticeRow);
  console::SetBackground(c, console::kMagenta);
  console::SetTextColour(c, console::kWhite);
  console::ClearWindow(c);
  // The blank behind the text comes from the clear; writing it as text would put output in the
  // window's last cell, which can scroll the row.
  console::WriteText(c, platform::Concat(" ", text));
  return n + 2;
}

// Compares with the text as given, so a notice drawn by ShowNotice is matched only by its
// upper-case form.
bool NoticeShows(const console::Console& c, std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxNotice));
  const std::string shown = platform::Concat(" ", text, " ");
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int column = kNoticeColumn + static_cast<int>(i);
    if (!IsNoticeCell(c, column) || NoticeCell(c, column).ch != static_cast<uint8_t>(shown[i])) {
      return false;
    }
  }
  return true;
}

void ClearNoticeLine(console::Console& c) {
  const console::WindowState saved = console::SaveWindowState(c);
  ClearNoticeFrom(c, kNoticeColumn);
  console::RestoreWindowState(c, saved);
}

void ShowNotice(console::Console& c, std::string_view text) {
  DrawNotice(c, console::UpperCase(text));
  UseLogWindow(c);
}

int ShowNoticeOver(console::Console& c, std::string_view text, int previousWidth) {
  const int width = DrawNotice(c, text);
  if (previousWidth > width) {
    // What the longer notice left is the check area's blank again.
    console::SetWindow(c, kNoticeColumn + width, kNoticeRow, kNoticeColumn + previousWidth - 1,
                       kNoticeRow);
    console::SetBackground(c, kCheckAreaBackground);
    console::ClearWindow(c);
  }
  UseLogWindow(c);
  return width;
}

// A half-open range of cell indices, with the same cut and the same two blanks as in DrawNotice.
std::pair<std::size_t, std::size_t> NoticeCells(std::string_view text) {
  const std::size_t first = (kNoticeRow - 1) * platform::kScreenColumns + kNoticeColumn - 1;
  return {first, first + std::min(text.size(), kMaxNotice) + 2};
}

int ShowNoticeOverKeepingWindow(console::Console& c, std::string_view text, int previousWidth) {
  const console::WindowState saved = console::SaveWindowState(c);
  const int width = ShowNoticeOver(c, text, previousWidth);
  console::RestoreWindowState(c, saved);
  return width;
}

std::vector<console::Cell> CellsUnderNotice(const console::Console& c) {
  // A text of the greatest length gives the widest range, so the saved cells cover whatever notice
  // is drawn later.
  const auto [first, end] = NoticeCells(std::string(kMaxNotice, ' '));
  return {c.cells.begin() + static_cast<std::ptrdiff_t>(first),
          c.cells.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Expects what CellsUnderNotice returned: the vector's own length decides how many cells are
// overwritten.
void PutBackUnderNotice(console::Console& c, const std::vector<console::Cell>& under) {
  const auto first = NoticeCells("").first;
  std::copy(under.begin(), under.end(), c.cells.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace kal::screens
