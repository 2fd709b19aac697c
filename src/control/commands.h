#pragma once
// Commands typed into the call field, the notice line, and the quit confirmation.
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/terminal/terminal.h"

namespace kal {
struct App;
}

namespace kal::control {

// Runs the command the call field's text names; false when the text is no command (an empty
// text is one that does nothing).
bool RunCommand(App& app, std::string_view text);
// Whether the text is one of the command words.
bool IsCommand(std::string_view text);
// Whether the command changes what a saved contact's call is checked against (its band), so
// that the call check runs again after it, as after the band keys.
bool CommandChecksCallAgain(std::string_view text);
// The command word left in a saved contact's call field when it was typed over the start of
// the call: the call's end stays behind it ("ADIF" over "S59LMJT" gives "ADIFMJT" in overwrite
// mode, "ADIFS59LMJT" in insert mode). Empty when the text is no such word.
std::string_view CommandTypedOver(std::string_view text, std::string_view call);
// Every command word RunCommand knows, in the order it compares them.
std::vector<std::string_view> CommandWords();
// Asks " QUIT "; on yes saves everything and ends the run (throws ProgramEnd{0}).
void ConfirmQuit(App& app);
// The notice of work that can take more than a blink: shown on the terminal at once, before
// the work starts, for as long as it lives; the cells under it come back when it ends.
class WorkingNotice {
 public:
  explicit WorkingNotice(console::Console& c);
  ~WorkingNotice();
  WorkingNotice(const WorkingNotice&) = delete;
  WorkingNotice& operator=(const WorkingNotice&) = delete;

 private:
  console::Console& console_;
  std::vector<platform::Cell> under_;
};

}  // namespace kal::control
