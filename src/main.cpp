// Wires the real platform (curses terminal, system clock) and runs the logger.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/command_line.h"
#include "control/program_start.h"
#include "control/rig_control.h"
#include "control/run_end.h"
#include "control/station_net.h"
#include "core/version.h"
#include "platform/common/clock.h"
#include "platform/common/signal_events.h"
#include "platform/net/nats_results_link.h"
#include "platform/net/nats_station_link.h"
#include "platform/radio/hamlib_radio.h"
#include "platform/radio/rigctld_link.h"
#include "platform/sound/audio.h"
#include "platform/sound/contest_recorder.h"
#include "platform/terminal/curses_terminal.h"

namespace {

constexpr int kNoTerminal = 1;

// The program's end without a run: its texts written, its exit code.
int End(const kal::control::ProgramRequest& end) {
  std::fputs(end.out.c_str(), stdout);
  std::fputs(end.err.c_str(), stderr);
  return end.exitCode;
}

int Run(const std::optional<std::string>& logName, const kal::control::StationSettings& station) {
  const std::optional<kal::platform::RigSettings>& rig = station.rig;
  const std::optional<kal::control::NetSettings>& net = station.net;
  // The terminal is made once the station is settled, but declared first: the radio and the
  // link, whose threads wake it, always go before it.
  std::optional<kal::platform::CursesTerminal> terminal;
  // The link to the other stations starts before the screen: a station it refuses, and a
  // spare computer taking over a station's log, are settled first.
  std::optional<kal::platform::NatsStationLink> link;
  kal::control::StationStart stationStart;
  if (net) {
    link.emplace(net->url, net->station, kal::platform::ThisProgramText(), net->access);
    if (auto end = kal::control::SettleStation(*link, *net, *logName, stationStart)) {
      return End(*end);
    }
  }
  // The radio's poller starts first, so that a reading is there when the screen is; it is
  // stopped (PTT released) before the process ends, also when it ends as signalled, and
  // before the terminal it wakes goes.
  std::optional<kal::platform::HamlibRadio> radio;
  if (rig) radio.emplace(*rig);
  // The claimed score for the sponsor goes out on a connection of its own.
  std::optional<kal::platform::NatsResultsLink> results;
  if (station.results) results.emplace(station.results->url, station.results->access);
  try {
    // A crash releases a transmitter keyed through rigctld before the process ends.
    kal::platform::SetCrashAction(&kal::platform::CrashPttOff);
    terminal.emplace();
  } catch (const kal::platform::TerminalUnavailable& e) {
    std::fprintf(stderr, "kalderon: no usable terminal: %s\n", e.what());
    return kNoTerminal;
  }
  kal::platform::SystemClock clock;
  kal::App app(*terminal, clock);
  app.keyer.repeatSeconds = station.cqRepeat;
  app.keyerPorts.pttDelayMs = station.pttDelayMs;
  app.keyer.enterSends = station.enterSends;
  app.keyerPorts.audio = kal::platform::MakeAlsaAudio(station.devices);
  app.recording.options = station.recording;
  app.recording.device = station.devices.capture;
  app.recording.start = kal::platform::StartAlsaRecorder;
  if (radio) {
    app.rig.radio = &*radio;
    // The voice keyer keys the transmitter through the radio; without one it relies on VOX.
    app.keyerPorts.ptt = [&app](bool on) { kal::control::SetRadioPtt(app.rig, on); };
    app.keyerPorts.pttState = [&app] { return kal::control::RadioPttState(app.rig); };
  }
  if (link) {
    app.net.link = &*link;
    app.net.station = net->station;
    app.net.startEntries = std::move(stationStart.entries);
    app.net.startHeard = std::move(stationStart.heard);
    app.net.startWarning = std::move(stationStart.warning);
  }
  if (results) {
    app.results.link = &*results;
    app.results.subject = station.results->subject;
  }
  kal::console::StartConsole(app.console, *terminal, clock);
  const kal::control::RunOutcome end = kal::control::RunToEnd(app, logName);
  // Reports go to the normal screen once the terminal is given back.
  terminal->Restore();
  if (!end.report.empty()) std::printf("%s\n", end.report.c_str());
  if (!end.complaint.empty()) std::fprintf(stderr, "%s\n", end.complaint.c_str());
  if (!end.warning.empty()) std::fprintf(stderr, "%s\n", end.warning.c_str());
  std::fflush(stdout);
  app.rig.radio = nullptr;
  radio.reset();
  app.net.link = nullptr;
  link.reset();
  app.results.link = nullptr;
  results.reset();
  if (end.signalNumber != 0) kal::platform::EndAsSignalled(end.signalNumber);
  return end.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const kal::control::ProgramRequest request = kal::control::ReadProgramRequest(
      std::vector<std::string>(argv + 1, argv + argc), std::getenv("XDG_CONFIG_HOME"),
      std::getenv("HOME"), kal::platform::TextForLocale(kal::kVersion));
  if (!request.run) return End(request);
  return Run(request.logName, request.station);
}
