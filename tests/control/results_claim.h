#pragma once
// Test helpers for the claimed score: its figures read back from the published text and from
// the statistics window, so that the two can be compared.
#include <array>
#include <cstdio>
#include <regex>
#include <string>

#include "test_support.h"

namespace kal::test {

// Per period 1..3: contacts, points, multipliers; then the totals and the score.
struct ClaimFigures {
  std::array<std::array<int, 3>, 4> periods{};
  int qsos = -1, points = -1, multipliers = -1, score = -1;
  bool operator==(const ClaimFigures&) const = default;
};

inline ClaimFigures FiguresOfText(const std::string& text) {
  ClaimFigures f;
  std::smatch m;
  if (std::regex_search(
          text, m,
          std::regex(
              R"("time":"[^"]*","qsos":(\d+),"points":(\d+),"multipliers":(\d+),"score":(\d+))"))) {
    f.qsos = std::stoi(m[1]);
    f.points = std::stoi(m[2]);
    f.multipliers = std::stoi(m[3]);
    f.score = std::stoi(m[4]);
  }
  const std::regex period(R"("period":(\d),"qsos":(\d+),"points":(\d+),"multipliers":(\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), period);
       it != std::sregex_iterator(); ++it) {
    const int p = std::stoi((*it)[1]);
    if (p >= 1 && p <= 3)
      f.periods[p] = {std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])};
  }
  return f;
}

// The STATISTICS window (screen columns 62-80): the period rows 7-9, SUM on row 11, SCORE on 13.
inline ClaimFigures FiguresOnScreen(const App& app) {
  ClaimFigures f;
  for (int p = 1; p <= 3; ++p) {
    int shown = 0;
    std::sscanf(RowText(app, p + 6, 63, 80).c_str(), "%d %d %d %d", &shown, &f.periods[p][0],
                &f.periods[p][1], &f.periods[p][2]);
  }
  std::sscanf(RowText(app, 11, 63, 80).c_str(), "SUM %d %d %d", &f.qsos, &f.points, &f.multipliers);
  std::sscanf(RowText(app, 13, 63, 80).c_str(), "SCORE %d", &f.score);
  return f;
}

}  // namespace kal::test
