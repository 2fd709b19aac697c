#pragma once
// Commands typed into the call field, the notice line, and the quit confirmation.
#include <string_view>
#include <vector>

namespace kal {
struct App;
}

namespace kal::control {

bool RunCommand(App& app, std::string_view text);
// Every command word RunCommand knows, in the order it compares them.
std::vector<std::string_view> CommandWords();
// Asks " QUIT "; on yes saves everything and ends the run (throws ProgramEnd{0}).
void ConfirmQuit(App& app);
void SelectArea(App& app, int background, int textColour, int area, bool clear);
void ShowNotice(App& app, std::string_view text);

}  // namespace kal::control
