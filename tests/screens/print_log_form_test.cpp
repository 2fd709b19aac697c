/*
 * Drives the print form with scripted keys and checks both the stored settings and the drawn text.
 * The form keeps asking until the page length is acceptable, so a script that ends early makes it
 * throw ScriptExhausted, which the tests use to stop it with the pop-up still open.
 */
#include "screens/print_log_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_support.h"

namespace kal::screens {
namespace {

using test::AttrAt;
using test::RowText;
using test::TestScreen;

TEST(PrintLogForm, ShowsTheFormAndRefusesPageLengthsOutsideThirtyToSeventy) {
  // "+40" and "4 0" would pass if a sign or an inner blank were tolerated, and the last entry is
  // too long for a built-in integer type.
  const std::vector<std::string> refused = {
      "25", "71", "THIRTY", "300", "+40", "-40", "4 0", "", "   ", "3000000000000000000000"};
  for (const std::string& typed : refused) {
    SCOPED_TRACE("typed '" + typed + "'");
    TestScreen t;
    core::PrintSettings print;
    t.terminal.Type("FT-1000MP\rDIPOLE\r100\r").Type(typed + "\r");
    EXPECT_THROW(AskPrintSettings(t.console, print), platform::ScriptExhausted);
    // The three earlier answers are stored as they are entered, while linesPerPage keeps its 0
    // until a length is accepted.
    EXPECT_EQ(print.linesPerPage, 0) << "still asking";
    EXPECT_EQ(print.rigTxRx, "FT-1000MP");
    EXPECT_EQ(print.rigAntenna, "DIPOLE");
    EXPECT_EQ(print.maxPower, "100");
  }

  TestScreen t;
  core::PrintSettings print;
  t.terminal.Type("A\rB\rC\r");
  EXPECT_THROW(AskPrintSettings(t.console, print), platform::ScriptExhausted);
  // The pop-up interior starts at column 16, row 8.
  EXPECT_NE(RowText(t.console, 7).find(" KALDERON-TEST LOG PRINTING "), std::string::npos);
  EXPECT_EQ(RowText(t.console, 11, 20, 34), "RIG DESCRIPTION");
  EXPECT_EQ(RowText(t.console, 12, 20, 30), "TX/RX     :");
  EXPECT_EQ(RowText(t.console, 13, 20, 30), "A N T     :");
  EXPECT_EQ(RowText(t.console, 14, 20, 30), "POWER (W) :");
  EXPECT_EQ(RowText(t.console, 12, 34, 34), "A");
  EXPECT_EQ(RowText(t.console, 16, 16, 56), "   This is to certify that in the contest");
  EXPECT_EQ(RowText(t.console, 19, 16, 45), "   and ham-spirit principle`s.");
  EXPECT_EQ(AttrAt(t.console, 20, 11) & 0x0F, 15);
  EXPECT_EQ(AttrAt(t.console, 19, 16) & 0x0F, 1);
  // The three blanks written at interior column 23 before each try also cover the colon.
  std::string prompt = "Lines  /  page     :       (range 30 - 70)";
  // Interior column 23 is screen column 16 + 22 = 38, which is index 18 in text read from column
  // 20; the colon at index 19 is therefore blanked.
  prompt.replace(18, 3, "   ");
  EXPECT_EQ(RowText(t.console, 20, 20, 61), prompt);
}

}  // namespace
}  // namespace kal::screens
