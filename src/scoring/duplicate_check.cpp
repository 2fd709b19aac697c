// Duplicate detection: one contact per station, band and period. Every earlier contact with
// the same station is listed in the check area so the operator sees where it was worked.
#include "scoring/duplicate_check.h"

#include <algorithm>

#include "app.h"
#include "screens/main_screen.h"

namespace kal::scoring {
namespace {

constexpr std::size_t kMaxCallLength = 14;
constexpr std::size_t kMaxBandLength = 3;
// The entry line's call and the blocks after it fill this many cells.
constexpr std::size_t kMarkedCallCells = 13;
constexpr uint8_t kBlock = 219;

// Check area colours.
constexpr int kCheckBackground = console::kBlue;
constexpr int kListedColour = console::kWhite;
constexpr int kDuplicateColour = console::kLightRed;

void UseCheckWindow(console::Console& c) {
  console::SetBackground(c, kCheckBackground);
  console::SetWindow(c, screens::kCheckWindowX1, screens::kCheckWindowY1, screens::kCheckWindowX2,
                     screens::kCheckWindowY2);
  console::ClearWindow(c);
  console::SetTextColour(c, kListedColour);
}

// The stored date DDMMYY shown as DD-MM-YY (pairs in stored order).
std::string DateWithDashes(std::string_view date) {
  auto pair = [&](std::size_t at) {
    return at < date.size() ? date.substr(at, 2) : std::string_view{};
  };
  std::string out(pair(0));
  out += '-';
  out += pair(2);
  out += '-';
  out += pair(4);
  return out;
}

// One listed contact, ended by a line end (so the area scrolls after seven lines).
void WriteListedContact(console::Console& c, const core::QsoRecord& r) {
  using console::WriteText;
  WriteText(c, " ");
  WriteText(c, r.number.view(), 4);
  WriteText(c, " ");
  WriteText(c, DateWithDashes(r.date.view()));
  WriteText(c, "  ");
  for (std::string_view field :
       {r.time.view(), r.call.view(), r.rstSent.view(), r.rstReceived.view(),
        r.numberReceived.view(), r.district.view(), r.band.view()}) {
    WriteText(c, field);
    WriteText(c, " ");
  }
  console::WriteNumber(c, r.points);
  WriteText(c, " (");
  console::WriteNumber(c, r.period);
  WriteText(c, ")");
  console::WriteLineEnd(c);
}

// Marks the entry line's call as a duplicate: the call in light red, then blocks.
void MarkEntryLine(App& app) {
  console::Console& c = app.console;
  const int index = app.log.currentIndex;
  if (index < 1 || static_cast<std::size_t>(index) > app.log.records.size()) return;
  std::string_view call = app.log.Slot(index).call.view();
  console::MoveCursor(c, screens::kCallColumn, app.run.currentRow);
  console::SetTextColour(c, kDuplicateColour);
  console::WriteText(c, call);
  for (std::size_t n = call.size(); n < kMarkedCallCells; ++n) console::WriteChar(c, kBlock);
  console::SetTextColour(c, console::kWhite);
}

}  // namespace

std::string NormaliseCall(std::string_view call) {
  std::string s(call.substr(0, std::min(call.size(), kMaxCallLength)));
  // Counting down keeps the positions still to be visited unchanged by each removal.
  for (std::size_t p = s.size(); p >= 1; --p) {
    if (s[p - 1] != '/') continue;
    if (p >= 5) {
      s.erase(p - 1);  // a suffix such as /P or /M
    } else if (p >= 2) {
      s.erase(p - 1, 1);  // a prefix such as CD/: the two parts close up
    }
  }
  return s;
}

bool CheckDuplicate(App& app, std::string_view call, std::string_view band, int period) {
  console::Console& c = app.console;
  call = call.substr(0, std::min(call.size(), kMaxCallLength));
  band = band.substr(0, std::min(band.size(), kMaxBandLength));
  bool result = false;
  bool listedDuplicate = false;

  UseCheckWindow(c);
  const std::string station = NormaliseCall(call);
  // Only contacts before the current one count; an edited old contact is not compared with
  // the contacts logged after it.
  const std::size_t earlier = std::min<std::size_t>(
      app.log.currentIndex > 0 ? app.log.currentIndex - 1u : 0u, app.log.records.size());
  for (std::size_t i = 1; i <= earlier; ++i) {
    const core::QsoRecord& r = app.log.Slot(static_cast<int>(i));
    if (NormaliseCall(r.call.view()) != station) continue;
    if (r.period == period && r.band.view() == band) {
      console::SetTextColour(c, kDuplicateColour);
      result = true;
      listedDuplicate = true;
      WriteListedContact(c, r);
      console::SetTextColour(c, kListedColour);
    } else if (!listedDuplicate) {
      WriteListedContact(c, r);
    }
  }
  screens::UseLogWindow(c);

  if (listedDuplicate) MarkEntryLine(app);
  return result;
}

}  // namespace kal::scoring
