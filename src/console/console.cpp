// Placeholder until the console is built.
#include "console/console.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace kal::console {
void StartConsole(Console& c, platform::Terminal& terminal, platform::Clock& clock) {}
void SetTickHandler(Console& c, std::function<void()> handler) {}
void ClearTickHandler(Console& c) {}
void SetWindow(Console& c, int, int, int, int) {}
void ClearWindow(Console& c) {}
void MoveCursor(Console& c, int, int) {}
int CursorColumn(const Console& c) { return 0; }
int CursorRow(const Console& c) { return 0; }
void SetTextColour(Console& c, int) {}
void SetBackground(Console& c, int) {}
void RestoreNormalAttribute(Console& c) {}
int WindowWidth(const Console& c) { return 0; }
int WindowHeight(const Console& c) { return 0; }
void WriteChar(Console& c, uint8_t) {}
void WriteText(Console& c, std::string_view) {}
void WriteText(Console& c, std::string_view, int) {}
void WriteNumber(Console& c, long long, int) {}
void WriteLineEnd(Console& c) {}
std::string ReadLine(Console& c, int) { return {}; }
bool KeyWaiting(Console& c) { return 0; }
uint8_t ReadRawKey(Console& c) { return 0; }
KeyCode ReadKeyCode(Console& c) { return 0; }
void FlushKeyboard(Console& c) {}
void Pause(Console& c, int) {}
void Refresh(Console& c) {}
void SetCursorShape(Console& c, CursorShape) {}
void HideCursor(Console& c) {}
void ShowInsertCursor(Console& c) {}
void ShowOverwriteCursor(Console& c) {}
void ShowNormalCursor(Console& c) {}
Cell ReadCellAtCursor(const Console& c) { return {}; }
void WriteCellAtCursor(Console& c, uint8_t, TextAttribute) {}
Cell& CellAt(Console& c, int, int) { static Cell x; return x; }
WindowState SaveWindowState(const Console& c) { return {}; }
void RestoreWindowState(Console& c, const WindowState& s) {}
void DrawFrame(Console& c, std::string_view, const FrameSet& frame, TextAttribute,
               TextAttribute) {}
void RemoveFrame(Console& c) {}
std::vector<Cell> CopyWindowFromScreen(const Console& c) { return {}; }
void CopyWindowToScreen(Console& c, const std::vector<Cell>& buffer) {}
int WindowCellBytes(const Console& c) { return 0; }
std::array<uint8_t, 4000> ReadScreenMemory(const Console& c) { return {}; }
void WriteScreenMemory(Console& c, const std::array<uint8_t, 4000>& bytes) {}
void OpenPopup(Console& c, int, int, int, int, std::string_view,
               TextAttribute, TextAttribute) {}
void ClosePopup(Console& c) {}
void DrawDoubleBox(Console& c, int, int, int, int, int) {}
void InvertCell(Console& c, int, int, uint8_t) {}
void HighlightRun(Console& c, int, int, int, uint8_t) {}
int ChoicePrompt(Console& c, int, int, int, int, int, uint8_t,
                 std::string_view) { return 0; }
int LetterIndex(std::string_view, uint8_t) { return 0; }
std::string RemoveChar(std::string_view, char) { return {}; }
std::string UpperCase(std::string_view) { return {}; }
}  // namespace kal::console
