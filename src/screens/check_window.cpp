// The check area's listing of the earlier contacts with the same station.
#include "screens/check_window.h"

#include <algorithm>
#include <string>

#include "screens/main_screen.h"

namespace kal::screens {
namespace {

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
// Another station's contact starts with its ID in front of its number, in the same 5 cells.
void WriteListedContact(console::Console& c, const core::QsoRecord& r,
                        std::string_view station = {}, int number = 0) {
  using console::WriteText;
  if (station.empty()) {
    WriteText(c, " ");
    WriteText(c, r.number.view(), 4);
  } else {
    WriteText(c, station);
    WriteText(c, core::RightAligned(number, std::max(1, 5 - static_cast<int>(station.size()))));
  }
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

}  // namespace

void MarkDuplicateCall(console::Console& c, const core::ContestLog& log, int row) {
  const int index = log.currentIndex;
  if (index < 1 || static_cast<std::size_t>(index) > log.records.size()) return;
  std::string_view call = log.Slot(index).call.view();
  console::MoveCursor(c, screens::kCallColumn, row);
  console::SetTextColour(c, kDuplicateColour);
  console::WriteText(c, call);
  for (std::size_t n = call.size(); n < kMarkedCallCells; ++n) console::WriteChar(c, kBlock);
  console::SetTextColour(c, console::kWhite);
}

void ShowContactListing(console::Console& c, const core::ContestLog& log,
                        const scoring::DuplicateCheck& check) {
  UseCheckWindow(c);
  for (const scoring::ListedContact& listed : check.listed) {
    if (listed.duplicate) console::SetTextColour(c, kDuplicateColour);
    if (listed.other != nullptr) {
      WriteListedContact(c, *listed.other, listed.station, listed.slot);
    } else {
      WriteListedContact(c, log.Slot(listed.slot));
    }
    console::SetTextColour(c, kListedColour);
  }
  screens::UseLogWindow(c);
}

}  // namespace kal::screens
