#pragma once
// The page's own files, served by the program itself (no outside resource: the sponsor and
// the viewers may be offline): the live page, its style sheet and its script.
#include <string>
#include <string_view>

namespace kal::board {

// The live page for the sponsor's subject; the script fills it from /events.
std::string LivePage(std::string_view subject);
// Shared by the live and the final pages.
std::string_view StyleSheet();
std::string_view LiveScript();
// The start and the end of a page of the board's look around its main part.
std::string PageStart(std::string_view title);
std::string PageEnd();

}  // namespace kal::board
