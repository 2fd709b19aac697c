/*
 * Lets the operator type a line in a dialog and hands it to SendTalk, provided the station has a
 * link.
 */
#include "control/station_talk.h"

#include "control/app.h"
#include "control/rig_control.h"
#include "control/station_net.h"
#include "screens/notice_line.h"
#include "screens/talk_dialog.h"

namespace kal::control {

void TalkToStations(App& app) {
  if (app.net.link == nullptr) {
    screens::ShowNotice(app.console, "TALK needs --net and --station");
    return;
  }
  const std::optional<core::TalkLine> line = screens::AskTalkLine(
      app.console, [](std::string_view text) { return TypedFrequencyHz(text); },
      app.editor.inputChanged);
  // A dialog that gives no line sends nothing.
  if (line) SendTalk(app.net, *line);
}

}  // namespace kal::control
