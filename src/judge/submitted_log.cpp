/*
 * Turns the bytes of a submitted file into a SubmittedLog, or into a refusal text when the file as
 * a whole cannot be judged. ReadSubmittedLog walks the lines in one pass: the first line that is
 * not blank must carry START-OF-LOG, contact lines go through ContactLine to ReadQsoFields, and
 * other tagged lines go to TakeHeader. A bad line does not stop the reading, as Refuse stores the
 * reason in log.problems and the line keeps its index. Sent calls are checked after the pass,
 * because CALLSIGN may stand below the contacts.
 */
#include "judge/submitted_log.h"

#include <algorithm>
#include <charconv>

#include "core/call_sign.h"

namespace kal::judge {
namespace {

// How far into the file a non-text byte makes it no log at all.
constexpr std::size_t kBinaryLookahead = 4096;
constexpr std::size_t kMaxCategory = 30;

// Bytes from 0x80 up count as text, so accented letters in any encoding do not spoil a line. The
// parameter is unsigned because a plain char may be negative for them.
bool IsTextByte(unsigned char c) {
  return c == '\t' || (c >= 0x20 && c < 0x7F) || c >= 0x80;
}

// The next line from `pos` and where the one after it starts; a CR LF, a LF or a CR ends it.
std::string_view NextLine(std::string_view bytes, std::size_t& pos) {
  const std::size_t start = pos;
  std::size_t end = bytes.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = bytes.size();
  pos = end;
  if (pos < bytes.size()) {
    // For "A\r\nB" pos goes from 0 to 3. Taking CR and LF as two ends would add an empty line and
    // shift the later line numbers.
    const bool crlf = bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n';
    pos += crlf ? 2 : 1;
  }
  return bytes.substr(start, end - start);
}

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool HasBinary(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return !IsTextByte(static_cast<unsigned char>(c)); });
}

// A header tag's value into the log, when it is one the robot reads.
void TakeHeader(SubmittedLog& log, std::string_view tag, std::string_view value,
                std::string& operatorCategory) {
  // A repeated tag overwrites the earlier value. The call is kept at full length, since
  // HeaderRefusal judges its size.
  if (tag == "CALLSIGN") log.call = Upper(value);
  if (tag == "X-CATEGORY") log.category = PrintableText(Upper(value), kMaxCategory);
  if (tag == "CATEGORY-OPERATOR") operatorCategory = PrintableText(Upper(value), kMaxCategory);
  if (tag == "CLAIMED-SCORE") {
    log.claimedText = PrintableText(value, kMaxCategory);
    int64_t n = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must fill the whole value: "1234" is taken, while "1,234" stops at the comma and
    // leaves only claimedText set.
    if (error == std::errc() && end == value.data() + value.size() && n >= 0) {
      log.claimedScore = n;
    }
  }
}

// Marks the line as no contact line, for the reason.
void Refuse(SubmittedLog& log, LogLine& l, std::string reason) {
  l.readable = false;
  // Taken before the push, so it is the index the new reason gets.
  l.problem = static_cast<int>(log.problems.size());
  log.problems.push_back(std::move(reason));
}

LogLine ContactLine(SubmittedLog& log, int number, std::string_view line, std::size_t from,
                    bool ignored) {
  LogLine l;
  l.line = number;
  // The whole line, not the trimmed text: the field spans count from its first character.
  l.text = line;
  l.ignored = ignored;
  if (HasBinary(line)) {
    Refuse(log, l, "the line holds control bytes");
    return l;
  }
  auto read = ReadQsoFields(line, from);
  if (auto* problem = std::get_if<LineProblem>(&read)) {
    Refuse(log, l, std::move(problem->reason));
  } else {
    l.fields = std::get<QsoFields>(read);
    l.readable = true;
  }
  return l;
}

// The log's own call: every contact line must be sent by it.
void CheckSentCalls(SubmittedLog& log) {
  // X-QSO lines are checked too. Refuse may run here on a line read well before; its fields stay
  // filled, but readable turns false.
  for (LogLine& l : log.lines) {
    if (!l.readable) continue;
    const std::string_view sent = l.Field(l.fields.ownCall);
    if (core::StationOfCall(sent) != log.station) {
      Refuse(log, l, "sent call " + std::string(sent) + " is not the log's " + log.call);
    } else if (core::StationOfCall(l.Field(l.fields.call)) == log.station) {
      Refuse(log, l, "the log's own call as the other station");
    }
  }
}

// Why the log cannot be judged at all, or nothing.
std::string HeaderRefusal(const SubmittedLog& log, bool started) {
  // Tested first, because a file that never started has no call either and would get the wrong
  // reason.
  if (!started) return log.file + ": no START-OF-LOG line, not a Cabrillo log";
  if (log.call.empty()) return log.file + ": no CALLSIGN line";
  if (log.call.size() > kMaxCallText || !core::CouldBeCallSign(log.call)) {
    return log.file + ": CALLSIGN " + PrintableText(log.call, 20) + " is no call";
  }
  return {};
}

}  // namespace

std::string PrintableText(std::string_view text, std::size_t max) {
  std::string s;
  for (char c : text.substr(0, std::min(text.size(), max))) {
    const auto u = static_cast<unsigned char>(c);
    s += (u >= 0x20 && u < 0x7F) ? c : '?';
  }
  return s;
}

LogReading ReadSubmittedLog(std::string file, std::string bytes) {
  LogReading reading;
  std::string_view head = std::string_view(bytes).substr(0, kBinaryLookahead);
  if (head.find('\0') != std::string_view::npos) {
    reading.refusal = file + ": binary data, not a Cabrillo log";
    return reading;
  }
  SubmittedLog log;
  log.file = std::move(file);
  // The bytes reach their final place before the first view is taken; moving the log later moves
  // only the pointer.
  log.bytes = std::make_unique<const std::string>(std::move(bytes));
  const std::string_view all = *log.bytes;
  std::string operatorCategory;
  bool started = false, ended = false;
  std::size_t pos = all.size() >= 3 && all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a BOM
  for (int number = 1; pos < all.size(); ++number) {
    const std::string_view line = NextLine(all, pos);
    const std::string_view text = Trimmed(line);
    if (text.empty() || ended) continue;
    const std::size_t colon = text.find(':');
    const std::string tag = colon == std::string_view::npos ? "" : Upper(text.substr(0, colon));
    const std::string_view value = colon == std::string_view::npos ? "" : text.substr(colon + 1);
    if (!started) {
      // Leaves started false, which HeaderRefusal turns into the refusal.
      if (tag != "START-OF-LOG") break;
      started = true;
    } else if (tag == "END-OF-LOG") {
      ended = true;
    } else if (tag == "QSO" || tag == "X-QSO") {
      // The value is a view into the line, so the pointer difference is its offset: 4 for "QSO:
      // 7085", 6 with two blanks in front.
      const std::size_t from = static_cast<std::size_t>(value.data() - line.data());
      log.lines.push_back(ContactLine(log, number, line, from, tag == "X-QSO"));
    } else if (tag.empty() || HasBinary(text)) {
      LogLine bad;
      bad.line = number;
      bad.text = line;
      Refuse(log, bad, HasBinary(text) ? "the line holds control bytes" : "a line without a tag");
      log.lines.push_back(bad);
    } else {
      TakeHeader(log, tag, Trimmed(value), operatorCategory);
    }
  }
  reading.refusal = HeaderRefusal(log, started);
  if (!reading.refusal.empty()) return reading;
  log.station = core::StationOfCall(log.call);
  if (log.category.empty()) log.category = operatorCategory.empty() ? "-" : operatorCategory;
  CheckSentCalls(log);
  reading.log = std::move(log);
  return reading;
}

}  // namespace kal::judge
