// A full log: once every slot holds a contact, the browse keys reach the command line below the
// last slot and no further, and the program goes on working. Reading a slot past the last one,
// even for a moment, is what the sanitizer build reports.
#include <gtest/gtest.h>

#include "control/app.h"
#include "control/startup.h"
#include "core/contest_header.h"
#include "core/qso_record.h"
#include "test_support.h"

namespace kal {
namespace {

namespace key = platform::key;

class FullLogBrowsingTest : public test::InTempDir {};

TEST_F(FullLogBrowsingTest, BrowseKeysStopAtTheCommandLine) {
  constexpr int kSlots = 12;
  core::ParameterValues values;
  values.header.ownCall.assign("YU1ABC");
  values.header.ownDistrict.assign("BC");
  test::WriteFileBytes("TEST.PAR", core::ParameterFileText(values));
  std::string log;
  for (int i = 1; i <= kSlots; ++i) {
    core::QsoRecord r{};
    r.number.assign(core::RightAligned(i, 4));
    r.call.assign("YU" + std::to_string(i) + "AA");
    r.band.assign("80");
    r.district.assign("AD");
    r.numberReceived.assign("001");
    r.period = 1;
    log += core::RecordBytes(r);
  }
  test::WriteFileBytes("TEST.LOG", log);

  for (platform::KeyCode browse : {key::kDown, key::kPgDn, key::kCtrlEnd, key::kAltE}) {
    SCOPED_TRACE(browse);
    test::TestApp t;
    t.app.freeMemory = 90 * kSlots;
    t.terminal.Press(platform::kKeyEsc).Press(platform::kKeyEsc);
    // Up to an old line, then the browse key three times, then a key for the field editor;
    // the pauses keep a scroll from stopping at a key typed ahead.
    t.terminal.Press(key::kUp).Press(key::kUp);
    for (int i = 0; i < 3; ++i) t.terminal.Wait(100).Press(browse);
    t.terminal.Wait(100);
    t.terminal.Type("X");
    EXPECT_THROW(control::RunLogger(t.app, std::string("TEST")), platform::ScriptExhausted);
    EXPECT_EQ(t.app.log.capacity, kSlots);
    EXPECT_EQ(t.app.log.nextIndex, kSlots + 1);
    EXPECT_EQ(t.app.log.currentIndex, kSlots + 1);
    EXPECT_EQ(t.app.log.commandLine.call.str(), "X");
    EXPECT_EQ(test::ReadFileBytes("TEST.LOG"), log);
  }
}

}  // namespace
}  // namespace kal
