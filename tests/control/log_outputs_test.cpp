/*
 * Runs the ADIF, Cabrillo and print outputs in a temporary directory and compares the files with
 * the matching text builder's result or a stored fixture. The log name decides each file name, and
 * an older file of that name must be replaced completely. The print tests also feed the dialog's
 * answers through the scripted terminal.
 */
#include "control/log_outputs.h"

#include <gtest/gtest.h>

#include <string>

#include "control/app.h"
#include "output/adif.h"
#include "output/cabrillo.h"
#include "output/print_file.h"
#include "output/sample_log.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::test {
namespace {

class AdifFile : public InTempDir {};

TEST_F(AdifFile, ExportWritesTheLogNameDotAdiWithTodaysDate) {
  TestApp t;
  FillSampleLog(t.app);
  WriteFileBytes("TEST.ADI", "an older export");
  control::ExportAdif(t.app);
  // The test clock stands at 21 December 2026.
  EXPECT_EQ(ReadFileBytes("TEST.ADI"),
            output::AdifText(control::ContestRecordsOf(t.app), "211226"));
}

class CabrilloFile : public InTempDir {};

TEST_F(CabrilloFile, ExportWritesTheLogNameDotCbr) {
  TestApp t;
  FillSampleLog(t.app);
  WriteFileBytes("TEST.CBR", "an older export");
  control::ExportCabrillo(t.app);
  EXPECT_EQ(ReadFileBytes("TEST.CBR"), ReadFileBytes(FixturePath("small.CBR")));
}

// The PRINTLOG dialog and the file it writes.
class PrintDialog : public InTempDir {};

TEST_F(PrintDialog, AcceptedPageLengthWritesTheFileAndClosesThePopup) {
  struct Case {
    std::string typed;
    int accepted;
  };
  // The fourth answer, 29, is refused and asked again, so the typed case is what gets stored; 30
  // is therefore the lowest length accepted. Surrounding spaces are ignored, and 069 is read as
  // decimal 69.
  for (const Case& c : {Case{"30", 30}, Case{"70", 70}, Case{"  45 ", 45}, Case{"069", 69}}) {
    SCOPED_TRACE(c.typed);
    TestApp t;
    t.app.names.logName = "TEST";
    AddContact(t.app, {"211226", "1200", "80", "YU7AA", "59", "59", "001", "NS", 2, 1, "NS"});
    std::string before = ScreenText(t.app);
    t.terminal.Type("FT-1000MP\rDIPOLE\r100\r29\r").Type(c.typed + "\r");
    control::PrintContestLog(t.app);
    EXPECT_EQ(t.app.print.linesPerPage, c.accepted);
    EXPECT_TRUE(t.app.console.popupStack.empty());
    EXPECT_EQ(ScreenText(t.app), before);
    std::string file = ReadFileBytes("TEST.FIL");
    EXPECT_EQ(file, output::WritePrintFile(control::ContestRecordsOf(t.app), t.app.print,
                                           {2026, 12, 21}));
    EXPECT_NE(file.find("      DATE  21-12-2026   "), std::string::npos);
    EXPECT_NE(file.find("       TX/RX  -     FT-1000MP\r\n"), std::string::npos);
  }
}

TEST_F(PrintDialog, FileFailureEndsWithTheFatalErrorReport) {
  TestApp t;
  // The directory NODIR does not exist here, so the file cannot be created even though every
  // answer is valid.
  t.app.names.logName = "NODIR/TEST";
  t.terminal.Type("A\rB\rC\r30\r");
  EXPECT_THROW(control::PrintContestLog(t.app), platform::FatalError);
}

}  // namespace
}  // namespace kal::test
