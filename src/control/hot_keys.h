#pragma once
// The entry line's field editors with their hot keys carried out: a key that reaches beyond
// its field ends the editor, is carried out here, and the editor goes on or the line's cycle
// gets the code the key sets.
#include <string>

#include "console/edit_exit.h"
#include "core/counted_string.h"
#include "platform/terminal.h"
#include "screens/field_editors.h"

namespace kal {
struct App;
}

namespace kal::control {

using console::EditExit;

EditExit EditCallField(App& app, core::CountedString<14>& call);
EditExit EditReportField(App& app, int column, core::CountedString<3>& report);
EditExit EditNumberField(App& app, core::CountedString<4>& numberReceived);
EditExit EditDistrictField(App& app, core::CountedString<2>& district);

// The field an editor left with a hot key.
struct OpenField {
  screens::FieldKind kind;
  int column;
  std::string text;
};

// Carries out the key; kExitNone (and kExitKeepEditing in the call field) means the field goes
// on being edited, any other code ends it.
EditExit CarryOutHotKey(App& app, const OpenField& field, platform::KeyCode key);
// Alt-F8: the new line is wiped, a saved contact marked invalid and the log re-scored.
void WipeOrMarkInvalid(App& app, int slot);
// The editors' view of the run.
screens::EntryLine EntryLineOf(App& app);

}  // namespace kal::control
