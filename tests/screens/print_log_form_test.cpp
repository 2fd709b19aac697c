/*
 * Types answers into the print settings form and checks what is stored and what is on the screen.
 * The form asks for transceiver, antenna, power and lines per page in that order, and repeats the
 * last question until it gets a number in range.
 */
#include "screens/print_log_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace kal::screens {
namespace {

using test::AttrAt;
using test::RowText;
using test::TestApp;

TEST(PrintLogForm, ShowsTheFormAndRefusesPageLengthsOutsideThirtyToSeventy) {
  // Besides values out of range there are words, signs, an inner blank, empty input and a number
  // too long for an integer. That last one must be refused like the others and not end in a
  // conversion error.
  const std::vector<std::string> refused = {
      "25", "71", "THIRTY", "300", "+40", "-40", "4 0", "", "   ", "3000000000000000000000"};
  for (const std::string& typed : refused) {
    SCOPED_TRACE("typed '" + typed + "'");
    TestApp t;
    t.terminal.Type("FT-1000MP\rDIPOLE\r100\r").Type(typed + "\r");
    // A refused length makes the form ask again and the script runs dry. An accepted one would
    // return, and the expected exception would be missing.
    EXPECT_THROW(AskPrintSettings(t.app.console, t.app.print), platform::ScriptExhausted);
    EXPECT_EQ(t.app.print.linesPerPage, 0) << "still asking";
    EXPECT_EQ(t.app.print.rigTxRx, "FT-1000MP");
    EXPECT_EQ(t.app.print.rigAntenna, "DIPOLE");
    EXPECT_EQ(t.app.print.maxPower, "100");
  }

  TestApp t;
  t.terminal.Type("A\rB\rC\r");
  EXPECT_THROW(AskPrintSettings(t.app.console, t.app.print), platform::ScriptExhausted);
  // The pop-up interior starts at column 16, row 8.
  EXPECT_NE(RowText(t.app, 7).find(" KALDERON-TEST LOG PRINTING "), std::string::npos);
  EXPECT_EQ(RowText(t.app, 11, 20, 34), "RIG DESCRIPTION");
  EXPECT_EQ(RowText(t.app, 12, 20, 30), "TX/RX     :");
  EXPECT_EQ(RowText(t.app, 13, 20, 30), "A N T     :");
  EXPECT_EQ(RowText(t.app, 14, 20, 30), "POWER (W) :");
  EXPECT_EQ(RowText(t.app, 12, 34, 34), "A");
  EXPECT_EQ(RowText(t.app, 16, 16, 56), "   This is to certify that in the contest");
  EXPECT_EQ(RowText(t.app, 19, 16, 45), "   and ham-spirit principle`s.");
  // The mask keeps the text colour and drops the background.
  EXPECT_EQ(AttrAt(t.app, 20, 11) & 0x0F, 15);
  EXPECT_EQ(AttrAt(t.app, 19, 16) & 0x0F, 1);
  // The three blanks written at interior column 23 before each try also cover the colon.
  std::string prompt = "Lines  /  page     :       (range 30 - 70)";
  // Interior column 23 is screen column 16 + 23 - 1 = 38, which is offset 18 of a text that starts
  // in column 20. The colon at offset 19 is therefore among the three blanked cells.
  prompt.replace(18, 3, "   ");
  EXPECT_EQ(RowText(t.app, 20, 20, 61), prompt);
}

}  // namespace
}  // namespace kal::screens
