/*
 * Turns the text of a log into a CabrilloLog, gathering complaints in errors rather than stopping
 * at the first. ReadCabrillo cuts the text at CR LF and then walks the lines once: ordinary tags
 * go into the multimap, QSO lines are split into fields and judged by the small predicates. A line
 * with a bad value is still stored, so errors has to be looked at as well as the data.
 */
#pragma once
// A strict reader of Cabrillo 3.0 files for the tests, written from the published template and
// sharing nothing with the writer: lines split at blanks, every tag known, the categories from
// their allowed words, QSO lines well formed and in time order.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kal::test {

// The vectors qsos and ignored grow together, so the same index in both means the same line. The
// tags are a multimap because a tag such as ADDRESS may be repeated; QSO lines are not among them.
struct CabrilloLog {
  std::multimap<std::string, std::string> tags;  // tag: value (without the blank after ':')
  std::vector<std::vector<std::string>> qsos;    // the fields after "QSO:" or "X-QSO:"
  std::vector<bool> ignored;                     // per QSO line: written as X-QSO
  std::vector<std::string> errors;               // empty for a file a strict robot takes

  // Gives an empty string both for an absent tag and for one with an empty value; tags.count tells
  // them apart. With a repeated tag, find may return any of its values.
  std::string Tag(const std::string& tag) const {
    auto at = tags.find(tag);
    return at == tags.end() ? std::string() : at->second;
  }
};

// A run of blanks separates like a single one, so padded columns give no empty words, and a text
// of blanks alone gives an empty list.
inline std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
    // The last word has no blank after it; find then returns npos, which min brings back to the
    // end of the text.
    std::size_t end = std::min(text.find(' ', pos), text.size());
    words.emplace_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// The empty text needs its own test, because all_of is true for an empty range.
inline bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Length, dashes and digits are checked first, so that substr stays in range and stoi meets only
// digits. The day is held to 1..31 whatever the month.
inline bool IsCabrilloDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  if (!AllDigits(d.substr(0, 4)) || !AllDigits(d.substr(5, 2)) || !AllDigits(d.substr(8, 2))) {
    return false;
  }
  int month = std::stoi(std::string(d.substr(5, 2))), day = std::stoi(std::string(d.substr(8, 2)));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The checks run left to right, so stoi sees only two-digit numbers: 2359 passes, 2400 fails on
// the hour and 2460 would fail on either part.
inline bool IsCabrilloTime(std::string_view t) {
  return t.size() == 4 && AllDigits(t) && std::stoi(std::string(t.substr(0, 2))) < 24 &&
         std::stoi(std::string(t.substr(2, 2))) < 60;
}

// One leading '@' is allowed, as in the operators list. At least one capital letter and one digit
// must follow, with '/' permitted between them: S51ABC/P passes, while JOVAN fails for want of a
// digit.
inline bool IsCallSign(std::string_view call) {
  if (!call.empty() && call.front() == '@') call.remove_prefix(1);
  bool letter = false, digit = false;
  for (char c : call) {
    if (c >= 'A' && c <= 'Z')
      letter = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '/')
      return false;
  }
  return letter && digit;
}

inline CabrilloLog ReadCabrillo(std::string_view text) {
  // For these tags the value must be one of the listed words, letter for letter.
  static const std::map<std::string, std::set<std::string>> kCategories = {
      {"CATEGORY-ASSISTED", {"ASSISTED", "NON-ASSISTED"}},
      {"CATEGORY-BAND",
       {"ALL", "160M", "80M", "40M",  "20M",  "15M",  "10M",   "6M",         "4M",
        "2M",  "222",  "432", "902",  "1.2G", "2.3G", "3.4G",  "5.7G",       "10G",
        "24G", "47G",  "75G", "122G", "134G", "241G", "LIGHT", "VHF-3-BAND", "VHF-FM-ONLY"}},
      {"CATEGORY-MODE", {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"}},
      {"CATEGORY-OPERATOR", {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}},
      {"CATEGORY-POWER", {"HIGH", "LOW", "QRP"}},
      {"CATEGORY-STATION",
       {"DISTRIBUTED", "FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED", "ROVER-UNLIMITED",
        "EXPEDITION", "HQ", "SCHOOL", "EXPLORER"}},
      {"CATEGORY-TIME", {"6-HOURS", "8-HOURS", "12-HOURS", "24-HOURS"}},
      {"CATEGORY-TRANSMITTER", {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"}},
      {"CATEGORY-OVERLAY", {"CLASSIC", "ROOKIE", "TB-WIRES", "YOUTH", "NOVICE-TECH", "OVER-50"}},
  };
  // These tags are known but have no word list; the few whose values matter are checked separately
  // in the loop below.
  static const std::set<std::string> kFreeTags = {"START-OF-LOG",
                                                  "END-OF-LOG",
                                                  "CALLSIGN",
                                                  "CONTEST",
                                                  "CERTIFICATE",
                                                  "CLAIMED-SCORE",
                                                  "CLUB",
                                                  "CREATED-BY",
                                                  "EMAIL",
                                                  "GRID-LOCATOR",
                                                  "LOCATION",
                                                  "NAME",
                                                  "ADDRESS",
                                                  "ADDRESS-CITY",
                                                  "ADDRESS-STATE-PROVINCE",
                                                  "ADDRESS-POSTALCODE",
                                                  "ADDRESS-COUNTRY",
                                                  "OPERATORS",
                                                  "OFFTIME",
                                                  "SOAPBOX",
                                                  "QSO",
                                                  "X-QSO"};
  static const std::set<std::string> kModes = {"CW", "PH", "FM", "RY", "DG"};

  CabrilloLog log;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    // The remainder is still kept as a line, and moving pos beyond the end finishes the loop.
    if (end == std::string_view::npos) {
      log.errors.push_back("the last line has no CR LF");
      end = text.size();
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  std::string lastStamp;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      log.errors.push_back(where + "no tag");
      continue;
    }
    std::string tag = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // Only one blank belongs to the layout. A second one stays in the value, and a category word
    // would then not match its list.
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // Any tag starting with "X-" is accepted, which lets through X-CATEGORY as well as X-QSO.
    bool known = kFreeTags.count(tag) || kCategories.count(tag) || tag.rfind("X-", 0) == 0;
    if (!known) log.errors.push_back(where + "unknown tag " + tag);
    if (kCategories.count(tag) && !kCategories.at(tag).count(value)) {
      log.errors.push_back(where + tag + " not allowed: " + value);
    }
    if (n == 0 && (tag != "START-OF-LOG" || value != "3.0"))
      log.errors.push_back(where + "no start");
    if (n + 1 == lines.size() && tag != "END-OF-LOG") log.errors.push_back(where + "no end");
    if (tag == "OPERATORS") {
      for (const std::string& call : SplitAtBlanks(value)) {
        if (!IsCallSign(call)) log.errors.push_back(where + "operator " + call);
      }
    }
    if (tag == "EMAIL" && value.find('@') == std::string::npos) {
      log.errors.push_back(where + "e-mail " + value);
    }
    if (tag != "QSO" && tag != "X-QSO") {
      log.tags.emplace(tag, value);
      continue;
    }
    std::vector<std::string> f = SplitAtBlanks(value);
    // The checks below index up to f[3], so a short line must be left out here. Every stored line
    // therefore has at least six fields.
    if (f.size() < 6) {
      log.errors.push_back(where + "short QSO line");
      continue;
    }
    if (!AllDigits(f[0])) log.errors.push_back(where + "frequency " + f[0]);
    if (!kModes.count(f[1])) log.errors.push_back(where + "mode " + f[1]);
    if (!IsCabrilloDate(f[2])) log.errors.push_back(where + "date " + f[2]);
    if (!IsCabrilloTime(f[3])) log.errors.push_back(where + "time " + f[3]);
    // Date and time have fixed widths with the largest unit first, so comparing the strings
    // compares the moments. Equal stamps are in order.
    std::string stamp = f[2] + f[3];
    if (stamp < lastStamp) log.errors.push_back(where + "QSOs need to be ordered time-wise");
    // Keeping the latest stamp means an early line does not lower the bar: after 0105 and 0101, a
    // line at 0103 is reported too.
    lastStamp = std::max(lastStamp, stamp);
    log.qsos.push_back(f);
    log.ignored.push_back(tag == "X-QSO");
  }
  return log;
}

}  // namespace kal::test
