/*
 * Starts the console of a screen test and reads its cells back as text, characters or attributes.
 * Rows and columns count from 1, on a screen of 80 by 25.
 */
#include "screen_support.h"

#include "platform/common/cp437.h"

namespace kal::test {

TestScreen::TestScreen() {
  console::StartConsole(console, terminal, clock);
}

std::string RowText(const console::Console& c, int row, int firstColumn, int lastColumn) {
  std::string bytes;
  for (int col = firstColumn; col <= lastColumn; ++col) {
    // Cells lie row by row: row 2, column 51 is cell 80 + 50 = 130.
    bytes += static_cast<char>(c.cells[(row - 1) * 80 + (col - 1)].ch);
  }
  // Frame characters take several bytes in UTF-8, so offsets in the result need not be columns.
  return platform::Cp437ToUtf8(bytes);
}

std::string RowText(const console::Console& c, int row) {
  return RowText(c, row, 1, 80);
}

uint8_t AttrAt(const console::Console& c, int column, int row) {
  return c.cells[(row - 1) * 80 + (column - 1)].attr;
}

uint8_t CharAt(const console::Console& c, int column, int row) {
  return c.cells[(row - 1) * 80 + (column - 1)].ch;
}

std::string ScreenText(const console::Console& c) {
  std::string out;
  for (int row = 1; row <= 25; ++row) out += RowText(c, row) + "\n";
  return out;
}

}  // namespace kal::test
