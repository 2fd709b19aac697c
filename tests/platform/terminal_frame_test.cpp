// Frames for the real terminal, played on a model terminal that reads readable control strings:
// whatever came before, after each frame every cell shows its character in its look, and the
// cursor stands where it was asked; a small change costs a few bytes.
#include "platform/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kal::platform {
namespace {

std::string ReadableMove(const FrameCodes&, int row, int column) {
  return "<@" + std::to_string(row) + "," + std::to_string(column) + ">";
}

// Line glyphs (cp437 0xB3 and 0xC4) come from the alternate set as 'x' and 'q'.
FrameCodes ReadableCodes(ColourMode mode) {
  FrameCodes c;
  c.colours = mode;
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& g = c.glyphs[static_cast<size_t>(ch)];
    g.size = 1;
    g.bytes[0] = ch >= ' ' && ch < 0x7F ? static_cast<char>(ch) : '?';
  }
  c.glyphs[0xB3] = {{'x'}, 1, true};
  c.glyphs[0xC4] = {{'q'}, 1, true};
  for (int i = 0; i < 16; ++i)
    c.foreground[static_cast<size_t>(i)] = "<f" + std::to_string(i) + ">";
  for (int i = 0; i < 8; ++i) c.background[static_cast<size_t>(i)] = "<b" + std::to_string(i) + ">";
  c.reset = "<0>", c.bold = "<B>", c.blink = "<K>", c.reverse = "<R>";
  c.alternateOn = "<A>", c.alternateOff = "<a>", c.clear = "<C>", c.eraseLine = "<E>";
  c.hide = "<h>", c.show = "<s>", c.veryVisible = "<v>";
  for (int n : {0, 2, 4}) c.style[static_cast<size_t>(n)] = "<S" + std::to_string(n) + ">";
  c.moveTo = ReadableMove;
  return c;
}

// A model terminal of 80x25 with automatic margins and the wrap delay.
struct ModelTerminal {
  struct Shown {
    char ch = ' ';
    bool alternate = false;
    Look look;
    bool operator==(const Shown&) const = default;
  };
  std::array<Shown, kScreenCells> cells{};
  Look look;
  bool alternate = false;
  bool resetLeavesCharacterSet = false;  // as some terminals' reset does
  int row = 0, column = 0;
  bool wrapPending = false;
  int visibility = 1;
  int style = 0;

  void Play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '<') {
        Put(bytes[i]);
        continue;
      }
      const size_t end = bytes.find('>', i);
      ASSERT_NE(end, std::string::npos);
      Control(bytes.substr(i + 1, end - i - 1));
      i = end;
    }
  }
  void Put(char ch) {
    if (wrapPending) {
      wrapPending = false;
      column = 0;
      ++row;
      ASSERT_LT(row, kScreenRows) << "the screen scrolled";
    }
    cells[static_cast<size_t>(row * kScreenColumns + column)] = {ch, alternate, look};
    if (column == kScreenColumns - 1) {
      wrapPending = true;
    } else {
      ++column;
    }
  }
  void Control(const std::string& code) {
    const char kind = code[0];
    const std::string rest = code.substr(1);
    if (code == "0") {
      look = Look{};
      if (!resetLeavesCharacterSet) alternate = false;
    } else if (code == "B") {
      look.bold = true;
    } else if (code == "K") {
      look.blink = true;
    } else if (code == "R") {
      look.reverse = true;
    } else if (code == "A" || code == "a") {
      alternate = code == "A";
    } else if (code == "C") {
      cells.fill(Shown{' ', false, look});
      row = column = 0;
      wrapPending = false;
    } else if (code == "E") {  // to the end of the line, in the look set
      for (int x = column; x < kScreenColumns; ++x) {
        cells[static_cast<size_t>(row * kScreenColumns + x)] = {' ', false, look};
      }
    } else if (code == "h" || code == "s" || code == "v") {
      visibility = code == "h" ? 0 : code == "s" ? 1 : 2;
    } else if (kind == 'f') {
      look.foreground = static_cast<int8_t>(std::stoi(rest));
    } else if (kind == 'b') {
      look.background = static_cast<int8_t>(std::stoi(rest));
    } else if (kind == 'S') {
      style = std::stoi(rest);
    } else if (kind == '@') {
      row = std::stoi(rest);
      column = std::stoi(rest.substr(rest.find(',') + 1));
      wrapPending = false;
    } else {
      FAIL() << "unknown control " << code;
    }
  }
  int Cursor() const { return row * kScreenColumns + column; }
};

// What the model should show for a cell of the program's screen.
ModelTerminal::Shown Expected(const FrameCodes& codes, const Cell& cell) {
  bool hidden = false;
  const Look look = LookOf(codes.colours, cell.attr, hidden);
  const Glyph& glyph = codes.glyphs[hidden ? ' ' : cell.ch];
  return {glyph.bytes[0], glyph.alternate, look};
}

TEST(TerminalFrame, EveryFrameLeavesTheScreenAsWantedWhateverCameBefore) {
  struct Case {
    ColourMode mode;
    bool resetLeavesCharacterSet;
    bool lastCellScrolls;
    bool backColourErase;
  };
  const Case cases[] = {{ColourMode::Sixteen, false, false, true},
                        {ColourMode::Eight, true, false, false},
                        {ColourMode::None, false, true, false},
                        {ColourMode::Sixteen, true, true, false},
                        {ColourMode::Eight, false, true, true}};
  const uint8_t chars[] = {'A', 'z', ' ', '1', 0xB3, 0xC4};
  const uint8_t attrs[] = {0x07, 0x1E, 0x70, 0x4E, 0x00, 0x11, 0x8F, 0x9F, 0x0F, 0x87};
  for (const Case& c : cases) {
    const FrameCodes codes = [&] {
      FrameCodes made = ReadableCodes(c.mode);
      made.lastCellScrolls = c.lastCellScrolls;
      made.backColourErase = c.backColourErase;
      return made;
    }();
    std::mt19937 random(7);
    ModelTerminal model;
    model.resetLeavesCharacterSet = c.resetLeavesCharacterSet;
    FrameState state;
    ScreenCells cells{};
    for (int frame = 0; frame < 300; ++frame) {
      // A few cells changed, a run of them (a field, a line of a pop-up) or the whole screen.
      const int changes = frame % 50 == 0 ? kScreenCells : static_cast<int>(random() % 40);
      int at = static_cast<int>(random() % kScreenCells);
      for (int i = 0; i < changes;
           ++i, at = (at + 1 + static_cast<int>(random() % 3) / 2) % kScreenCells) {
        cells[static_cast<size_t>(at)] = {chars[random() % std::size(chars)],
                                          attrs[random() % std::size(attrs)]};
      }
      // Blanks to the end of a line, some of them hidden characters, as a cleared window or
      // the saver leaves them; now and then the whole screen.
      if (frame % 3 == 0) {
        const uint8_t attr = attrs[random() % std::size(attrs)];
        const int from = frame % 60 == 0 ? 0 : static_cast<int>(random() % kScreenCells);
        const int to =
            frame % 60 == 0 ? kScreenCells : (from / kScreenColumns + 1) * kScreenColumns;
        for (int i = from; i < to; ++i) {
          const bool hide = (attr & 0x7F) == 0 && random() % 2 == 0;
          cells[static_cast<size_t>(i)] = {static_cast<uint8_t>(hide ? 'Q' : ' '), attr};
        }
      }
      if (frame % 97 == 13) state.shownValid = false;  // as after a resize
      const int cursor = static_cast<int>(random() % kScreenCells);
      const int visibility = static_cast<int>(random() % 3);
      const int style = static_cast<int>(random() % 3) * 2;
      std::string out;
      BuildFrame(codes, state, cells, cursor, visibility, style, out);
      model.Play(out);
      const int last = c.lastCellScrolls ? kScreenCells - 1 : kScreenCells;
      for (int i = 0; i < last; ++i) {
        ASSERT_EQ(model.cells[static_cast<size_t>(i)],
                  Expected(codes, cells[static_cast<size_t>(i)]))
            << "cell " << i << " after frame " << frame << ": " << out;
      }
      ASSERT_EQ(model.Cursor(), cursor) << frame;
      ASSERT_EQ(model.visibility, visibility) << frame;
      ASSERT_EQ(model.style, style) << frame;
    }
    std::string out;
    BuildPlain(codes, state, out);
    model.Play(out);
    EXPECT_EQ(model.look, Look{});
    EXPECT_FALSE(model.alternate);
  }
}

TEST(TerminalFrame, SmallChangesCostOnlyTheirOwnBytes) {
  const FrameCodes codes = ReadableCodes(ColourMode::Sixteen);
  struct Case {
    const char* what;
    int column;    // the cell changed on row 5 (0-based), -1 none
    uint8_t attr;  // its attribute
    int cursorTo;  // the cursor's column afterwards on row 5
    const char* expected;
  };
  // Before each case: row 5 shows "CALL" in white on blue from column 10 and the cursor
  // stands after it, the rendition still white on blue.
  const Case cases[] = {
      {"nothing changed", -1, 0x17, 14, ""},
      {"a key typed at the cursor", 14, 0x17, 15, "K"},
      {"typed in another colour", 14, 0x1E, 15, "<f14>K"},
      {"the cursor moved back one", -1, 0x17, 13, "<@5,13>"},
      {"a change just past the cursor", 16, 0x17, 17, "  K"},
  };
  for (const Case& c : cases) {
    ScreenCells cells{};
    for (auto& cell : cells) cell = {' ', 0x17};
    const std::string call = "CALL";
    for (size_t i = 0; i < call.size(); ++i) {
      cells[5 * kScreenColumns + 10 + i] = {static_cast<uint8_t>(call[i]), 0x17};
    }
    FrameState state;
    std::string out;
    BuildFrame(codes, state, cells, 5 * kScreenColumns + 14, 1, -1, out);
    ASSERT_EQ(state.cursor, 5 * kScreenColumns + 14);
    if (c.column >= 0) cells[static_cast<size_t>(5 * kScreenColumns + c.column)] = {'K', c.attr};
    out.clear();
    BuildFrame(codes, state, cells, 5 * kScreenColumns + c.cursorTo, 1, -1, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kal::platform
