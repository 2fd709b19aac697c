/*
 * Builds the HTML frame that the board's pages share and hands out the style sheet and the script
 * that keeps the live page current. LivePage sends a page without scores: its script opens
 * /events, puts each message's entrants into a map and redraws the tables from that map. PageStart
 * and PageEnd bracket a page, and the caller writes what lies between them. Ids and class names
 * tie the markup, the CSS and the script together, so renaming one means changing the others, and
 * final_page.cpp as well.
 */
#include "board/board_page.h"

#include "board/html_text.h"

namespace kal::board {
namespace {

// Cells are right-aligned for numbers unless they have the class text. On a viewport of 40rem or
// less the .wide cells disappear, which in the live table are the operators, the transmitters and
// the six period and band columns, so a heading and the cells under it need the same class or the
// columns shift. A stale row colours only its td cells; the call is a th and keeps its colour.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light dark; --line: #8884; --stale: #b45309; --wait: #b91c1c; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.4 system-ui, sans-serif; }
header, main, footer { padding: 0 1rem; }
h1 { font-size: 1.4rem; margin: .8rem 0 .2rem; }
h2 { font-size: 1.15rem; margin: 1.2rem 0 .4rem; }
.skip { position: absolute; left: -999px; }
.skip:focus { left: 1rem; top: .5rem; background: Canvas; padding: .3rem; }
a:focus, .scroll:focus, main:focus { outline: 3px solid Highlight; outline-offset: 2px; }
#status { font-weight: bold; margin: .2rem 0 .6rem; }
#status[data-state="waiting"] { color: var(--wait); }
nav ul { list-style: none; padding: 0; margin: 0; display: flex; flex-wrap: wrap; gap: .2rem 1rem; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; min-width: 100%; font-variant-numeric: tabular-nums; }
th, td { padding: .25rem .5rem; border-bottom: 1px solid var(--line); text-align: right;
         white-space: nowrap; }
th.text, td.text { text-align: left; }
thead th { position: sticky; top: 0; background: Canvas; }
tr.stale td { color: var(--stale); }
.mark { font-weight: bold; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; border: 1px solid var(--line); padding: .5rem; }
@media (max-width: 40rem) { body { font-size: 15px; } .wide { display: none; } }
)css";

// take() handles one board event: a full message empties the map first, any other replaces just
// the entrants it carries, by key. offset turns the browser's clock into the sender's, so that
// staleness doesn't depend on the viewer's clock: data.now 1000 at a local 990 gives 10. render()
// also runs every 10 seconds, because a row can pass staleAfter without a message. It replaces the
// board's nodes, so it notes the focused table's category and focuses that table again. Equal
// scores share a rank: 500, 500, 400 rank 1, 1, 3.
constexpr std::string_view kScript = R"js("use strict";
(function () {
  var entrants = new Map();
  var state = { connected: false, problem: "", staleAfter: 240, ignored: 0 };
  var offset = 0, streamUp = false, haveData = false;
  var board = document.getElementById("board");
  var status = document.getElementById("status");
  var ignored = document.getElementById("ignored");

  function el(tag, text, cls) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = String(text);
    if (cls) e.className = cls;
    return e;
  }
  function now() { return Date.now() / 1000 + offset; }
  function counts(c) { return c.qsos + "/" + c.points + "/" + c.multipliers; }
  function byScore(a, b) {
    return b.report.score - a.report.score || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);
  }
  function headRow() {
    var tr = el("tr");
    [["Rank"], ["Call", "text"], ["Operators", "text wide"], ["Tx", "wide"], ["QSOs"],
     ["Points"], ["Mult."], ["Score"]].forEach(function (h) {
      var th = el("th", h[0], h[1]); th.scope = "col"; tr.appendChild(th);
    });
    [1, 2, 3].forEach(function (p) {
      ["80", "40"].forEach(function (b) {
        var th = el("th", "P" + p + " " + b + " m", "wide");
        th.scope = "col"; th.title = "contacts/points/multipliers"; tr.appendChild(th);
      });
    });
    var last = el("th", "Last report", "text"); last.scope = "col"; tr.appendChild(last);
    return tr;
  }
  function row(e, rank) {
    var r = e.report, tr = el("tr"), stale = now() - e.received > state.staleAfter;
    if (stale) tr.className = "stale";
    tr.appendChild(el("td", rank));
    var call = el("th", r.call, "text"); call.scope = "row"; tr.appendChild(call);
    tr.appendChild(el("td", r.operators, "text wide"));
    tr.appendChild(el("td", r.transmitters, "wide"));
    tr.appendChild(el("td", r.qsos));
    tr.appendChild(el("td", r.points));
    tr.appendChild(el("td", r.multipliers));
    tr.appendChild(el("td", r.score));
    r.periods.forEach(function (p) {
      p.bands.forEach(function (b) { tr.appendChild(el("td", counts(b), "wide")); });
    });
    var last = el("td", r.time.slice(11, 16) + " UTC", "text");
    if (stale) last.appendChild(el("span", " \u26a0 not heard", "mark"));
    tr.appendChild(last);
    return tr;
  }
  function section(name, list, index) {
    var s = el("section");
    s.id = "category-" + index;
    s.appendChild(el("h2", name === "" ? "No category given" : name));
    var wrap = el("div", undefined, "scroll");
    wrap.tabIndex = 0;
    wrap.dataset.category = name;
    var table = el("table"), head = el("thead"), body = el("tbody");
    head.appendChild(headRow());
    list.sort(byScore);
    list.forEach(function (e, i) {
      var rank = i > 0 && list[i - 1].report.score === e.report.score ? list[i - 1].rank : i + 1;
      e.rank = rank;
      body.appendChild(row(e, rank));
    });
    table.appendChild(head); table.appendChild(body); wrap.appendChild(table); s.appendChild(wrap);
    return s;
  }
  function render() {
    var groups = new Map();
    entrants.forEach(function (e) {
      var c = e.report.category;
      if (!groups.has(c)) groups.set(c, []);
      groups.get(c).push(e);
    });
    var names = Array.from(groups.keys()).sort();
    var focused = document.activeElement && document.activeElement.dataset
        ? document.activeElement.dataset.category : undefined;
    var parts = document.createDocumentFragment();
    if (names.length > 1) {
      var nav = el("nav"), ul = el("ul");
      nav.setAttribute("aria-label", "Categories");
      names.forEach(function (n, i) {
        var li = el("li"), a = el("a", n === "" ? "No category given" : n);
        a.href = "#category-" + i; li.appendChild(a); ul.appendChild(li);
      });
      nav.appendChild(ul); parts.appendChild(nav);
    }
    names.forEach(function (n, i) { parts.appendChild(section(n, groups.get(n), i)); });
    if (names.length === 0) parts.appendChild(el("p", haveData ? "No entrant has reported yet." : ""));
    board.replaceChildren(parts);
    if (focused !== undefined) {
      board.querySelectorAll(".scroll").forEach(function (w) {
        if (w.dataset.category === focused) w.focus({ preventScroll: true });
      });
    }
    ignored.textContent = String(state.ignored);
    showStatus();
  }
  function showStatus() {
    var waiting = !streamUp || !state.connected;
    status.dataset.state = waiting ? "waiting" : "live";
    if (!streamUp) status.textContent = "Waiting for the board to answer\u2026";
    else if (!state.connected)
      status.textContent = "Waiting for the results server\u2026" +
          (state.problem ? " (" + state.problem + ")" : "");
    else status.textContent = "Live: " + entrants.size + " entrants, updated " +
        new Date(now() * 1000).toISOString().slice(11, 19) + " UTC";
  }
  function take(message) {
    var data = JSON.parse(message.data);
    if (data.full) entrants.clear();
    offset = data.now - Date.now() / 1000;
    state.connected = data.connected; state.problem = data.problem;
    state.staleAfter = data.staleAfter; state.ignored = data.ignored;
    data.entrants.forEach(function (e) { entrants.set(e.key, e); });
    haveData = true;
    render();
  }
  var source = new EventSource("/events");
  source.addEventListener("board", function (m) { streamUp = true; take(m); });
  source.onerror = function () { streamUp = false; showStatus(); };
  setInterval(render, 10000);
  render();
})();
)js";

}  // namespace

// Leaves body and header open: the caller may add to the header, must close it, and must give its
// main part the id board, which the skip link points to.
std::string PageStart(std::string_view title) {
  // Escaped once for both the title element and the heading, so callers pass plain text; text
  // escaped beforehand would show its entities to the reader.
  const std::string t = HtmlEscape(title);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         t + "</title>\n<link rel=\"stylesheet\" href=\"/board.css\">\n</head>\n<body>\n" +
         "<a class=\"skip\" href=\"#board\">Skip to the scores</a>\n<header><h1>" + t + "</h1>\n";
}

// Closes body and html only; the header, main and whatever else the caller opened must be closed
// before it.
std::string PageEnd() {
  return "</body>\n</html>\n";
}

// The first status text and data-state equal what showStatus() sets while no event has come, so
// the line doesn't change when the script starts.
std::string LivePage(std::string_view subject) {
  // The script element comes last because the script looks up board, status and ignored as soon as
  // it runs; placed above them it would find null. The tabindex of -1 lets main take the focus
  // from the skip link without becoming a tab stop.
  return PageStart("Live scores: " + std::string(subject)) +
         "<p id=\"status\" role=\"status\" aria-live=\"polite\" data-state=\"waiting\">"
         "Waiting for the board to answer\xE2\x80\xA6</p></header>\n"
         "<main id=\"board\" tabindex=\"-1\"><noscript><p>This page updates itself with "
         "JavaScript; without it the scores are at <a href=\"/scores.json\">scores.json</a>."
         "</p></noscript></main>\n"
         "<footer><p>Messages ignored (malformed or too long): <span id=\"ignored\">0</span>. "
         "Machine-readable: <a href=\"/scores.json\">scores.json</a>.</p></footer>\n"
         "<script src=\"/board.js\"></script>\n" +
         PageEnd();
}

// A view of a literal with static storage: nothing is copied and it stays valid for the whole run.
std::string_view StyleSheet() {
  return kStyle;
}
// After a stream error this script keeps the last scores on the page and changes only the status
// line; the next board event ends that state.
std::string_view LiveScript() {
  return kScript;
}

}  // namespace kal::board
