// Cabrillo 3.0 export of the whole log (NAME.CBR).
#include "output/cabrillo.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "core/qso_time.h"
#include "output/output_fields.h"
#include "platform/common/cp437.h"
#include "platform/files/file_ops.h"
#include "scoring/score_tally.h"

namespace kal::output {

namespace {

inline constexpr std::size_t kMinCallWidth = 13;
inline constexpr const char* kInvalidDistrict = "--";
inline constexpr const char* kEmptyField = "-";

// Printable ASCII only: a cp437 letter becomes its plain letter (Ü gives U); box characters
// and control bytes are dropped.
std::string Ascii(std::string_view text) {
  return platform::Cp437ToPlainAscii(text);
}

// A header value: ASCII, without blanks around it.
std::string HeaderValue(std::string_view text) {
  std::string value = Ascii(text);
  std::size_t first = value.find_first_not_of(' ');
  // A value of blanks alone ends here; substr would throw on npos.
  if (first == std::string::npos) return {};
  std::size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

// A QSO field: ASCII without any blank, so every line splits into the same fields; an
// empty value is written as "-".
std::string Field(std::string_view text) {
  std::string value;
  for (char ch : Ascii(text)) {
    if (ch != ' ') value += ch;
  }
  return value.empty() ? kEmptyField : value;
}

// The order is that of the fields on a QSO line, as CabrilloText writes the columns by counting
// up. kColumns is their number and sizes the arrays.
enum Column {
  kFrequency,
  kMode,
  kDate,
  kTime,
  kOwnCall,
  kSentReport,
  kSentSerial,
  kOwnDistrict,
  kCall,
  kReport,
  kSerial,
  kDistrict,
  kColumns
};
using QsoFields = std::array<std::string, kColumns>;

// The radio's frequency in kHz when the contact kept one, else the band's designator.
int FrequencyField(uint32_t hz, const core::QsoRecord& r) {
  // A frequency outside the contact's own band is dropped, so the logged band decides. On 40 m,
  // 7085500 Hz is written as 7085, the division cutting off the rest, and a missing frequency as
  // 7000.
  if (core::BandOfFrequency(hz) != core::BandIndex(r.band.view())) hz = 0;
  if (hz != 0) return static_cast<int>(hz / 1000);
  return core::BandIndex(r.band.view()) == 1 ? 3500 : 7000;
}

QsoFields ContactFields(const ContestRecords& records, uint32_t hz, const core::QsoRecord& r) {
  std::string_view date = r.date.view();
  QsoFields f;
  f[kFrequency] = Padded(FrequencyField(hz, r), 5);
  f[kMode] = "PH";
  // The stored date is DDMMYY and is turned round: "080524" gives the pieces 24, 05 and 08, with
  // the century put before the first.
  f[kDate] = Field(std::string(Century(date)) + std::string(Piece(date, 4, 2)) + "-" +
                   std::string(Piece(date, 2, 2)) + "-" + std::string(Piece(date, 0, 2)));
  f[kTime] = Field(r.time.view());
  f[kOwnCall] = Field(records.header.ownCall.view());
  f[kSentReport] = Field(r.rstSent.view());
  f[kSentSerial] = Field(SerialText(r.number.view()));
  f[kOwnDistrict] = Field(records.header.ownDistrict.view());
  f[kCall] = Field(r.call.view());
  f[kReport] = Field(r.rstReceived.view());
  f[kSerial] = Field(r.numberReceived.view());
  f[kDistrict] = r.district == core::kInvalidMark ? kInvalidDistrict : Field(r.district.view());
  return f;
}

// Without a valid date and time a contact has no place on a QSO line. CabrilloText leaves such
// contacts out, and ContactsNotWritten names those of this log.
bool Writable(const core::QsoRecord& r) {
  return core::IsQsoTime(r.time.view()) && core::IsQsoDate(r.date.view());
}

int StoredContacts(const core::ContestLog& log) {
  // Slots count from 1 and nextIndex is the one after the last used. The clamp keeps loops within
  // the array when the counter is off: 0 gives no contacts instead of -1.
  return std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
}

}  // namespace

std::vector<int> ContactsNotWritten(const core::ContestLog& log) {
  std::vector<int> slots;
  for (int i = 1; i <= StoredContacts(log); ++i) {
    if (!Writable(log.Slot(i))) slots.push_back(i);
  }
  return slots;
}

std::size_t TransmitterCount(const ContestRecords& records) {
  // Without the station's order only this computer's log counts, as one transmitter once it holds
  // a contact. CabrilloText makes the same distinction and must stay in step.
  if (records.order == nullptr || records.others == nullptr) {
    return StoredContacts(records.log) > 0 ? 1 : 0;
  }
  std::vector<std::string_view> transmitters;
  for (const scoring::StationEntry& entry : *records.order) {
    if (std::find(transmitters.begin(), transmitters.end(), entry.id.station) ==
        transmitters.end()) {
      transmitters.push_back(entry.id.station);
    }
  }
  return transmitters.size();
}

std::string CabrilloText(const ContestRecords& records, const core::CabrilloSettings& settings) {
  const core::ContestHeader& h = records.header;
  const core::ContestLog& log = records.log;
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += kLineEnd;
  };
  line("START-OF-LOG: 3.0");
  line("CONTEST: KALDERON-TEST");
  // Field rather than HeaderValue, so the call reads the same here as on the QSO lines: no inner
  // blanks, and "-" when empty.
  line("CALLSIGN: " + Field(h.ownCall.view()));
  // The whole station's contacts: this computer's, then each other transmitter's.
  struct Contact {
    // Points into the records without copying, so these must stay unchanged until the text is
    // built.
    const core::QsoRecord* record;
    uint32_t hz;
    std::string_view station;
  };
  std::vector<Contact> contacts;
  std::vector<std::string_view> transmitters;
  const bool wholeStation = records.order != nullptr && records.others != nullptr;
  if (wholeStation) {
    // In the station's order, which every computer computes alike.
    for (const scoring::StationEntry& entry : *records.order) {
      // A slot above 0 is a contact of this computer, whose frequency comes from its own list. Any
      // other entry must have its id in others->contacts.
      const int slot = entry.ownSlot;
      const uint32_t hz = slot > 0
                              ? core::ContactFrequency(records.frequencies, slot, log.Slot(slot))
                              : records.others->contacts.at(entry.id).hz;
      contacts.push_back({entry.record, hz, entry.id.station});
      if (std::find(transmitters.begin(), transmitters.end(), entry.id.station) ==
          transmitters.end()) {
        transmitters.push_back(entry.id.station);
      }
    }
  } else {
    const int stored = StoredContacts(log);
    for (int i = 1; i <= stored; ++i) {
      contacts.push_back({&log.Slot(i), core::ContactFrequency(records.frequencies, i, log.Slot(i)),
                          records.station});
    }
    if (stored > 0) transmitters.push_back(records.station);
  }
  // Decides both the category lines and whether the QSO lines end in a transmitter column.
  const bool severalTransmitters = transmitters.size() > 1;
  if (severalTransmitters) {
    // The whole station of several computers: one transmitter each.
    line("CATEGORY-OPERATOR: MULTI-OP");
    line("CATEGORY-TRANSMITTER: " + std::string(core::TransmitterCategory(transmitters.size())));
  } else {
    const std::string_view category = core::OperatorCategory(settings.operators);
    line("CATEGORY-OPERATOR: " + std::string(category));
    // One log is one station: a multi-operator entry from it uses one transmitter.
    if (category == "MULTI-OP") line("CATEGORY-TRANSMITTER: ONE");
  }
  line("CATEGORY-BAND: ALL");
  line("CATEGORY-MODE: SSB");
  if (!settings.power.empty()) line("CATEGORY-POWER: " + settings.power);
  // Comes from the tally, not from the lines below, so contacts left out there do not lower it
  // here.
  line("CLAIMED-SCORE: " + std::to_string(scoring::Score(records.tally)));
  line("LOCATION: " + HeaderValue(h.ownDistrict.view()));
  line("NAME: " + HeaderValue(h.operatorName.view()));
  line("ADDRESS: " + HeaderValue(h.homeAddress.view()));
  std::string portable = HeaderValue(h.portableAddress.view());
  if (!portable.empty()) line("ADDRESS: " + portable);
  line("X-CATEGORY: " + HeaderValue(h.category.view()));
  if (!settings.operators.empty()) line("OPERATORS: " + settings.operators);
  if (!settings.email.empty()) line("EMAIL: " + settings.email);
  line("CREATED-BY: KALDERON 3.3");

  std::vector<QsoFields> rows;
  std::array<std::size_t, kColumns> width{};
  width[kOwnCall] = width[kCall] = kMinCallWidth;
  for (const Contact& contact : contacts) {
    // Every contact gets a row, also one that is not written, so that rows and contacts share
    // their indexes.
    rows.push_back(ContactFields(records, contact.hz, *contact.record));
    // A contact left out must not widen the columns of the others.
    if (!Writable(*contact.record)) continue;
    for (int col = 0; col < kColumns; ++col) {
      width[col] = std::max(width[col], rows.back()[col].size());
    }
  }
  // QSO lines in time order, contacts of the same minute in log order.
  std::vector<int> order;
  // Counts from 1, hence the i - 1 at each access to rows and contacts.
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
    if (Writable(*contacts[static_cast<std::size_t>(i - 1)].record)) order.push_back(i);
  }
  // The whole station's order is kept as it came. Otherwise the sort compares text, which works
  // because the date starts with the year: "2023-12-31" stands before "2024-01-01".
  if (!wholeStation)
    std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
      const QsoFields& fa = rows[static_cast<std::size_t>(a - 1)];
      const QsoFields& fb = rows[static_cast<std::size_t>(b - 1)];
      return std::tie(fa[kDate], fa[kTime]) < std::tie(fb[kDate], fb[kTime]);
    });
  for (int i : order) {
    const QsoFields& f = rows[static_cast<std::size_t>(i - 1)];
    const Contact& contact = contacts[static_cast<std::size_t>(i - 1)];
    // A contact with an invalid district stays in the file, but as an X-QSO line, which the
    // entrant does not claim.
    std::string text = contact.record->district == core::kInvalidMark ? "X-QSO:" : "QSO:";
    for (int col = 0; col < kColumns; ++col) {
      std::string field = f[col];
      if (col == kColumns - 1 && severalTransmitters) {
        // The last field is padded only here, where another column follows it.
        field.resize(width[col], ' ');
        text += " " + field + " " + Field(contact.station);  // the transmitter ID column
      } else if (col == kColumns - 1) {
        text += " " + field;  // no trailing blanks after the last field
      } else {
        // Pads and never cuts, since the width is at least that of the longest written value: a
        // call of 6 characters gets 7 blanks to reach 13.
        field.resize(width[col], ' ');
        text += " " + field;
      }
    }
    line(text);
  }
  line("END-OF-LOG:");
  return out;
}

void ExportCabrillo(const ContestRecords& records, const core::CabrilloSettings& settings,
                    const std::string& fileName) {
  // The text is complete before the file is touched, so a failure while building it leaves an
  // earlier export as it was.
  platform::ReplaceFile(fileName, CabrilloText(records, settings), "ExportCabrillo");
}

}  // namespace kal::output
