#include "core/call_database.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app.h"
#include "console/console.h"
#include "platform/file_ops.h"
#include "platform/keys.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"

namespace kal::core {
namespace {

// An entry: the call blank-filled to 8 characters, then up to six of district.
constexpr std::size_t kCallPartLength = 8;

// The database matches of the typed call: the left part of the check area, on red.
constexpr int kLookupX1 = 1, kLookupY1 = 19, kLookupX2 = 56, kLookupY2 = 25;

// The Alt-D pop-ups.
constexpr int kAskX1 = 50, kAskY1 = 2, kAskX2 = 75, kAskY2 = 4;
constexpr int kFoundX1 = 50, kFoundY1 = 2, kFoundX2 = 76, kFoundY2 = 25;
constexpr console::TextAttribute kPopupTitleAttr = 11, kPopupFrameAttr = 12;
constexpr int kSearchTextLength = 14;
constexpr int kMatchesPerPause = 22;

// The notice line: row 19 from column 14, white on magenta.
constexpr int kNoticeColumn = 14, kNoticeRow = 19;

// The search key of a call: its first 8 characters, blank-filled to 8.
std::string CallKey(std::string_view call) {
  std::string key(call.substr(0, std::min(call.size(), kCallPartLength)));
  key.resize(kCallPartLength, ' ');
  return key;
}

// Whether the key (of kCallPartLength bytes) occurs anywhere in the entry. The lookup tries
// thousands of entries of a few bytes each: the key is compared as one 8-byte word at each
// place, where the library search calls out to memchr and memcmp for every entry.
static_assert(kCallPartLength == sizeof(uint64_t));
bool EntryHolds(std::string_view entry, const std::string& key) {
  if (key.size() != kCallPartLength || entry.size() < kCallPartLength) return false;
  uint64_t wanted;
  std::memcpy(&wanted, key.data(), sizeof wanted);
  for (std::size_t at = 0; at + kCallPartLength <= entry.size(); ++at) {
    uint64_t word;
    std::memcpy(&word, entry.data() + at, sizeof word);
    if (word == wanted) return true;
  }
  return false;
}

// Entries actually held: never more than the slots that exist.
int HeldEntries(const CallDatabase& db) {
  return std::min<int>(db.dbCount, static_cast<int>(db.dbEntry.size()));
}

// Slots that may be filled: bounded by the reserved slots and by 5000.
int SlotLimit(const CallDatabase& db) {
  return std::min<int>(kMaxDatabaseEntries, static_cast<int>(db.dbEntry.size()));
}

void ReserveSlots(CallDatabase& db) {
  db.dbEntry.assign(std::min<std::size_t>(db.dbCapacity, kMaxDatabaseEntries), {});
  db.unreadTail.clear();
  db.fullNoticeShown = false;
}

// Walks text lines ending in LF or CR LF; the last line may lack its line end.
struct LineReader {
  std::string_view bytes;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= bytes.size(); }
  std::string_view Next() {
    std::size_t end = bytes.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    return line;
  }
};

// Tells the operator once that learned calls no longer fit, in the form of the notice line;
// the window, cursor and colours are put back as they were.
void TellDatabaseFull(App& app) {
  CallDatabase& db = app.db;
  if (db.fullNoticeShown) return;
  db.fullNoticeShown = true;
  console::Console& c = app.console;
  console::WindowState saved = console::SaveWindowState(c);
  std::string text = console::UpperCase(kDatabaseFullNotice);
  int n = static_cast<int>(text.size());
  console::SetWindow(c, kNoticeColumn, kNoticeRow, kNoticeColumn + n + 1, kNoticeRow);
  console::SetBackground(c, console::kMagenta);
  console::SetTextColour(c, console::kWhite);
  console::ClearWindow(c);
  console::WriteText(c, " ");
  console::WriteText(c, text);
  console::RestoreWindowState(c, saved);
}

}  // namespace

uint16_t DatabaseCapacityFor(uint32_t freeBytes) {
  return static_cast<uint16_t>(std::min<uint32_t>(freeBytes / 16, kMaxDatabaseEntries));
}

void LoadCallDatabase(App& app) {
  CallDatabase& db = app.db;
  if (!platform::OwnFileExists(kCallDatabaseFile, "LoadCallDatabase")) {
    platform::CreateEmptyFile(kCallDatabaseFile, "LoadCallDatabase");
    // The file is empty now; with DBASE on, slots are provided so that calls can be learned
    // and saved. Slots that already hold entries are the only copy of them and are kept.
    if (app.run.dbaseOn && db.dbEntry.empty()) {
      ReserveSlots(db);
      db.dbCount = 0;
    }
    return;
  }
  std::string bytes = platform::ReadWholeFile(kCallDatabaseFile, "LoadCallDatabase");
  LineReader reader{bytes};
  if (app.run.dbaseOn) {
    ReserveSlots(db);
    db.dbCount = 0;
    int limit = SlotLimit(db);
    while (!reader.AtEnd() && db.dbCount < limit) {
      std::string_view line = reader.Next();
      db.dbEntry[db.dbCount].assign(line.substr(0, std::min<std::size_t>(line.size(), 14)));
      ++db.dbCount;
    }
    // Lines beyond the slots stay on disk: the next save writes them back unchanged.
    db.unreadTail = bytes.substr(reader.pos);
  } else {
    db.dbCount = 0;
    while (!reader.AtEnd() && db.dbCount < kMaxDatabaseEntries) {
      reader.Next();
      ++db.dbCount;
    }
  }
}

void SaveCallDatabase(App& app) {
  CallDatabase& db = app.db;
  // Without slots nothing is held in memory; the file is the only copy and stays as it is.
  if (db.dbEntry.empty() && db.unreadTail.empty()) return;
  std::string bytes;
  int held = HeldEntries(db);
  bytes.reserve(static_cast<std::size_t>(held) * 16 + db.unreadTail.size());
  for (int i = 0; i < held; ++i) {
    bytes += db.dbEntry[static_cast<std::size_t>(i)].view();
    bytes += "\r\n";
  }
  bytes += db.unreadTail;
  platform::ReplaceFile(kCallDatabaseFile, bytes, "SaveCallDatabase");
}

void ReleaseCallDatabase(App& app) {
  CallDatabase& db = app.db;
  db.dbEntry.clear();
  db.dbEntry.shrink_to_fit();
  db.unreadTail.clear();
  db.unreadTail.shrink_to_fit();
  db.fullNoticeShown = false;
}

void LookUpCall(App& app, std::string_view call) {
  CallDatabase& db = app.db;
  console::Console& c = app.console;
  std::string key = CallKey(call);
  db.dbFound = false;
  console::SetBackground(c, console::kRed);
  console::SetWindow(c, kLookupX1, kLookupY1, kLookupX2, kLookupY2);
  ContestLog& log = app.log;
  bool newLine = log.currentIndex == log.nextIndex && log.currentIndex >= 1 &&
                 log.currentIndex <= log.records.size();
  int held = HeldEntries(db);
  for (int i = 0; i < held; ++i) {
    std::string_view entry = db.dbEntry[static_cast<std::size_t>(i)].view();
    if (!EntryHolds(entry, key)) continue;
    db.dbFound = true;
    std::string_view info = entry.substr(std::min(entry.size(), kCallPartLength));
    console::WriteText(c, info);
    console::WriteText(c, " ");
    if (newLine) {
      QsoRecord& record = log.Current();
      if (app.run.lastExit == console::kExitCheckAgain) {
        record.district.clear();
      } else {
        record.district.assign(info.substr(0, std::min<std::size_t>(info.size(), 2)));
      }
    }
  }
  console::SetTextColour(c, console::kWhite);
  console::SetBackground(c, console::kGreen);
  screens::UseLogWindow(c);
}

void LearnCall(App& app, std::string_view call, std::string_view district) {
  CallDatabase& db = app.db;
  if (!app.run.dbaseOn) return;
  // DBASE on with no slots (CALLS.DAT was missing when it was switched on): provide them now.
  // No entry is held then, so the count starts again from nothing.
  if (db.dbEntry.empty()) {
    ReserveSlots(db);
    db.dbCount = 0;
  }
  if (db.dbCount >= SlotLimit(db)) {
    TellDatabaseFull(app);
    return;
  }
  std::string entry = CallKey(call);
  entry += district;
  db.dbEntry[db.dbCount].assign(entry);
  ++db.dbCount;
}

void SearchDatabase(App& app) {
  CallDatabase& db = app.db;
  console::Console& c = app.console;
  if (!app.run.dbaseOn) return;

  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kAskX1, kAskY1, kAskX2, kAskY2, " SEARCH DBASE ", kPopupTitleAttr,
                     kPopupFrameAttr);
  console::ClearWindow(c);
  console::MoveCursor(c, 3, 1);
  std::string text = console::UpperCase(console::ReadLine(c, kSearchTextLength));
  console::ClosePopup(c);

  console::OpenPopup(c, kFoundX1, kFoundY1, kFoundX2, kFoundY2, " FOUND in DBASE ", kPopupTitleAttr,
                     kPopupFrameAttr);
  console::HideCursor(c);
  console::ClearWindow(c);

  int n = 0;
  int shown = 0;
  bool found = false;
  platform::KeyCode lastKey = 0;
  int held = HeldEntries(db);
  for (int i = 0; i < held && lastKey != platform::kKeyEsc; ++i) {
    std::string_view entry = db.dbEntry[static_cast<std::size_t>(i)].view();
    // An empty text matches nothing.
    if (!text.empty() && entry.find(text) != std::string_view::npos) {
      found = true;
      ++n;
      ++shown;
      console::WriteText(c, " ");
      console::WriteNumber(c, n, 5);
      console::WriteText(c, "  ");
      console::WriteText(c, entry);
      if (shown != kMatchesPerPause) console::WriteLineEnd(c);
    }
    if (shown == kMatchesPerPause) {
      shown = 0;
      // A whole key, so that an extended key does not also pass the next pause.
      lastKey = console::ReadKeyCode(c);
      console::WriteLineEnd(c);
    }
  }
  if (!found) console::WriteText(c, "  Nothing found...");
  if (lastKey != platform::kKeyEsc) console::ReadKeyCode(c);
  console::FlushKeyboard(c);
  console::ClosePopup(c);
  screens::ShowModeCursor(app.console, app.editor);
  console::SetBackground(c, console::kGreen);
}

}  // namespace kal::core
