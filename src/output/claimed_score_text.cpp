/*
 * Builds one JSON object by appending pieces in a fixed order: the header texts, the totals, three
 * nested levels of periods and bands, and the closing fields. Texts pass through JsonString, which
 * converts and escapes them, while numbers pass through Field. Totals come from the scoring
 * functions, but the period and band figures are read from arrays whose indexes start at 1.
 * ClaimSubjectToken stands apart and works on the raw bytes of the call, without conversion.
 */
#include "output/claimed_score_text.h"

#include <array>
#include <cstdio>

#include "platform/common/concat.h"
#include "platform/common/cp437.h"

namespace kal::output {
namespace {

// A JSON string of cp437 bytes: UTF-8, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view cp437) {
  std::string out = "\"";
  // Escaping runs after the conversion: every byte of a multi-byte UTF-8 sequence is 0x80 or
  // above, so none can be mistaken for a quote or a backslash.
  for (const char ch : platform::Cp437ToUtf8(cp437)) {
    // Where char is signed, a UTF-8 byte would be negative and pass the test below 0x20; the
    // unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
      out += escaped.data();
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The name is written without escaping, so it must hold no quotes or backslashes; Field("qsos",
// 12) gives "qsos":12.
std::string Field(std::string_view name, uint32_t value) {
  return platform::Concat("\"", name, "\":", std::to_string(value));
}

}  // namespace

std::string ClaimedScoreText(const scoring::ClaimedScore& claim, const ClaimSource& source) {
  const scoring::ScoreTally& t = claim.tally;
  std::string text = platform::Concat("{\"call\":", JsonString(source.call),
                                      ",\"station\":", JsonString(source.station),
                                      ",\"time\":", JsonString(source.time), ",") +
                     Field("qsos", scoring::TotalQsos(t)) + "," +
                     Field("points", scoring::TotalPoints(t)) + "," +
                     Field("multipliers", scoring::TotalMultipliers(t)) + "," +
                     Field("score", scoring::Score(t)) + ",\"periods\":[";
  // Entry 0 only fills the place before band 1; each band number up to kBands needs its text here.
  constexpr std::array<std::string_view, 3> kBandTexts = {"", "80", "40"};
  for (std::size_t p = 1; p <= scoring::kPeriods; ++p) {
    if (p > 1) text += ",";
    text += platform::Concat("{", Field("period", static_cast<uint32_t>(p)), ",") +
            Field("qsos", t.qsoCount[p]) + "," + Field("points", t.periodPoints[p]) + "," +
            Field("multipliers", static_cast<uint32_t>(t.multCount[p][1] + t.multCount[p][2])) +
            ",\"bands\":[";
    for (std::size_t b = 1; b <= scoring::kBands; ++b) {
      if (b > 1) text += ",";
      text += "{\"band\":\"" + std::string(kBandTexts[b]) + "\"," +
              Field("qsos", claim.bandQsos[p][b]) + "," + Field("points", claim.bandPoints[p][b]) +
              "," + Field("multipliers", t.multCount[p][b]) + "}";
    }
    text += "]}";
  }
  return text + "],\"category\":" + JsonString(source.category) +
         ",\"operators\":" + JsonString(source.operators) + "," +
         Field("transmitters", source.transmitters) + "}";
}

std::string ClaimSubjectToken(std::string_view call) {
  std::string token(call);
  // Replaces byte for byte, so the length stays: "A B.C" becomes "A_B_C".
  for (char& ch : token) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= ' ' || byte >= 0x7F || ch == '.' || ch == '*' || ch == '>') ch = '_';
  }
  if (token.empty()) token.push_back('_');
  return token;
}

}  // namespace kal::output
