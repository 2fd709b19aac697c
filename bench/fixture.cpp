/*
 * Builds the input files of a made-up contest as byte strings and writes them into a directory.
 * WriteFixture drives it: the parameter file comes from fixed values, while the log and the
 * CALLS.DAT lines each draw on an Lcg with a constant seed, so equal options give equal bytes.
 * kKnownCall is kept out of the random calls and planted at chosen places. The own district AA in
 * the header goes with the multiplier rule in LogBytes. MakeScratchDir supplies the directories,
 * which the callers remove.
 */
#include "fixture.h"

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/contest_header.h"
#include "core/qso_record.h"

namespace kal::bench {
namespace {

// A small linear congruential generator: the same calls on every machine.
struct Lcg {
  uint32_t state;
  uint32_t Next(uint32_t bound) {
    // The product wraps at 32 bits, and the shift drops the low 8 bits, which repeat soonest in
    // such a generator. The result is 0 to bound - 1, so bound must not be 0.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

constexpr std::array<const char*, 8> kPrefixes = {"S5", "9A", "OE", "YU", "HA", "OK", "SP", "E7"};

std::string RandomCall(Lcg& rng) {
  for (;;) {
    std::string call = kPrefixes[rng.Next(kPrefixes.size())];
    call += static_cast<char>('0' + rng.Next(10));
    int letters = 2 + static_cast<int>(rng.Next(2));
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + rng.Next(26));
    // A chance hit on the known call is drawn again, so that it stands only where it is planted.
    if (call != kKnownCall) return call;
  }
}

// The 100 codes AA..JJ.
std::string DistrictCode(int k) {
  return {static_cast<char>('A' + k / 10), static_cast<char>('A' + k % 10)};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string LogBytes(int contacts) {
  Lcg rng{12345};
  std::set<std::tuple<std::string, std::string, int>> worked;  // call, band, period
  std::set<std::tuple<std::string, std::string, int>> mults;   // district, band, period
  std::string bytes;
  for (int i = 1; i <= contacts; ++i) {
    // Periods in thirds of a full log; the band changes every 50 contacts.
    int period = std::min(3, 1 + (i - 1) * 3 / 999);
    std::string band = ((i - 1) / 50) % 2 == 0 ? "80" : "40";
    std::string call = RandomCall(rng);
    if (i == 10) call = kKnownCall, band = "80", period = 1;
    // Contact 400 would fall on band 40 (399 / 50 = 7, odd), so the band is set by hand as well.
    if (i == 400) call = kKnownCall, band = "80", period = 2;
    core::QsoRecord r;
    r.number.assign(core::RightAligned(i, 4));
    r.date.assign("191226");
    int minutes = 12 * 60 + i / 4;
    // Contact 999 gives 720 + 249 = 969 minutes, written as 1609.
    r.time.assign(std::string{
        static_cast<char>('0' + minutes / 600 % 10), static_cast<char>('0' + minutes / 60 % 10),
        static_cast<char>('0' + minutes % 60 / 10), static_cast<char>('0' + minutes % 10)});
    r.call.assign(call);
    r.band.assign(band);
    r.rstSent.assign("59");
    r.rstReceived.assign("59");
    r.numberReceived.assign(core::RightAligned(1 + rng.Next(400), 3));
    std::string district = DistrictCode(static_cast<int>(rng.Next(100)));
    r.district.assign(district);
    r.period = static_cast<uint8_t>(period);
    bool dupe = !worked.insert({call, band, period}).second;
    r.points = dupe ? 0 : 2;
    // The tests run left to right: a duplicate or a contact with the own district never enters
    // mults, so it cannot use up the multiplier of a later contact.
    if (!dupe && district != "AA" && mults.insert({district, band, period}).second) {
      r.multiplier.assign(district);
    }
    bytes += core::RecordBytes(r);
  }
  return bytes;
}

std::string DatabaseBytes(int lines) {
  Lcg rng{777};
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    // With 5000 lines the known call is at index 4990; with fewer than 10 lines the index is
    // negative and the call is not planted.
    std::string call = i == lines - 10 ? std::string(kKnownCall) : RandomCall(rng);
    call.resize(8, ' ');
    bytes += call + DistrictCode(static_cast<int>(rng.Next(100))) + "\r\n";
  }
  return bytes;
}

std::string DistrictBytes() {
  std::string bytes = "* districts of the benchmark contest\r\n";
  for (int k = 0; k < 100; ++k) bytes += DistrictCode(k) + " DISTRICT " + DistrictCode(k) + "\r\n";
  return bytes;
}

}  // namespace

void WriteFixture(const std::filesystem::path& dir, const FixtureOptions& options) {
  core::ParameterValues par;
  par.header.ownCall.assign(kOwnCall);
  par.header.ownDistrict.assign("AA");
  par.header.operatorName.assign("BENCH OPERATOR");
  par.header.homeAddress.assign("LJUBLJANA");
  par.header.category.assign("B");
  par.workedTicks = 12345;
  par.dbaseOn = options.dbaseOn;
  par.chkOn = options.chkOn;
  std::string name = kLogName;
  WriteBytes(dir / (name + ".PAR"), core::ParameterFileText(par));
  WriteBytes(dir / (name + ".LOG"), LogBytes(options.contacts));
  WriteBytes(dir / "CALLS.DAT", DatabaseBytes(options.databaseLines));
  WriteBytes(dir / "distr.dat", DistrictBytes());
}

std::filesystem::path MakeScratchDir(const std::string& tag, bool memoryBacked) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  if (memoryBacked && std::filesystem::is_directory("/dev/shm")) base = "/dev/shm";
  std::string pattern = (base / ("kalderon-" + tag + "-XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  return pattern;
}

}  // namespace kal::bench
