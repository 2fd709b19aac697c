#pragma once
// Where each contact's audio lies in the contest recording, kept in NAME.SND beside the log
// (the log's records stay as they are): one line a contact, "NUMBER TAKE FIRST LAST", the
// frames FIRST..LAST-1 of the take. A contact saved again gets a line again; the last one
// counts. A line cut short by a crash, or any line that is not one, is passed over.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kal::core {

// The default time recorded before Enter in the call field; the time kept after the contact
// was completed.
inline constexpr int kDefaultSecondsBefore = 20;
inline constexpr int kMaxSecondsBefore = 600;
inline constexpr int kSecondsAfter = 5;

struct ContactAudio {
  int number = 0;
  std::string take;
  int64_t first = 0;
  int64_t last = 0;
};

std::string AudioIndexFileName(std::string_view logName);  // NAME.SND
std::string RecordingDirectory(std::string_view logName);  // NAME.AUD
std::string AudioIndexLine(const ContactAudio& audio);
std::map<int, ContactAudio> ParseAudioIndex(std::string_view text);

// The window of a contact: from secondsBefore before the frame of Enter in the call field to
// kSecondsAfter after the frame at which it was saved (at `rate` frames a second).
ContactAudio ContactWindow(int number, const std::string& take, int64_t enterFrame,
                           int64_t savedFrame, int secondsBefore, int rate);

// A contact's own file name for the export: its number in four digits and its call, the
// characters a file name cannot hold ("/") as "-": "0012-S51ABC.flac".
std::string ContactFileName(int number, std::string_view call);

}  // namespace kal::core
