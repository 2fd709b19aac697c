// Multi-operator logging on the headless terminal with a fake server: what each station puts
// into the bucket, what it learns from the others, its companion file, the status in the
// header box, the refusals at start-up and a spare computer taking over a station.
#include "control/station_net.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "control/station_fixture.h"
#include "core/frequency_file.h"
#include "core/station_contacts.h"
#include "platform/headless/fake_radio.h"

namespace kal::control {
namespace {

namespace key = platform::key;
using test::StationRun;

// Stations meet only in a bucket of the same name. It ends in YU1ABC, the contest call that also
// opens the TEST.PAR written for station 3 below.
const std::string kBucket = "kalderon-YU1ABC";

// The key of a computer's contact in its log's slot.
std::string KeyOf(const StationRun& run, int slot) {
  // The key depends on the run's identity, so each caller asks only after Start() has returned.
  return core::ContactKey(core::OwnContactId(run.app.net.identity, run.app.net.station, slot));
}

class StationNetTest : public test::InTempDir {
 protected:
  // The server belongs to the fixture, not to a run. It outlives every StationRun of a test, so a
  // later run finds what an earlier one left in the bucket.
  platform::FakeStationServer server;
  std::map<std::string, std::string> Bucket() const { return server.Bucket(kBucket); }
};

TEST_F(StationNetTest, CompletedAndCorrectedContactsAndTheHeaderGoIntoTheBucket) {
  StationRun run(server, "1");
  // The chain only scripts the keys and ticks. Start() plays them, so whatever the run produces is
  // checked after it.
  run.Open().Contact("DL1ABC", "1", "AD").Contact("OK1XYZ", "7", "KB").Ticks();
  // Contact 1 marked invalid from the browse keys, then left for the new line.
  run.Press(key::kUp)
      .Press(key::kUp)
      .Press(key::kAltF8)
      .Press(key::kDown)
      .Press(key::kDown)
      .Ticks();
  ASSERT_TRUE(run.Start());

  const auto bucket = Bucket();
  ASSERT_EQ(bucket.size(), 4u);  // the header, the claim and the two contacts
  EXPECT_EQ(bucket.at("1.header"), run.File("TEST.PAR"));
  EXPECT_EQ(bucket.at("1.owner"), run.app.net.claim);
  EXPECT_EQ(bucket.at(KeyOf(run, 2)), core::ContactValue(run.app.log.Slot(2), 0));
  std::string fault;
  // The correction replaces the value under contact 1's own key, which is why the count above
  // stays at four. The contact is kept with the invalid mark as its district and 0 points, not
  // taken out of the bucket.
  auto first = core::ParseContactValue(bucket.at(KeyOf(run, 1)),
                                       {"1", run.app.net.identity.incarnation, 1}, fault);
  ASSERT_TRUE(first) << fault;
  EXPECT_EQ(first->record.call.str(), "DL1ABC");
  EXPECT_EQ(first->record.district.view(), core::kInvalidMark);
  EXPECT_EQ(first->record.points, 0);
  EXPECT_EQ(run.StatusTop(), "STN 1   UP");
  // OTH counts the contacts of other stations, so this station's own two leave it at 0.
  EXPECT_EQ(run.StatusBottom(), "OTH      0");
}

TEST_F(StationNetTest, TheOtherStationsContactsReachMemoryTheCompanionFileAndTheScreen) {
  std::string oneKey;
  core::ContactId oneId;
  {
    StationRun one(server, "1");
    one.Open().Contact("DL1ABC", "1", "AD").Ticks();
    ASSERT_TRUE(one.Start());
    // Key and id are copied out while the run still exists. Station 1 has ended before station 2
    // starts, so station 2 can learn the contact only from the server.
    oneKey = KeyOf(one, 1);
    oneId = {"1", one.app.net.identity.incarnation, 1};
  }
  StationRun two(server, "2");
  two.Open().Ticks();
  ASSERT_TRUE(two.Start());

  ASSERT_EQ(two.app.net.others.contacts.size(), 1u);
  const core::OtherContact& seen = two.app.net.others.contacts.at(oneId);
  EXPECT_EQ(seen.record.call.str(), "DL1ABC");
  // Comparing the whole file shows its layout, the mark followed by one entry per contact, and
  // that nothing else was written.
  EXPECT_EQ(two.File("TEST.NET"), std::string(core::kNetFileMark) + core::NetEntry(oneId, seen));
  EXPECT_EQ(two.StatusTop(), "STN 2   UP");
  EXPECT_EQ(two.StatusBottom(), "OTH      1");
  // The station's own keys only: station 2 never writes station 1's.
  EXPECT_EQ(Bucket().at(oneKey), core::ContactValue(seen.record, 0));
  EXPECT_TRUE(Bucket().contains("2.header"));
}

TEST_F(StationNetTest, WithTheServerAwayLoggingGoesOnAndCatchesUpWhenItReturns) {
  StationRun run(server, "1");
  // The server is away before the run starts, so even the header and the claim have to wait.
  server.SetUp(false);
  run.Open().Contact("DL1ABC", "1", "AD").Ticks();
  std::string top, bottom;
  // Start() leaves only the final screen to look at, so the waiting status is captured in the
  // middle of the run. Both texts must be read before the server comes back.
  run.Then([&] {
    top = run.StatusTop();
    bottom = run.StatusBottom();
    server.SetUp(true);
  });
  run.Ticks();
  ASSERT_TRUE(run.Start());

  EXPECT_EQ(top, "STN 1 WAIT");
  EXPECT_EQ(bottom, "OUT      3");  // the contact, the header and the claim
  EXPECT_EQ(run.File("TEST.LOG").size(), core::kRecordBytes);
  EXPECT_EQ(run.StatusTop(), "STN 1   UP");
  EXPECT_EQ(run.StatusBottom(), "OTH      0");
  EXPECT_TRUE(Bucket().contains(KeyOf(run, 1)));
}

TEST_F(StationNetTest, AServerStartedWithoutItsStoreGetsTheContactsBack) {
  StationRun run(server, "1");
  run.Open().Contact("DL1ABC", "1", "AD").Contact("OK1XYZ", "7", "KB").Ticks();
  // The store is emptied while the station still runs, after its contacts have gone out. The ticks
  // that follow give it time to put everything back, not just what was still unsent.
  run.Then([&] { server.Wipe(); }).Ticks();
  ASSERT_TRUE(run.Start());
  const auto bucket = Bucket();
  EXPECT_EQ(bucket.size(), 4u);
  EXPECT_EQ(bucket.at(KeyOf(run, 2)), core::ContactValue(run.app.log.Slot(2), 0));
}

TEST_F(StationNetTest, ADamagedOrMissingCompanionFileIsRebuiltFromTheBucket) {
  {
    StationRun one(server, "1");
    one.Open().Contact("DL1ABC", "1", "AD").Contact("OK1XYZ", "7", "KB").Ticks();
    ASSERT_TRUE(one.Start());
  }
  {
    StationRun two(server, "2");
    two.Open().Ticks();
    ASSERT_TRUE(two.Start());
  }
  const std::string whole = test::ReadFileBytes(dir / "2" / "TEST.NET");
  ASSERT_EQ(whole.size(), core::kNetFileMark.size() + 2 * core::kNetEntryBytes);
  // Four cases: no mark at all, a file cut to 70 bytes, the whole file pushed 64 bytes back so
  // that the mark is not at its start, and an empty string that stands for a removed file. Station
  // 1 is not running in any of them, so the entries can come only from the bucket.
  for (const std::string& damage : {std::string("garbage"), whole.substr(0, 70),
                                    std::string(64, '\xFF') + whole, std::string()}) {
    if (damage.empty()) {
      std::filesystem::remove(dir / "2" / "TEST.NET");
    } else {
      test::WriteFileBytes(dir / "2" / "TEST.NET", damage);
    }
    StationRun again(server, "2");
    again.Reopen().Ticks();
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.File("TEST.NET"), whole) << damage.size();
    EXPECT_EQ(again.app.net.others.contacts.size(), 2u);
  }
}

TEST_F(StationNetTest, AStartWithoutTheNetworkKnowsTheOthersFromTheCompanionFile) {
  core::ContactId oneId;
  {
    StationRun one(server, "1");
    one.Open().Contact("DL1ABC", "1", "AD").Ticks();
    ASSERT_TRUE(one.Start());
    oneId = {"1", one.app.net.identity.incarnation, 1};
  }
  {
    StationRun two(server, "2");
    two.Open().Ticks();
    ASSERT_TRUE(two.Start());
  }
  // The first run of station 2 was there to write TEST.NET. With the server away, that file is all
  // the second run can know the other station from.
  server.SetUp(false);
  StationRun two(server, "2");
  two.Reopen().Ticks();
  ASSERT_TRUE(two.Start());
  EXPECT_EQ(two.app.net.others.contacts.at(oneId).record.call.str(), "DL1ABC");
  EXPECT_EQ(two.StatusTop(), "STN 2 WAIT");
  EXPECT_EQ(two.StatusBottom(), "OUT      2");  // the header and the claim
}

TEST_F(StationNetTest, AStationWithAnotherHeaderOrARunningIdIsRefused) {
  {
    StationRun one(server, "1");
    one.Open().Ticks();
    ASSERT_TRUE(one.Start());
  }
  // Another own district under the same contest call.
  StationRun other(server, "3");
  // The second line, KB, is the own district that sets this header apart. The file has to be in
  // place before Start(), which compares it with the header station 1 left in the bucket.
  test::WriteFileBytes(other.home / "TEST.PAR",
                       "YU1ABC\r\nKB\r\nX\r\nY\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n");
  EXPECT_FALSE(other.Start());
  EXPECT_NE(other.refusal.find("station 1 logs this contest with another header"),
            std::string::npos)
      << other.refusal;

  // Station 1 again while a program with ID 1 runs.
  platform::FakeStationLink running(server, "1", "host A, pid 12");
  running.Join(kBucket);
  running.TakeNews();
  StationRun twice(server, "1");
  EXPECT_FALSE(twice.Start());
  EXPECT_EQ(twice.refusal,
            "station 1 is running already (host A, pid 12): give this computer another "
            "--station ID");
  EXPECT_FALSE(std::filesystem::exists(twice.home / "TEST.LOG"));
}

TEST_F(StationNetTest, ASpareComputerTakesOverAGoneStationAndNumbersOn) {
  // Declared outside the block because the first run's app holds a pointer to it.
  platform::FakeRadio radio;
  radio.Answer(3'650'000, "LSB");
  {
    StationRun one(server, "1");
    one.app.rig.radio = &radio;
    one.Open().Ticks().Contact("DL1ABC", "1", "AD").Contact("OK1XYZ", "7", "KB").Ticks();
    ASSERT_TRUE(one.Start());
  }
  // The third argument gives the spare a home directory of its own under the same ID, so it starts
  // without the files of the station it replaces.
  StationRun spare(server, "1", "spare");
  spare.Reopen().Contact("S51AA", "3", "AD").Ticks();
  ASSERT_TRUE(spare.Start());

  const std::filesystem::path gone = dir / "1";
  EXPECT_EQ(spare.File("TEST.PAR"), test::ReadFileBytes(gone / "TEST.PAR"));
  const std::string log = spare.File("TEST.LOG");
  ASSERT_EQ(log.size(), 3 * core::kRecordBytes);
  EXPECT_EQ(log.substr(0, 2 * core::kRecordBytes), test::ReadFileBytes(gone / "TEST.LOG"));
  EXPECT_EQ(spare.app.log.Slot(3).number.str(), "   3");
  // Only the first two entries are compared, as the spare's own contact may add a third.
  EXPECT_EQ(spare.File("TEST.FRQ").substr(0, 2 * core::kFrequencyEntryBytes),
            test::ReadFileBytes(gone / "TEST.FRQ"));
  // The spare was given no radio, so this frequency can only have come over with contact 2.
  EXPECT_EQ(core::FrequencyOf(spare.app.frequencies, 2), 3'650'000u);
  // The spare's own contact under its own identity; the two it took over keep theirs.
  EXPECT_TRUE(Bucket().contains(KeyOf(spare, 3)));
  EXPECT_EQ(spare.app.net.identity.taken.size(), 2u);
  EXPECT_EQ(Bucket().size(), 1u + 1u + 3u);  // the ID's header and claim, three contacts
}

TEST_F(StationNetTest, ContactsArrivingWhileAKeyIsAwaitedRedrawTheTotalsAndLeaveTheCursor) {
  StationRun two(server, "2");
  two.Open().Ticks().Type("OK");
  // The contact arrives between "OK" and "1", while the call is half typed.
  two.Then([&] {
    core::QsoRecord record;
    record.number.assign("   1");
    record.date.assign("040127");
    record.time.assign("1200");
    record.call.assign("DL1ABC");
    record.district.assign("AD");
    record.band.assign("80");
    record.period = 1;
    record.points = 2;
    server.PutDirect(kBucket, "1.header", two.File("TEST.PAR"));
    // PutDirect stands in for a station 1 program. The key is made of the station ID, the
    // incarnation and the slot.
    server.PutDirect(kBucket, "1.00000abc.1", core::ContactValue(record, 0));
  });
  two.Ticks().Type("1");
  ASSERT_TRUE(two.Start());
  // Station 2 has saved nothing itself, so the 2 in the sum is the points of the record put in
  // above.
  EXPECT_EQ(test::RowText(two.app, 11, 63, 78), "SUM   1    2   1");
  EXPECT_EQ(two.StatusBottom(), "OTH      1");
  // The "1" typed after the redraw lands right behind "OK", which shows that the entry line and
  // its cursor were left alone.
  EXPECT_EQ(two.app.log.Current().call.str(), "OK1");
  EXPECT_EQ(test::RowText(two.app, 7, 15, 18), "OK1 ");
}

}  // namespace
}  // namespace kal::control
