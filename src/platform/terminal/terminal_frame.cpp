#include "platform/terminal/terminal_frame.h"

#include <algorithm>

namespace kal::platform {
namespace {

// Unchanged cells between the cursor and the next change are written again, when there are
// at most this many of them in the current look, instead of moving the cursor.
constexpr int kMostCellsRewritten = 4;

// Takes the terminal's rendition to `want`, from what it has now.
void SwitchLook(const FrameCodes& codes, FrameState& state, const Look& want, std::string& out) {
  if (state.lookKnown && state.look == want) return;
  Look& now = state.look;
  // An attribute is switched off, or colours go back to the terminal's own, by the reset.
  const bool attributeEnds =
      (now.bold && !want.bold) || (now.blink && !want.blink) || (now.reverse && !want.reverse) ||
      (want.foreground < 0 && now.foreground >= 0) || (want.background < 0 && now.background >= 0);
  if (!state.lookKnown || attributeEnds) {
    out += codes.reset;
    // Colours and the character set are sent again after it: terminals differ in what the
    // reset leaves of them.
    now = Look{};
    now.foreground = now.background = -2;
    state.alternate = -1;
    state.lookKnown = true;
  }
  if (want.bold && !now.bold) out += codes.bold;
  if (want.blink && !now.blink) out += codes.blink;
  if (want.reverse && !now.reverse) out += codes.reverse;
  if (want.foreground >= 0 && want.foreground != now.foreground) {
    out += codes.foreground[static_cast<size_t>(want.foreground)];
  }
  if (want.background >= 0 && want.background != now.background) {
    out += codes.background[static_cast<size_t>(want.background)];
  }
  now = want;
}

void SwitchCharacterSet(const FrameCodes& codes, FrameState& state, bool alternate,
                        std::string& out) {
  const int want = alternate ? 1 : 0;
  if (state.alternate == want) return;
  if (state.alternate == -1 && !alternate && codes.alternateOff.empty()) return;
  out += alternate ? codes.alternateOn : codes.alternateOff;
  state.alternate = want;
}

struct CellText {
  Look look;
  const Glyph* glyph;
};

CellText TextOf(const FrameCodes& codes, const Cell& cell) {
  static const Glyph kBlank = {{' '}, 1, false};
  bool hidden = false;
  CellText text{LookOf(codes.colours, cell.attr, hidden), &codes.glyphs[cell.ch]};
  if (hidden) text.glyph = &kBlank;
  return text;
}

// Whether two cells show the same on the terminal (a hidden character is a blank).
bool LooksTheSame(const FrameCodes& codes, const Cell& a, const Cell& b) {
  if (a == b) return true;
  const CellText x = TextOf(codes, a), y = TextOf(codes, b);
  return x.look == y.look && x.glyph->size == y.glyph->size &&
         x.glyph->alternate == y.glyph->alternate && x.glyph->bytes == y.glyph->bytes;
}

// Where the run of blanks from `index` to the end of its line ends, when they all look alike
// and clearing the line shows them as they are: a few bytes instead of every blank. `index`
// itself when they do not (or the run is too short to gain).
int BlankTailEnd(const FrameCodes& codes, const ScreenCells& cells, int index) {
  constexpr int kShortestRun = 8;
  const int end = (index / kScreenColumns + 1) * kScreenColumns;
  if (codes.eraseLine.empty() || end - index < kShortestRun) return index;
  const CellText first = TextOf(codes, cells[static_cast<size_t>(index)]);
  const bool plainBackground = first.look.background < 0 || codes.backColourErase;
  if (first.glyph->alternate || first.glyph->size != 1 || first.glyph->bytes[0] != ' ' ||
      first.look.reverse || !plainBackground) {
    return index;
  }
  for (int i = index + 1; i < end; ++i) {
    const CellText text = TextOf(codes, cells[static_cast<size_t>(i)]);
    if (!(text.look == first.look) || text.glyph->size != 1 || text.glyph->bytes[0] != ' ' ||
        text.glyph->alternate) {
      return index;
    }
  }
  return end;
}

bool IsBlank(const CellText& text) {
  return text.glyph->size == 1 && text.glyph->bytes[0] == ' ' && !text.glyph->alternate &&
         !text.look.reverse;
}

// A frame that turns most of the screen into blanks of one look (the saver's first) starts
// with the screen cleared in that look, where the terminal clears in the background colour
// set: then only the other cells are written.
void ClearWhenMostlyBlank(const FrameCodes& codes, FrameState& state, const ScreenCells& cells,
                          std::string& out) {
  const CellText corner = TextOf(codes, cells[0]);
  if (!codes.backColourErase || codes.clear.empty() || !IsBlank(corner)) return;
  int blanks = 0, changed = 0;
  for (int i = 0; i < kScreenCells; ++i) {
    const Cell& cell = cells[static_cast<size_t>(i)];
    const CellText text = TextOf(codes, cell);
    if (!IsBlank(text) || !(text.look == corner.look)) continue;
    ++blanks;
    if (!state.shownValid || !LooksTheSame(codes, state.shown[static_cast<size_t>(i)], cell)) {
      ++changed;
    }
  }
  if (blanks < kScreenCells / 2 || changed < kScreenCells / 4) return;
  SwitchLook(codes, state, corner.look, out);
  out += codes.clear;
  state.cursor = 0;
  state.shown.fill(cells[0]);
  state.shownValid = true;
}

void WriteCell(const FrameCodes& codes, FrameState& state, int index, const Cell& cell,
               std::string& out) {
  const CellText text = TextOf(codes, cell);
  SwitchLook(codes, state, text.look, out);
  SwitchCharacterSet(codes, state, text.glyph->alternate, out);
  out.append(text.glyph->bytes.data(), text.glyph->size);
  // At the last column the terminal may wait to wrap: its cursor is not known then.
  state.cursor = index % kScreenColumns == kScreenColumns - 1 ? -1 : index + 1;
}

// Whether the cursor reaches `index` more cheaply by writing the unchanged cells on its way.
bool RewriteOnTheWay(const FrameCodes& codes, const FrameState& state, const ScreenCells& cells,
                     int index) {
  const int from = state.cursor;
  if (from < 0 || index <= from || index - from > kMostCellsRewritten) return false;
  if (from / kScreenColumns != index / kScreenColumns || !state.lookKnown) return false;
  for (int i = from; i < index; ++i) {
    const CellText text = TextOf(codes, cells[static_cast<size_t>(i)]);
    if (!(text.look == state.look)) return false;
    if (text.glyph->alternate != (state.alternate == 1)) return false;
  }
  return true;
}

void MoveCursor(const FrameCodes& codes, FrameState& state, const ScreenCells& cells, int index,
                std::string& out) {
  if (state.cursor == index) return;
  if (RewriteOnTheWay(codes, state, cells, index)) {
    for (int i = state.cursor; i < index; ++i) {
      const Glyph* glyph = TextOf(codes, cells[static_cast<size_t>(i)]).glyph;
      out.append(glyph->bytes.data(), glyph->size);
    }
  } else {
    out += codes.moveTo(codes, index / kScreenColumns, index % kScreenColumns);
  }
  state.cursor = index;
}

void ShowCursor(const FrameCodes& codes, FrameState& state, int visibility, int style,
                std::string& out) {
  if (style >= 0 && style != state.style && !codes.style[static_cast<size_t>(style)].empty()) {
    out += codes.style[static_cast<size_t>(style)];
    state.style = style;
  }
  if (visibility == state.visibility) return;
  const std::string& code = visibility == 0   ? codes.hide
                            : visibility == 2 ? codes.veryVisible
                                              : codes.show;
  out += visibility == 2 && code.empty() ? codes.show : code;
  state.visibility = visibility;
}

}  // namespace

Look LookOf(ColourMode mode, uint8_t attr, bool& hidden) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  Look look;
  look.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColourMode::Sixteen:
      look.foreground = static_cast<int8_t>(fg);
      look.background = static_cast<int8_t>(bg);
      hidden = fg == bg;
      break;
    case ColourMode::Eight:
      // Black on black, whose text is invisible anyway, is drawn as blanks on black in the
      // terminal's own foreground; bright colours are bold.
      look.foreground = static_cast<int8_t>((attr & 0x7F) == 0 ? -1 : fg & 7);
      look.background = static_cast<int8_t>(bg);
      look.bold = fg >= 8;
      hidden = (attr & 0x7F) == 0;
      break;
    case ColourMode::None:
      look.reverse = bg != 0;
      look.bold = fg >= 8;
      hidden = (attr & 0x7F) == 0;
      break;
  }
  // A hidden character is sent as a blank, which does not blink.
  if (hidden) look.blink = false;
  return look;
}

void BuildFrame(const FrameCodes& codes, FrameState& state, const ScreenCells& cells, int cursor,
                int visibility, int style, std::string& out) {
  if (!state.shownValid) {
    BuildPlain(codes, state, out);
    out += codes.clear;
    state.cursor = 0;
  }
  ClearWhenMostlyBlank(codes, state, cells, out);
  const int last = codes.lastCellScrolls ? kScreenCells - 1 : kScreenCells;
  for (int i = 0; i < last; ++i) {
    const Cell& cell = cells[static_cast<size_t>(i)];
    if (state.shownValid && LooksTheSame(codes, state.shown[static_cast<size_t>(i)], cell)) {
      continue;
    }
    MoveCursor(codes, state, cells, i, out);
    if (const int end = BlankTailEnd(codes, cells, i); end > i) {
      SwitchLook(codes, state, TextOf(codes, cell).look, out);
      out += codes.eraseLine;
      i = end - 1;
      continue;
    }
    WriteCell(codes, state, i, cell, out);
  }
  state.shown = cells;
  state.shownValid = true;
  MoveCursor(codes, state, cells, cursor, out);
  ShowCursor(codes, state, visibility, style, out);
}

void BuildPlain(const FrameCodes& codes, FrameState& state, std::string& out) {
  SwitchLook(codes, state, Look{}, out);
  SwitchCharacterSet(codes, state, false, out);
}

}  // namespace kal::platform
