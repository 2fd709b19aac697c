/*
 * Checks how a contact is tied to its stretch of a recording. A window is worked out from the
 * times of Enter and of the save, written as one line of a text index and read back into a map by
 * contact number, and the contact's audio file gets its name. All of it works on strings and
 * numbers, without a recording.
 */
#include "core/contact_audio.h"

#include <gtest/gtest.h>

namespace kal::core {
namespace {

TEST(AudioIndex, ReadsWholeLinesTheLastOfANumberCountingAndPassesOverTheRest) {
  const std::string text =
      "1 20270105-011500 0 400\n"
      "2 20270105-011500 1000 2000\n"
      "not a line\n"
      "3 20270105-011500 50 40\n"       // ends before it begins
      "4 20270105-011500 -5 40\n"       // before the take
      "0 20270105-011500 5 40\n"        // no such contact
      "5 20270105-011500 5 40 extra\n"  // more than four fields
      "2 20270105-020000 7 9\n"         // contact 2 saved again
      "6 20270105-011500 300 9";        // cut short by a crash
  const std::map<int, ContactAudio> index = ParseAudioIndex(text);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index.at(1).take, "20270105-011500");
  EXPECT_EQ(index.at(1).first, 0);
  EXPECT_EQ(index.at(1).last, 400);
  EXPECT_EQ(index.at(2).take, "20270105-020000");
  EXPECT_EQ(index.at(2).first, 7);
  EXPECT_EQ(index.at(2).last, 9);
}

TEST(AudioIndex, ALineWrittenReadsBackAsTheSameWindow) {
  // Both positions need more than 32 bits, so a narrower type on the way out or back would show
  // here.
  const ContactAudio audio{17, "20270105-011500", 123456789012, 123456789999};
  const std::map<int, ContactAudio> index = ParseAudioIndex(AudioIndexLine(audio));
  ASSERT_EQ(index.count(17), 1u);
  EXPECT_EQ(index.at(17).take, audio.take);
  EXPECT_EQ(index.at(17).first, audio.first);
  EXPECT_EQ(index.at(17).last, audio.last);
}

TEST(ContactWindowTest, RunsFromTheTimeBeforeEnterToTheTimeAfterTheSave) {
  struct Case {
    int64_t enter, saved;
    int before;
    int64_t first, last;
  } cases[] = {
      {100000, 150000, 2, 100000 - 2 * 1000, 150000 + kSecondsAfter * 1000},
      {500, 900, 20, 0, 900 + kSecondsAfter * 1000},  // the take began later than that
      {7000, 7000, 0, 7000, 7000 + kSecondsAfter * 1000},
  };
  for (const Case& c : cases) {
    const ContactAudio audio = ContactWindow(3, "T", c.enter, c.saved, c.before, 1000);
    EXPECT_EQ(audio.first, c.first) << c.enter;
    EXPECT_EQ(audio.last, c.last) << c.enter;
    EXPECT_EQ(audio.number, 3);
  }
}

TEST(ContactFileNameTest, TheNumberInFourDigitsAndTheCallWithoutPathCharacters) {
  EXPECT_EQ(ContactFileName(12, "S51ABC"), "0012-S51ABC.flac");
  EXPECT_EQ(ContactFileName(7, "S51ABC/P"), "0007-S51ABC-P.flac");
  // Both dots and the slash each become a dash, and with the dash after the number that makes
  // four.
  EXPECT_EQ(ContactFileName(1234, "../X"), "1234----X.flac");
}

}  // namespace
}  // namespace kal::core
