/*
 * Shows rate figures in a blue pop-up above a bar chart of contacts per UTC hour for 80m and 40m.
 * The figures are written once on opening, while the chart is redrawn after each key that does not
 * close the pop-up, from a scroll position the key loop holds within range. Rows are fixed-width
 * text, so the column title, the counts and the bars line up only while their width constants
 * agree.
 */
#include "screens/rate_popup.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/terminal/keys.h"

namespace kal::screens {
namespace {

constexpr int kX1 = 2, kY1 = 2, kX2 = 79, kY2 = 24;
constexpr console::TextAttribute kTitleAttr = 11, kFrameAttr = 12;
constexpr int kTextColumn = 2;
// Rows inside the frame: figures and notes on 1-5, the chart title on 6, bars on 7-20 and the key
// help on 21, the last row between kY1 and kY2.
constexpr int kChartTitleRow = 6, kFirstBarRow = 7, kBarRows = 14, kKeysRow = 21;
constexpr int kBarCells = 26;
constexpr uint8_t kBlock = 219;  // full block; '#' on an ASCII terminal
constexpr int kLabelWidth = 9;   // "dd.mm hh "
constexpr int kCountWidth = 5;   // "nnnn "

// Pads on the left up to the width; a longer number is not cut, and width 0 gives the bare digits.
std::string Number(long long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Keeps the last two digits, so 7 gives "07"; the value must not be negative.
std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string SpanText(const scoring::RateSpan& span) {
  if (span.contacts == 0) return "none";
  return Number(span.contacts, 3) + " in " + Number(span.minutes, 5) +
         " min = " + Number(span.perHour, 4) + " QSOs/h";
}

// Rounds to the nearest cell: with a largest count of 40, 10 contacts give (260 + 20) / 40 = 7
// cells. One contact of 100 would round to 0 and is raised to 1, so that an hour with contacts
// never looks empty.
int BarLength(int count, int largest) {
  if (count <= 0 || largest <= 0) return 0;
  return std::max(1, (count * kBarCells + largest / 2) / largest);
}

// Both bands share this scale, which keeps their bars comparable. With no hours it is 0, which
// BarLength catches before dividing.
int LargestBandCount(const scoring::RateFigures& f) {
  int largest = 0;
  for (const scoring::HourCount& h : f.hours) largest = std::max({largest, h.count[1], h.count[2]});
  return largest;
}

void WriteAt(console::Console& c, int row, int colour, std::string_view text) {
  console::SetTextColour(c, colour);
  console::MoveCursor(c, kTextColumn, row);
  console::WriteText(c, text);
}

void DrawFigures(console::Console& c, const scoring::RateFigures& f) {
  WriteAt(c, 1, console::kYellow, "Rate over the last  10 QSOs : " + SpanText(f.last10));
  WriteAt(c, 2, console::kYellow, "Rate over the last 100 QSOs : " + SpanText(f.last100));
  WriteAt(c, 3, console::kYellow, "QSOs in the last 60 minutes : " + Number(f.lastHour, 4));
  std::string best = "Best 60 minutes so far      : " + Number(f.bestHour, 4);
  if (f.bestHour > 0) {
    scoring::MinuteParts from = scoring::PartsOf(f.bestStart);
    // The start minute counts as one of the sixty, hence 59: a best hour from 1230 is shown as
    // ending at 1329.
    scoring::MinuteParts to = scoring::PartsOf(f.bestStart + 59);
    best += "  from " + TwoDigits(from.day) + "." + TwoDigits(from.month) + ". " +
            TwoDigits(from.hour) + TwoDigits(from.minute) + " to " + TwoDigits(to.hour) +
            TwoDigits(to.minute) + " UTC";
  }
  WriteAt(c, 4, console::kYellow, best);
  std::string notes;
  if (f.untimed > 0) notes = Number(f.untimed, 0) + " QSOs without a valid date/time left out";
  if (f.hoursLeftOut > 0) {
    notes += std::string(notes.empty() ? "" : "; ") + Number(f.hoursLeftOut, 0) +
             " earlier hours not charted";
  }
  WriteAt(c, 5, console::kLightCyan, notes);
}

void DrawChart(console::Console& c, const scoring::RateFigures& f, int top) {
  WriteAt(c, kChartTitleRow, console::kLightCyan,
          std::string("UTC hour ") + " 80m" + std::string(kBarCells + 2, ' ') + " 40m");
  const int largest = LargestBandCount(f);
  for (int row = 0; row < kBarRows; ++row) {
    console::MoveCursor(c, 1, kFirstBarRow + row);
    // Blanks the row first, since the second bar is not padded and a longer one from before the
    // scroll would leave its tail behind.
    console::WriteText(c, std::string(static_cast<std::size_t>(console::WindowWidth(c) - 1), ' '));
    std::size_t k = static_cast<std::size_t>(top + row);
    if (k >= f.hours.size()) continue;
    WriteAt(c, kFirstBarRow + row, console::kWhite, HourRowText(f.hours[k], largest));
  }
  std::string keys;
  if (f.hours.empty()) {
    WriteAt(c, kFirstBarRow, console::kWhite, "No QSOs with a time yet.");
  } else {
    // The last page may be short: with 10 hours and top 0 this reads "hours 1-10 of 10".
    int last = std::min<int>(top + kBarRows, static_cast<int>(f.hours.size()));
    keys = "hours " + std::to_string(top + 1) + "-" + std::to_string(last) + " of " +
           std::to_string(f.hours.size()) + "   ";
  }
  keys += "Up,Down,PgUp,PgDn scroll   Esc close";
  console::MoveCursor(c, 1, kKeysRow);
  console::WriteText(c, std::string(static_cast<std::size_t>(console::WindowWidth(c) - 1), ' '));
  WriteAt(c, kKeysRow, console::kLightCyan, keys);
}

}  // namespace

// The hour is turned into minutes for PartsOf. A count above 9999 widens its field and shifts what
// follows.
std::string HourRowText(const scoring::HourCount& hour, int largest) {
  scoring::MinuteParts p = scoring::PartsOf(hour.hour * 60);
  std::string text = TwoDigits(p.day) + "." + TwoDigits(p.month) + " " + TwoDigits(p.hour) + " ";
  for (int band = 1; band <= 2; ++band) {
    int count = hour.count[static_cast<std::size_t>(band)];
    text += Number(count, kCountWidth - 1) + " ";
    std::string bar(static_cast<std::size_t>(BarLength(count, largest)), static_cast<char>(kBlock));
    // Pads the first bar to 27 cells, so the second count starts at offset 9 + 5 + 27 = 41, right
    // under " 40m" in the title.
    if (band == 1) bar.resize(kBarCells + 1, ' ');
    text += bar;
  }
  return text;
}

void ShowRatePopup(console::Console& c, const scoring::RateFigures& figures) {
  // The widest row takes 9 + 10 + 52 + 1 = 72 cells of the 76 inside the frame.
  static_assert(kLabelWidth + 2 * kCountWidth + 2 * kBarCells + 1 <= kX2 - kX1 - 1);
  console::SetBackground(c, console::kBlue);
  console::OpenPopup(c, kX1, kY1, kX2, kY2, " RATE ", kTitleAttr, kFrameAttr);
  console::HideCursor(c);
  console::ClearWindow(c);
  DrawFigures(c, figures);
  const int hours = static_cast<int>(figures.hours.size());
  // With 30 hours the last page starts at 16, and PgUp goes from there to 2 and then 0. Up to 14
  // hours fit on one page, so top stays 0.
  const int lastTop = std::max(0, hours - kBarRows);
  int top = lastTop;  // the latest hours first
  for (;;) {
    DrawChart(c, figures, top);
    platform::KeyCode key = console::ReadKeyCode(c);
    if (key == platform::kKeyEsc || key == platform::kKeyEnter) break;
    if (key == platform::key::kUp) top = std::max(0, top - 1);
    if (key == platform::key::kDown) top = std::min(lastTop, top + 1);
    if (key == platform::key::kPgUp) top = std::max(0, top - kBarRows);
    if (key == platform::key::kPgDn) top = std::min(lastTop, top + kBarRows);
  }
  console::ClosePopup(c);
}

}  // namespace kal::screens
