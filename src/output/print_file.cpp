// PRINTLOG: the station description dialog and the paginated contest log (NAME.FIL).
#include "output/print_file.h"

#include <algorithm>
#include <optional>

#include "app.h"
#include "console/console.h"
#include "output/output_fields.h"
#include "platform/file_ops.h"
#include "scoring/score_tally.h"

namespace kal::output {

namespace {

// The dialog's pop-up and its interior positions.
namespace dialog {
inline constexpr int kX1 = 15, kY1 = 7, kX2 = 65, kY2 = 23;
inline constexpr const char* kTitle = " KALDERON-TEST LOG PRINTING ";
inline constexpr console::TextAttribute kTitleAttr = 10, kFrameAttr = 11;
inline constexpr int kLabelColour = console::kWhite;
inline constexpr int kInputColour = console::kBlue;
inline constexpr int kLabelColumn = 5, kInputColumn = 19;
inline constexpr int kRigRow = 4, kTxRxRow = 5, kAntennaRow = 6, kPowerRow = 7;
inline constexpr int kCertifyRow = 9;
inline constexpr int kPageRow = 13, kPageInputColumn = 23;
inline constexpr int kMaxTypedLine = 126;  // the whole typed line, so "300" is never cut to "30"
}  // namespace dialog

inline constexpr int kMinLinesPerPage = 30, kMaxLinesPerPage = 70;
inline constexpr int kCodesPerLine = 20;
inline constexpr const char* kFormFeed = "\f";

// A whole number from 30 to 70: digits only, blanks allowed around them, no sign.
std::optional<uint8_t> ParseLinesPerPage(std::string_view line) {
  std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = line.find_last_not_of(' ');
  std::string_view digits = line.substr(first, last - first + 1);
  int value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = std::min(value * 10 + (ch - '0'), 1000);  // stays bounded however long the line
  }
  if (value < kMinLinesPerPage || value > kMaxLinesPerPage) return std::nullopt;
  return static_cast<uint8_t>(value);
}

class Lines {
 public:
  void Add(std::string_view text) {
    out_ += text;
    out_ += kLineEnd;
  }
  void Empty(int count = 1) {
    for (int i = 0; i < count; ++i) out_ += kLineEnd;
  }
  // The form feed on its own line, an empty line, and the header of the next page.
  void PageBreak(int page) {
    Add(kFormFeed);
    Empty();
    PageHeader(page);
  }
  void PageHeader(int page) {
    Add("                           PAGE : " + std::to_string(page));
    Empty(2);
  }
  std::string& Text() { return out_; }

 private:
  std::string out_;
};

void WriteCoverPage(Lines& out, const App& app, const platform::CalendarDate& today) {
  const core::ContestHeader& h = app.header;
  out.Empty();
  out.Add("    ***** K A L D E R O N    T E S T  " + std::to_string(today.year) + " *****");
  out.Empty(2);
  out.Add("       C  A  L  L          -      " + h.ownCall.str());
  out.Add("       DISTRICT            -      " + h.ownDistrict.str());
  out.Add("       OPERATOR            -      " + h.operatorName.str());
  out.Add("       HOME ADRESS         -      " + h.homeAddress.str());
  out.Add("       PORTABLE ADRESS     -      " + h.portableAddress.str());
  out.Add("       C L A S S           -      " + h.category.str());
  out.Empty(2);
  out.Add("       RIG DESCRIPTION :");
  out.Add("       TX/RX  -     " + app.print.rigTxRx.str());
  out.Add("       A N T  -     " + app.print.rigAntenna.str());
  out.Add(std::string("       SOFT   - KalderonTest ") + kVersion);
  out.Empty(2);
}

void WriteSummary(Lines& out, const scoring::ScoreTally& t) {
  const std::string divider = "      " + std::string(36, '-');
  out.Add("       SUMMARY ");
  out.Add("       ===============");
  out.Add("       PART     QSOs      POINTs   DISTR");
  out.Add("      " + std::string(35, '-'));
  for (int p = 1; p <= 3; ++p) {
    out.Add("         " + std::to_string(p) + ".      " + Padded(t.qsoCount[p], 3) + "     " +
            Padded(t.periodPoints[p], 4) + "     " +
            Padded(static_cast<unsigned>(t.multCount[p][1]) + t.multCount[p][2], 3));
  }
  out.Add(divider);
  out.Add("       SUM       " + Padded(scoring::TotalQsos(t), 3) + "     " +
          Padded(scoring::TotalPoints(t), 4) + "     " + Padded(scoring::TotalMultipliers(t), 3));
  out.Add(divider);
  out.Add("       CLAIMED SCORE            " + Padded(scoring::Score(t), 5));
  out.Add(divider);
  out.Empty(2);
}

void WriteDistrictLists(Lines& out, const App& app) {
  for (int p = 1; p <= 3; ++p) {
    out.Add("     PERIOD " + std::to_string(p));
    for (int b = 1; b <= 2; ++b) {
      int count = app.tally.multCount[p][b];
      out.Add("     BAND " + std::string(core::BandText(b)) + "m  (" + std::to_string(count) + ")");
      // The list holds at most kWorkedSlots codes whatever the counter says.
      int shown = std::min(count, scoring::kWorkedSlots);
      std::string line = "    ";
      for (int i = 1; i <= shown; ++i) {
        line += ' ';
        line += app.worked.list[p][b][static_cast<std::size_t>(i - 1)].view();
        if (i % kCodesPerLine == 0) {
          out.Add(line);
          line = "    ";
        }
      }
      out.Add(line);
    }
    out.Empty();
    out.Add("     " + std::string(59, '-'));
  }
}

void WriteDeclaration(Lines& out, const App& app, const platform::CalendarDate& today) {
  out.Empty();
  out.Add("     This is to certify that in the contest I have operated");
  out.Add("     my station in accordance to the license resolution, contest");
  out.Add("     rules and ham-spirit principle`s.");
  out.Add("     Maximum power during the contest - " + app.print.maxPower.str() + " W.");
  out.Empty(2);
  out.Add("      DATE  " + std::to_string(today.day) + "-" + std::to_string(today.month) + "-" +
          std::to_string(today.year) + std::string(19, ' ') + "SIGNATURE................");
}

std::string ContactLine(const core::QsoRecord& r) {
  std::string_view date = r.date.view();
  std::string call = r.call.str();
  call.resize(14, ' ');
  std::string line = "    ";
  line += Piece(date, 0, 2);
  line += '-';
  line += Piece(date, 2, 2);
  line += '-';
  line += Piece(date, 4, 2);
  line += "  ";
  line += r.time.view();
  line += "  ";
  line += r.band.view();
  line += "  " + call;
  line += "  ";
  line += r.rstSent.view();
  line += ' ';
  line += SerialText(r.number.view());
  line += "  ";
  line += r.rstReceived.view();
  line += " ";
  line += r.numberReceived.view();
  line += "  ";
  if (r.district == core::kInvalidMark) {
    line += "CANCELLED!";
  } else {
    line += r.district.view();
    line += "  " + std::to_string(r.points) + "  (" + std::to_string(r.period) + ") ";
    line += r.multiplier.view();
  }
  return line;
}

}  // namespace

void PrintContestLog(App& app) {
  using namespace dialog;
  console::Console& c = app.console;
  console::OpenPopup(c, kX1, kY1, kX2, kY2, kTitle, kTitleAttr, kFrameAttr);
  console::ClearWindow(c);
  console::SetTextColour(c, kLabelColour);
  console::MoveCursor(c, kLabelColumn, kRigRow);
  console::WriteText(c, "RIG DESCRIPTION");
  console::MoveCursor(c, kLabelColumn, kTxRxRow);
  console::WriteText(c, "TX/RX     :");
  console::MoveCursor(c, kLabelColumn, kAntennaRow);
  console::WriteText(c, "A N T     :");
  console::MoveCursor(c, kLabelColumn, kPowerRow);
  console::WriteText(c, "POWER (W) :");

  console::SetTextColour(c, kInputColour);
  console::MoveCursor(c, 1, kCertifyRow);
  for (const char* text :
       {"   This is to certify that in the contest", "   I have operated my station in accordance ",
        "   to the license resolution, contest rules", "   and ham-spirit principle`s."}) {
    console::WriteText(c, text);
    console::WriteLineEnd(c);
  }
  console::MoveCursor(c, kInputColumn, kTxRxRow);
  app.print.rigTxRx.assign(console::ReadLine(c, 35));
  console::MoveCursor(c, kInputColumn, kAntennaRow);
  app.print.rigAntenna.assign(console::ReadLine(c, 35));
  console::MoveCursor(c, kInputColumn, kPowerRow);
  app.print.maxPower.assign(console::ReadLine(c, 6));

  console::SetTextColour(c, kLabelColour);
  console::MoveCursor(c, kLabelColumn, kPageRow);
  console::WriteText(c, "Lines  /  page     :       (range 30 - 70)");
  std::optional<uint8_t> lines;
  while (!lines) {
    console::MoveCursor(c, kPageInputColumn, kPageRow);
    console::WriteText(c, "   ");
    console::MoveCursor(c, kPageInputColumn, kPageRow);
    lines = ParseLinesPerPage(console::ReadLine(c, kMaxTypedLine));
  }
  app.print.linesPerPage = *lines;
  console::ClosePopup(c);

  // Written whole to a temporary file and renamed: a failure leaves an earlier file intact
  // and still ends the program with the fatal error report.
  platform::CalendarDate today = platform::ProgramDate(app.clock, app.clockState.programTime);
  platform::ReplaceFile(app.run.logName + ".FIL", WritePrintFile(app, today), "PrintContestLog");
}

std::string WritePrintFile(const App& app, const platform::CalendarDate& today) {
  Lines out;
  WriteCoverPage(out, app, today);
  WriteSummary(out, app.tally);
  WriteDistrictLists(out, app);
  WriteDeclaration(out, app, today);

  int page = 2;
  out.PageBreak(page);
  const int stored =
      std::clamp<int>(app.log.nextIndex - 1, 0, static_cast<int>(app.log.records.size()));
  const int perPage = app.print.linesPerPage;
  for (int i = 1; i <= stored; ++i) {
    out.Add(ContactLine(app.log.Slot(i)));
    // A page length of 0 (never set by the dialog) breaks only after the last contact.
    if ((perPage > 0 && i % perPage == 0) || i == stored) out.PageBreak(++page);
  }
  return std::move(out.Text());
}

}  // namespace kal::output
