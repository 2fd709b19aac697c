// ADIF export of the whole log (NAME.ADI).
#include "output/adif.h"

#include <algorithm>

#include "core/version.h"
#include "output/output_fields.h"
#include "platform/files/file_ops.h"

namespace kal::output {

namespace {

// "<name:length>value": the length is always that of the value actually written.
std::string Specifier(std::string_view name, std::string_view value, std::string_view type = {}) {
  std::string text = "<";
  text += name;
  text += ':';
  text += std::to_string(value.size());
  text += type;
  text += '>';
  text += value;
  return text;
}

// A frequency in MHz with six decimals: 7085500 Hz is "7.085500".
std::string MegahertzText(uint32_t hz) {
  std::string fraction = std::to_string(hz % 1'000'000);
  return std::to_string(hz / 1'000'000) + "." + std::string(6 - fraction.size(), '0') + fraction;
}

}  // namespace

std::string AdifText(const ContestRecords& records, std::string_view today) {
  const core::ContestLog& log = records.log;
  // Header text may not contain "<" (it would start a data specifier), so it is dropped
  // from the own call here; everything else is written as stored.
  std::string ownCall = WithoutChar(records.header.ownCall.view(), '<');
  std::string out = std::string("Export from KALDERON ver ") + kVersion + " *** " + ownCall +
                    " *** " + std::string(today) + " <eoh>" + kLineEnd;

  const int stored = std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
  for (int i = 1; i <= stored; ++i) {
    const core::QsoRecord& r = log.Slot(i);
    out += Specifier("call", WithoutChar(r.call.view(), ' ')) + " ";
    out += Specifier("qso_date", DateWithCentury(r.date.view()), ":d") + " ";
    out += Specifier("time_on", r.time.view()) + " ";
    out += Specifier("band", core::BandIndex(r.band.view()) == 1 ? "80m" : "40m") + " ";
    if (uint32_t hz = core::ContactFrequency(records.frequencies, i, r); hz != 0) {
      out += Specifier("freq", MegahertzText(hz)) + " ";
    }
    out += kLineEnd;
    out += Specifier("rst_sent", WithoutChar(r.rstSent.view(), ' ')) + " ";
    out += Specifier("rst_rcvd", WithoutChar(r.rstReceived.view(), ' ')) + " ";
    out += Specifier("mode", "SSB");
    out += kLineEnd;
    out += "<eor>";
    out += kLineEnd;
  }
  return out;
}

void ExportAdif(const ContestRecords& records, std::string_view today,
                const std::string& fileName) {
  platform::ReplaceFile(fileName, AdifText(records, today), "ExportAdif");
}

}  // namespace kal::output
