#pragma once
// The page after the contest: the checked results beside the claimed ones, ranked within each
// category as kalderon-judge ranked them, each entrant's report one link away.
#include <string>
#include <string_view>

#include "board/final_results.h"
#include "platform/web/http_server.h"

namespace kal::board {

std::string FinalPage(const FinalResults& results);
// The entrant's report and findings; nothing for a call that is not in the results.
std::optional<std::string> ReportPage(const FinalResults& results, std::string_view call);
// The path of an entrant's report page (the call percent-encoded).
std::string ReportPath(std::string_view call);

// The page, /board.css and /report/CALL.
platform::web::HttpRoutes FinalRoutes(const FinalResults& results);

}  // namespace kal::board
