// Placeholder until this module is built.
#include "platform/file_ops.h"

namespace kal::platform {
void Fail(int code, std::string_view place) { throw FatalError{code, std::string(place)}; }
int ErrorNumberFor(int) { return kErrorAccessDenied; }
std::string FatalReportLine(const FatalError&) { return {}; }
bool FileExists(const std::string&) { return false; }
std::string ReadWholeFile(const std::string&, std::string_view) { return {}; }
void WriteAt(const std::string&, uint64_t, std::string_view, std::string_view) {}
void ReplaceFile(const std::string&, std::string_view, std::string_view) {}
void CreateEmptyFile(const std::string&, std::string_view) {}
}  // namespace kal::platform
