// PRINTLOG: the paginated contest log (NAME.FIL).
#include "output/print_file.h"

#include <algorithm>

#include "core/version.h"
#include "output/output_fields.h"
#include "platform/files/file_ops.h"
#include "scoring/score_tally.h"

namespace kal::output {

namespace {

inline constexpr int kCodesPerLine = 20;
inline constexpr const char* kFormFeed = "\f";

// Collects the whole file in one string, ending each line with CR LF. It keeps no page count; the
// caller passes the number for each page header.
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
  // Hands out a changeable reference so that the finished text can be moved out instead of copied.
  std::string& Text() { return out_; }

 private:
  std::string out_;
};

// The year in the title is that of the day of printing, not one taken from the contacts.
void WriteCoverPage(Lines& out, const core::ContestHeader& h, const core::PrintSettings& settings,
                    const platform::CalendarDate& today) {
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
  out.Add("       TX/RX  -     " + settings.rigTxRx.str());
  out.Add("       A N T  -     " + settings.rigAntenna.str());
  out.Add(std::string("       SOFT   - KalderonTest ") + kVersion);
  out.Empty(2);
}

// Column widths are minimums: Padded writes a wider number whole, so a score of six digits pushes
// its line one place to the right instead of losing a digit.
void WriteSummary(Lines& out, const scoring::ScoreTally& t) {
  const std::string divider = "      " + std::string(36, '-');
  out.Add("       SUMMARY ");
  out.Add("       ===============");
  out.Add("       PART     QSOs      POINTs   DISTR");
  out.Add("      " + std::string(35, '-'));
  for (int p = 1; p <= 3; ++p) {
    // The DISTR column adds the multipliers of both bands, since the table has one row per period.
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

void WriteDistrictLists(Lines& out, const scoring::ScoreTally& tally,
                        const scoring::WorkedDistricts& worked) {
  for (int p = 1; p <= 3; ++p) {
    out.Add("     PERIOD " + std::to_string(p));
    for (int b = 1; b <= 2; ++b) {
      // The heading shows the tally's counter as it stands, even when the list below it is
      // shorter.
      int count = tally.multCount[p][b];
      out.Add("     BAND " + std::string(core::BandText(b)) + "m  (" + std::to_string(count) + ")");
      // The list holds at most kWorkedSlots codes whatever the counter says.
      int shown = std::min(count, scoring::kWorkedSlots);
      std::string line = "    ";
      for (int i = 1; i <= shown; ++i) {
        line += ' ';
        line += worked.list[p][b][static_cast<std::size_t>(i - 1)].view();
        // A full line is written as soon as its last code is added, so 45 codes give lines of 20,
        // 20 and 5.
        if (i % kCodesPerLine == 0) {
          out.Add(line);
          line = "    ";
        }
      }
      // Writes what is left over. With no codes, or an exact multiple of kCodesPerLine, this is a
      // line of four blanks, so each band has at least one line under its heading.
      out.Add(line);
    }
    out.Empty();
    out.Add("     " + std::string(59, '-'));
  }
}

void WriteDeclaration(Lines& out, const core::PrintSettings& settings,
                      const platform::CalendarDate& today) {
  out.Empty();
  out.Add("     This is to certify that in the contest I have operated");
  out.Add("     my station in accordance to the license resolution, contest");
  out.Add("     rules and ham-spirit principle`s.");
  out.Add("     Maximum power during the contest - " + settings.maxPower.str() + " W.");
  out.Empty(2);
  out.Add("      DATE  " + std::to_string(today.day) + "-" + std::to_string(today.month) + "-" +
          std::to_string(today.year) + std::string(19, ' ') + "SIGNATURE................");
}

// Piece cuts the date and never reads out of range: "050324" prints as 05-03-24, and a shortened
// date only leaves its later parts short or empty.
std::string ContactLine(const core::QsoRecord& r) {
  std::string_view date = r.date.view();
  std::string call = r.call.str();
  // Fixes the call column at 14 characters: shorter calls are filled with blanks and longer ones
  // are cut, which keeps the columns after it in place.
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
  // A cancelled contact keeps its line, with its serial and reports, but the mark replaces
  // district, points, period and multiplier.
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

// The body is an argument of the call, so it is complete in memory before ReplaceFile starts.
void PrintContestLog(const ContestRecords& records, const core::PrintSettings& settings,
                     const platform::CalendarDate& today, const std::string& fileName) {
  // Written whole to a temporary file and renamed: a failure leaves an earlier file intact
  // and still ends the program with the fatal error report.
  platform::ReplaceFile(fileName, WritePrintFile(records, settings, today), "PrintContestLog");
}

std::string WritePrintFile(const ContestRecords& records, const core::PrintSettings& settings,
                           const platform::CalendarDate& today) {
  const core::ContestLog& log = records.log;
  Lines out;
  WriteCoverPage(out, records.header, settings, today);
  WriteSummary(out, records.tally);
  WriteDistrictLists(out, records.tally, records.worked);
  WriteDeclaration(out, settings, today);

  // The cover, summary, district lists and declaration make up the first page, which carries no
  // page header; the contacts therefore start on page 2.
  int page = 2;
  out.PageBreak(page);
  // Slots are numbered from 1 and nextIndex is one past the last used, so 1 means an empty log.
  // The clamp keeps the loop within the records whatever nextIndex holds.
  const int stored = std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
  const int perPage = settings.linesPerPage;
  // With 50 lines a page and 120 contacts, breaks follow contacts 50, 100 and 120: pages 2 to 4
  // hold contacts and the file ends with the header of page 5. With 100 contacts the last one
  // meets both conditions but causes a single break. An empty log skips the loop and ends with the
  // header of page 2.
  for (int i = 1; i <= stored; ++i) {
    out.Add(ContactLine(log.Slot(i)));
    // A page length of 0 (never set by the dialog) breaks only after the last contact.
    if ((perPage > 0 && i % perPage == 0) || i == stored) out.PageBreak(++page);
  }
  // Text() returns a reference, so without the move the whole file would be copied; `out` is not
  // used again.
  return std::move(out.Text());
}

}  // namespace kal::output
