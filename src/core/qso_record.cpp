// Placeholder until this module is built.
#include "core/qso_record.h"

namespace kal::core {
std::string RightAligned(long long, int) { return {}; }
std::string RecordBytes(const QsoRecord&) { return {}; }
QsoRecord RecordFromBytes(std::string_view) { return {}; }
}  // namespace kal::core
