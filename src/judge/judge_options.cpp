/*
 * Turns the command line into a JudgeCommand and tells which contest period a minute falls in.
 * ParseJudgeCommand goes through the arguments once and stops at the first fault or at a request
 * for help or the version. The options member is filled only after the closing checks, so its
 * presence tells the caller to run the judge. PeriodOfMinute and the overlap check in Periods
 * share InPeriod, so both read a period's bounds alike.
 */
#include "judge/judge_options.h"

#include <charconv>
#include <string_view>

#include "core/version.h"

namespace kal::judge {
namespace {

// The parse must reach the end of the text, so "5x" is refused, and so is a number too large for
// int, which from_chars reports as an error.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

// HHMM as a minute of the day; 2400 is the end of the day.
std::optional<int> ClockMinute(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  auto h = WholeNumber(text.substr(0, 2), 0, 24), m = WholeNumber(text.substr(2), 0, 59);
  if (!h || !m || (*h == 24 && *m != 0)) return std::nullopt;
  return *h * 60 + *m;
}

// The end is exclusive. For 2200-0200, start 1320 and end 120, minute 1380 passes the first test
// of the second return and minute 60 the other.
bool InPeriod(const ContestPeriod& p, int minute) {
  if (p.start < p.end) return minute >= p.start && minute < p.end;
  return minute >= p.start || minute < p.end;  // over midnight
}

std::optional<std::array<ContestPeriod, kContestPeriods>> Periods(std::string_view text) {
  std::array<ContestPeriod, kContestPeriods> periods{};
  for (int i = 0; i < kContestPeriods; ++i) {
    const std::size_t comma = text.find(',');
    const std::string_view one = text.substr(0, comma);
    // The first two periods need a comma after them and the last must have none, so a missing
    // period and a fourth one are both refused.
    if ((i + 1 < kContestPeriods) == (comma == std::string_view::npos)) return std::nullopt;
    if (one.size() != 9 || one[4] != '-') return std::nullopt;
    auto start = ClockMinute(one.substr(0, 4)), end = ClockMinute(one.substr(5));
    if (!start || !end || *start == *end || *start == 24 * 60) return std::nullopt;
    // An end of 2400 is stored as 0, which sends InPeriod down its over-midnight branch: 2300-2400
    // becomes 1380 and 0 and holds minutes 1380 to 1439.
    periods[static_cast<std::size_t>(i)] = {*start, *end % (24 * 60)};
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  // No minute in two periods.
  for (int m = 0; m < 24 * 60; ++m) {
    int in = 0;
    for (const ContestPeriod& p : periods) in += InPeriod(p, m) ? 1 : 0;
    if (in > 1) return std::nullopt;
  }
  return periods;
}

}  // namespace

std::string VersionText() {
  std::string text;
  for (const char* c = kVersion; (*c >= '0' && *c <= '9') || *c == '.'; ++c) text += *c;
  return text;
}

int PeriodOfMinute(const JudgeOptions& options, int minuteOfDay) {
  for (int i = 0; i < kContestPeriods; ++i) {
    if (InPeriod(options.periods[static_cast<std::size_t>(i)], minuteOfDay)) return i + 1;
  }
  return 0;
}

JudgeCommand ParseJudgeCommand(const std::vector<std::string>& args) {
  JudgeCommand command;
  JudgeOptions options;
  bool periodsGiven = false;
  std::vector<std::string> places;
  auto fail = [&command](std::string error) {
    command.error = std::move(error);
    return command;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      // Moves i onto the value so that the loop does not read it again as an argument. The value
      // may itself begin with a dash: "--window --help" fails as a bad number and shows no help.
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      command.help = true;
      return command;
    }
    if (a == "--version") {
      command.version = true;
      return command;
    }
    if (a == "--remove-uniques") {
      options.removeUniques = true;
    } else if (a == "--window") {
      auto v = value();
      auto n = v ? WholeNumber(*v, 0, kMaxWindow) : std::nullopt;
      if (!n) return fail("--window needs minutes from 0 to " + std::to_string(kMaxWindow));
      options.window = *n;
    } else if (a == "--penalty") {
      auto v = value();
      auto n = v ? WholeNumber(*v, 0, kMaxPenalty) : std::nullopt;
      if (!n) return fail("--penalty needs a number of contacts from 0 to 100");
      options.penalty = *n;
    } else if (a == "--periods") {
      auto v = value();
      auto p = v ? Periods(*v) : std::nullopt;
      if (!p)
        return fail(
            "--periods needs three periods HHMM-HHMM,HHMM-HHMM,HHMM-HHMM (UTC)"
            " that do not overlap");
      options.periods = *p;
      periodsGiven = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      places.push_back(a);
    }
  }
  // Without this check the default periods, 0 to 0, would count as running over midnight and put
  // every minute of the day in period 1.
  if (!periodsGiven) return fail("--periods is required");
  if (places.size() != 2) return fail("name the directory of the logs and the one for the results");
  options.logs = places[0];
  options.out = places[1];
  command.options = options;
  return command;
}

// After a usage error main prints the first line alone, so the synopsis must stay there and end in
// a newline. The defaults named in the text are typed by hand and have to follow JudgeOptions.
std::string JudgeUsageText() {
  return "Usage: kalderon-judge [OPTIONS] --periods HHMM-HHMM,HHMM-HHMM,HHMM-HHMM LOGS OUT\n"
         "Checks every Cabrillo log in the directory LOGS against the others and writes\n"
         "results.csv, checks.csv and a report CALL.txt per entrant into OUT.\n"
         "\n"
         "  --periods P1,P2,P3  the three contest periods, UTC (required)\n"
         "  --window MIN        minutes two logs' times of one contact may differ (default 5)\n"
         "  --penalty N         contacts' worth removed extra per NIL or busted call (default 0)\n"
         "  --remove-uniques    remove contacts with a call in no other log (default: kept)\n"
         "  --help              this text\n"
         "  --version           the version\n";
}

}  // namespace kal::judge
