/*
 * Renders checked results as HTML and routes requests to them. FinalRoutes answers each request by
 * building the page anew from the FinalResults it refers to: FinalPage groups the lines by
 * category into tables, and ReportPage shows one entrant's findings and report file. ResultRow
 * links to the second page through ReportPath, whose prefix FinalRoutes strips again. Values from
 * the files are escaped on their way into the markup, most of them in Cell.
 */
#include "board/final_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "board/board_page.h"
#include "board/html_text.h"
#include "platform/common/concat.h"

namespace kal::board {
namespace {

// The text is escaped but the class is not, so cls must be a constant of the code and never a
// value from a file.
std::string Cell(const std::string& text, std::string_view cls = {}) {
  return cls.empty() ? "<td>" + HtmlEscape(text) + "</td>"
                     : "<td class=\"" + std::string(cls) + "\">" + HtmlEscape(text) + "</td>";
}

// Widened to 64 bits before subtracting, as unsigned 32-bit values would wrap: checked 900 against
// claimed 1000 gives -100. A gain gets a plus sign, 1050 against 1000 giving +50, and no change is
// 0.
std::string Difference(const FinalLine& line) {
  const int64_t d = static_cast<int64_t>(line.score) - static_cast<int64_t>(line.claimed);
  // Joined without operator+ on a literal: GCC 12 warns falsely about it (-Wrestrict).
  return d > 0 ? platform::Concat("+", std::to_string(d)) : std::to_string(d);
}

// The order of the cells must match the headings in CategoryTable, which are written separately.
std::string ResultRow(const FinalLine& line) {
  return "<tr>" + Cell(std::to_string(line.rank)) + "<th scope=\"row\" class=\"text\"><a href=\"" +
         HtmlEscape(ReportPath(line.call)) + "\">" + HtmlEscape(line.call) + "</a></th>" +
         Cell(std::to_string(line.claimed)) + Cell(std::to_string(line.qsos)) +
         Cell(std::to_string(line.points)) + Cell(std::to_string(line.multipliers)) +
         Cell(std::to_string(line.score)) + Cell(Difference(line)) + "</tr>\n";
}

// Takes the vector by value, so sorting reorders a copy of the pointers and leaves the caller's
// grouping alone. The index forms the section's id and must be the one FinalPage's navigation used
// for this category.
std::string CategoryTable(std::string_view name, std::vector<const FinalLine*> lines,
                          std::size_t index) {
  // Stable, so entrants who share a rank stay in the order of results.csv.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const FinalLine* a, const FinalLine* b) { return a->rank < b->rank; });
  std::string html = "<section id=\"category-" + std::to_string(index) + "\"><h2>" +
                     HtmlEscape(name.empty() ? "No category given" : name) +
                     "</h2>\n<div class=\"scroll\" tabindex=\"0\"><table>\n<thead><tr>"
                     "<th scope=\"col\">Rank</th><th scope=\"col\" class=\"text\">Call</th>"
                     "<th scope=\"col\">Claimed</th><th scope=\"col\">QSOs</th>"
                     "<th scope=\"col\">Points</th><th scope=\"col\">Mult.</th>"
                     "<th scope=\"col\">Checked score</th><th scope=\"col\">Change</th>"
                     "</tr></thead>\n<tbody>\n";
  for (const FinalLine* line : lines) html += ResultRow(*line);
  return html + "</tbody></table></div></section>\n";
}

}  // namespace

// Encodes every byte but ASCII letters, digits, '-' and '_', so a '/' in a call doesn't split the
// path: S59ABC/P becomes /report/S59ABC%2FP.
std::string ReportPath(std::string_view call) {
  std::string path = "/report/";
  for (const char ch : call) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (plain) {
      path += ch;
    } else {
      // Room for '%', two hex digits and the terminating null. Without the cast to unsigned char,
      // a byte from 0x80 up could be negative and print as more than two digits.
      std::array<char, 4> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "%%%02X", static_cast<unsigned char>(ch));
      path += escaped.data();
    }
  }
  return path;
}

std::string FinalPage(const FinalResults& results) {
  std::map<std::string, std::vector<const FinalLine*>> categories;
  // The groups hold pointers into results.lines, so that vector must not change while the page is
  // built. The map sorts the categories by name.
  for (const FinalLine& line : results.lines) categories[line.category].push_back(&line);
  std::string html = PageStart("Final results") +
                     "<p>The checked score beside the one each entrant claimed; the call leads "
                     "to the entrant's report.</p></header>\n";
  if (categories.size() > 1) {
    html += "<nav aria-label=\"Categories\"><ul>";
    std::size_t i = 0;
    for (const auto& [name, lines] : categories) {
      html += "<li><a href=\"#category-" + std::to_string(i++) + "\">" +
              HtmlEscape(name.empty() ? "No category given" : name) + "</a></li>";
    }
    html += "</ul></nav>\n";
  }
  html += "<main id=\"board\" tabindex=\"-1\">\n";
  std::size_t index = 0;
  // Walks the map in the same order as the navigation above, which is what makes the numbers in
  // the links and the section ids agree.
  for (const auto& [name, lines] : categories) html += CategoryTable(name, lines, index++);
  if (categories.empty()) html += "<p>The results hold no entrant.</p>\n";
  return html + "</main>\n" + PageEnd();
}

// The call must match exactly. An entrant without findings or without a report still gets a page
// saying so; only an unknown call gives nothing.
std::optional<std::string> ReportPage(const FinalResults& results, std::string_view call) {
  const auto line = std::find_if(results.lines.begin(), results.lines.end(),
                                 [&](const FinalLine& l) { return l.call == call; });
  if (line == results.lines.end()) return std::nullopt;
  std::string html = PageStart("Report of " + line->call) +
                     "<p><a href=\"/\">Back to the results</a></p></header>\n"
                     "<main id=\"board\" tabindex=\"-1\">\n<h2>Findings</h2>\n";
  // Collected before the table is opened, so that no rows can become a sentence instead of an
  // empty table.
  std::string rows;
  for (const Finding& f : results.findings) {
    if (f.call == call)
      rows += "<tr>" + Cell(f.line) + Cell(f.finding, "text") + Cell(f.detail, "text") + "</tr>\n";
  }
  html += rows.empty() ? std::string("<p>No findings.</p>\n")
                       : "<div class=\"scroll\" tabindex=\"0\"><table><thead><tr>"
                         "<th scope=\"col\">Line</th><th scope=\"col\" class=\"text\">Finding"
                         "</th><th scope=\"col\" class=\"text\">Detail</th></tr></thead>"
                         "<tbody>\n" +
                             rows + "</tbody></table></div>\n";
  const std::optional<std::string> report = ReadReport(results, call);
  html += "<h2>Report</h2>\n" + (report ? "<pre>" + HtmlEscape(*report) + "</pre>\n"
                                        : std::string("<p>No report was written.</p>\n"));
  return html + "</main>\n" + PageEnd();
}

// The handler captures results by reference, so they must outlive the returned routes.
platform::web::HttpRoutes FinalRoutes(const FinalResults& results) {
  platform::web::HttpRoutes routes;
  routes.answer =
      [&results](const platform::web::HttpRequest& request) -> platform::web::HttpResponse {
    constexpr std::string_view kReport = "/report/";
    if (request.path == "/") return {200, "text/html; charset=utf-8", FinalPage(results)};
    if (request.path == "/board.css")
      return {200, "text/css; charset=utf-8", std::string(StyleSheet())};
    // The rest of the path is compared as it stands, with no decoding here: the call S59ABC/P is
    // found only if request.path already holds the '/' and not %2F. An unknown call falls through
    // to the 404.
    if (request.path.starts_with(kReport)) {
      if (auto page = ReportPage(results, request.path.substr(kReport.size())); page)
        return {200, "text/html; charset=utf-8", std::move(*page)};
    }
    return {404, "text/plain; charset=utf-8", "not found\n"};
  };
  return routes;
}

}  // namespace kal::board
