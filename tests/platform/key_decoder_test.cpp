#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"

namespace kal::platform {
namespace {

// All keys in a buffer that arrived at once, the escape delay having passed afterwards.
std::vector<KeyCode> DecodeAll(std::string_view bytes) {
  std::vector<KeyCode> keys;
  while (!bytes.empty()) {
    DecodedKey d = DecodeKey(bytes, false);
    EXPECT_NE(d.kind, DecodedKey::Kind::NeedMore);
    EXPECT_GE(d.length, 1u);
    if (d.length == 0) break;
    if (d.kind == DecodedKey::Kind::Key) keys.push_back(d.key);
    bytes.remove_prefix(d.length);
  }
  return keys;
}

struct Case {
  const char* bytes;
  KeyCode key;
};

// One key per sequence, as xterm, screen/tmux, the linux console and vt100 send them.
const Case kSequences[] = {
    // arrows: normal and application cursor mode
    {"\x1b[A", key::kUp},
    {"\x1b[B", key::kDown},
    {"\x1b[C", key::kRight},
    {"\x1b[D", key::kLeft},
    {"\x1bOA", key::kUp},
    {"\x1bOB", key::kDown},
    {"\x1bOC", key::kRight},
    {"\x1bOD", key::kLeft},
    // Home / End in all their forms
    {"\x1b[H", key::kHome},
    {"\x1b[F", key::kEnd},
    {"\x1bOH", key::kHome},
    {"\x1bOF", key::kEnd},
    {"\x1b[1~", key::kHome},
    {"\x1b[4~", key::kEnd},
    {"\x1b[7~", key::kHome},
    {"\x1b[8~", key::kEnd},
    // editing and paging keys
    {"\x1b[2~", key::kIns},
    {"\x1b[3~", key::kDel},
    {"\x1b[5~", key::kPgUp},
    {"\x1b[6~", key::kPgDn},
    // Ctrl-Home / Ctrl-End: xterm, rxvt
    {"\x1b[1;5H", key::kCtrlHome},
    {"\x1b[1;5F", key::kCtrlEnd},
    {"\x1b[7^", key::kCtrlHome},
    {"\x1b[8^", key::kCtrlEnd},
    {"\x1b[1;5~", key::kCtrlHome},
    {"\x1b[4;5~", key::kCtrlEnd},
    // the numeric keypad in application mode: its digits, point and Enter
    {"\x1bOp", '0'},
    {"\x1bOq", '1'},
    {"\x1bOu", '5'},
    {"\x1bOy", '9'},
    {"\x1bOn", '.'},
    {"\x1bOM", platform::kKeyEnter},
    // Shift-F1 and Shift-F8 (the voice keyer's messages 5 and 12)
    {"\x1b[1;2P", ExtendedKey(84)},
    {"\x1b[19;2~", ExtendedKey(91)},
    // function keys: vt100/xterm SS3, linux console, the tilde forms
    {"\x1bOP", ExtendedKey(59)},
    {"\x1bOQ", ExtendedKey(60)},
    {"\x1bOR", ExtendedKey(61)},
    {"\x1bOS", ExtendedKey(62)},
    {"\x1b[[A", ExtendedKey(59)},
    {"\x1b[[B", ExtendedKey(60)},
    {"\x1b[[E", ExtendedKey(63)},
    {"\x1b[11~", ExtendedKey(59)},
    {"\x1b[12~", ExtendedKey(60)},
    {"\x1b[15~", ExtendedKey(63)},
    {"\x1b[17~", ExtendedKey(64)},
    {"\x1b[19~", ExtendedKey(66)},
    {"\x1b[21~", ExtendedKey(68)},
    // Alt function keys as xterm sends them
    {"\x1b[1;3P", key::kAltF1},
    {"\x1b[1;3Q", key::kAltF2},
    {"\x1b[19;3~", key::kAltF8},
    {"\x1b[1;9P", key::kAltF1},
    {"\x1bO3P", key::kAltF1},
    // Esc sent with a function key other than F1-F4 is its Alt form (rxvt's Meta)
    {"\x1b\x1b[19~", key::kAltF8},
    {"\x1b\x1b[15~", ExtendedKey(108)},  // Alt-F5
    {"\x1b\x1b[21~", ExtendedKey(113)},  // Alt-F10
    // Alt letters and digits as Esc prefixes, and in modifyOtherKeys / CSI u form
    {"\x1bx", key::kAltX},
    {"\x1bX", key::kAltX},
    {"\x1bq", ExtendedKey(16)},
    {"\x1bm", key::kAltM},
    {"\x1bz", ExtendedKey(44)},
    {"\x1bl", ExtendedKey(38)},
    {"\x1b"
     "1",
     key::kAlt1},
    {"\x1b"
     "4",
     key::kAlt4},
    {"\x1b,", ExtendedKey(51)},  // Alt-, and Alt-.: the CQ repeat's pause
    {"\x1b.", ExtendedKey(52)},
    {"\x1b[46;3u", ExtendedKey(52)},
    {"\x1b[27;3;120~", key::kAltX},
    {"\x1b[115;3u", key::kAltS},
    // DEL (127) in CSI u / modifyOtherKeys form, with any modifiers, is Backspace
    {"\x1b[127u", kKeyBackspace},
    {"\x1b[127;5u", kKeyBackspace},
    {"\x1b[127;3u", kKeyBackspace},
    {"\x1b[27;5;127~", kKeyBackspace},
    {"\x1b[27;2;127~", kKeyBackspace},
    // plain bytes
    {"\r", kKeyEnter},
    {"\n", kKeyEnter},
    {"\t", kKeyTab},
    {"\x7f", kKeyBackspace},
    {"\x08", kKeyBackspace},
    {"\x03", 3},
    {"\x13", 19},
    {"\x1a", 26},
    {"a", 'a'},
    {"+", '+'},
    {"\x1bOk", '+'},
    {"\x1bOM", kKeyEnter},
    // UTF-8 characters that cp437 has become their cp437 byte
    {"\xc3\xa4", 0x84},      // ä
    {"\xc3\x9f", 0xE1},      // ß
    {"\xe2\x96\xa0", 0xFE},  // ■
    {"\xc3\xbc", 0x81},      // ü
    {"\xc3\x9c", 0x9A},      // Ü
    {"\xc3\xa9", 0x82},      // é
    {"\xc3\x87", 0x80},      // Ç
    // letters cp437 lacks become their plain Latin letter, keeping their case
    {"\xc4\x8c", 'C'},  // Č
    {"\xc4\x8d", 'c'},  // č
    {"\xc5\xbd", 'Z'},  // Ž
    {"\xc5\xbe", 'z'},  // ž
    {"\xc5\xa0", 'S'},  // Š
    {"\xc5\xa1", 's'},  // š
    {"\xc4\x86", 'C'},  // Ć
    {"\xc4\x87", 'c'},  // ć
    {"\xc4\x90", 'D'},  // Đ
    {"\xc4\x91", 'd'},  // đ
    {"\xc5\x81", 'L'},  // Ł
    {"\xc3\x98", 'O'},  // Ø
    {"\xc3\x80", 'A'},  // À
    {"\xc5\x90", 'O'},  // Ő
    {"\xc8\x98", 'S'},  // Ș
    {"\xc5\x92", 'O'},  // Œ
};

TEST(KeyDecoder, EachSequenceIsOneKey) {
  for (const Case& c : kSequences) {
    std::string bytes = c.bytes;
    DecodedKey d = DecodeKey(bytes, true);
    EXPECT_EQ(d.kind, DecodedKey::Kind::Key) << testing::PrintToString(bytes);
    EXPECT_EQ(d.key, c.key) << testing::PrintToString(bytes);
    EXPECT_EQ(d.length, bytes.size()) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, EveryShorterPrefixWaitsForMore) {
  for (const Case& c : kSequences) {
    std::string bytes = c.bytes;
    for (size_t n = 1; n < bytes.size(); ++n) {
      std::string prefix = bytes.substr(0, n);
      EXPECT_EQ(DecodeKey(prefix, true).kind, DecodedKey::Kind::NeedMore)
          << testing::PrintToString(prefix) << " of " << testing::PrintToString(bytes);
    }
  }
}

TEST(KeyDecoder, KeysInOneBufferComeApartInOrder) {
  EXPECT_EQ(DecodeAll("ab\x1b[A\r"), (std::vector<KeyCode>{'a', 'b', key::kUp, kKeyEnter}));
  EXPECT_EQ(DecodeAll("\x1b[2~\x1bx\x1b[1;5F"),
            (std::vector<KeyCode>{key::kIns, key::kAltX, key::kCtrlEnd}));
  // a second Esc right after the first is two Esc presses, and then Alt-X
  EXPECT_EQ(DecodeAll("\x1b\x1b\x1bx"), (std::vector<KeyCode>{kKeyEsc, kKeyEsc, key::kAltX}));
  // Esc before a key without an Alt form is Esc, then that key
  EXPECT_EQ(DecodeAll("\x1b\r"), (std::vector<KeyCode>{kKeyEsc, kKeyEnter}));
  EXPECT_EQ(DecodeAll("\x1b\x1b[A"), (std::vector<KeyCode>{kKeyEsc, key::kUp}));
}

TEST(KeyDecoder, LoneEscapeAfterTheDelay) {
  EXPECT_EQ(DecodeKey("\x1b", true).kind, DecodedKey::Kind::NeedMore);
  DecodedKey d = DecodeKey("\x1b", false);
  EXPECT_EQ(d.kind, DecodedKey::Kind::Key);
  EXPECT_EQ(d.key, kKeyEsc);
  // Esc then O that nothing completes was Alt-O
  EXPECT_EQ(DecodeAll("\x1bO"), (std::vector<KeyCode>{ExtendedKey(24)}));
}

TEST(KeyDecoder, UnknownOrBrokenInputIsSwallowedWhole) {
  struct Dropped {
    std::string bytes;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"\x1b[99~", {}},                // no such key
      {"\x1b[I\x1b[O", {}},            // focus reports
      {"\x1b[E", {}},                  // keypad 5
      {"\x1b[200~x\x1b[201~", {'x'}},  // bracketed paste keeps only the text
      {"\x1b[1;2;3;4;5;6;7;8;9A", {key::kUp}},
      {"\x1b[M !!a", {'a'}},  // an X10 mouse report and its three bytes
      {"\x1b[12", {}},        // cut short
      {"\x1b[", {}},
      {"\x1b[1\x1b[B", {key::kDown}},  // a sequence broken by the next one
      {"\x1b"
       "[" +
           std::string(40, '1') + "~",
       {}},
      {std::string("\0", 1), {}},  // Ctrl-Space is no key
      {"\xff\xfe", {}},            // bytes that are no UTF-8
      {"\xc3", {}},                // a cut character
      {"\xc3(", {'('}},            // a bad continuation keeps the next character
      {"\xe2\x82\xac", {}},        // euro sign: not in cp437
      {"\xe2\x98\xba", {}},        // smiley: a control code in cp437, not a key
      {"\xc0\xaf", {}},            // an overlong form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, AltForms) {
  EXPECT_EQ(AltFormOf(ExtendedKey(59)), key::kAltF1);
  EXPECT_EQ(AltFormOf(ExtendedKey(60)), key::kAltF2);
  EXPECT_EQ(AltFormOf(ExtendedKey(66)), key::kAltF8);
  EXPECT_EQ(AltFormOf('3'), key::kAlt3);
  EXPECT_EQ(AltFormOf('b'), key::kAltB);
  EXPECT_EQ(AltFormOf(key::kUp), std::nullopt);
  EXPECT_EQ(AltFormOf(kKeyEnter), std::nullopt);
  EXPECT_TRUE(IsPlainFunctionKey(ExtendedKey(66)));
  EXPECT_FALSE(IsPlainFunctionKey(key::kAltF8));
  EXPECT_FALSE(IsPlainFunctionKey(';'));  // 59 as a character is no function key
}

TEST(KeyDecoder, EscThenAMessageKeyIsEscThenThatKey) {
  // F1-F4 in every form, sent right after an Esc in one buffer: the Esc that stops a message,
  // then the message key again, never Alt-F1..Alt-F4.
  const std::pair<const char*, uint8_t> forms[] = {
      {"\x1bOP", 59},   {"\x1bOQ", 60},   {"\x1bOR", 61},   {"\x1bOS", 62},
      {"\x1b[11~", 59}, {"\x1b[12~", 60}, {"\x1b[13~", 61}, {"\x1b[14~", 62},
      {"\x1b[[A", 59},  {"\x1b[[B", 60},  {"\x1b[[C", 61},  {"\x1b[[D", 62},
  };
  for (const auto& [bytes, scanCode] : forms) {
    std::string afterEsc = std::string("\x1b") + bytes;
    EXPECT_EQ(DecodeAll(afterEsc), (std::vector<KeyCode>{kKeyEsc, ExtendedKey(scanCode)}))
        << testing::PrintToString(afterEsc);
    EXPECT_EQ(DecodeKey(afterEsc, true).kind, DecodedKey::Kind::Key);
  }
}

// The keys of bytes that came in the given reads, each read decoded as far as it goes while
// more may come, the escape delay passing after the last.
std::vector<KeyCode> DecodeReads(const std::vector<std::string>& reads) {
  KeyInput input;
  std::vector<KeyCode> keys;
  for (size_t i = 0; i < reads.size(); ++i) {
    AppendRead(input, reads[i]);
    const bool moreMayCome = i + 1 < reads.size();
    while (!input.bytes.empty()) {
      DecodedKey d = TakeDecodedKey(input, moreMayCome);
      if (d.kind == DecodedKey::Kind::NeedMore) break;
      if (d.kind == DecodedKey::Kind::Key) keys.push_back(d.key);
    }
  }
  EXPECT_TRUE(input.bytes.empty());
  EXPECT_TRUE(input.readLengths.empty());
  return keys;
}

TEST(KeyDecoder, AnEscPrefixJoinsOnlyAKeyOfItsOwnRead) {
  struct ReadCase {
    std::vector<std::string> reads;
    std::vector<KeyCode> keys;
  } cases[] = {
      // Meta as the terminal sends it: Esc and the key in one read
      {{"\x1bx"}, {key::kAltX}},
      {{"\x1b\x1b[19~"}, {key::kAltF8}},
      {{"\x1bO"}, {ExtendedKey(24)}},
      // Esc typed, then the key in a later read: two keys, however soon
      {{"\x1b", "x"}, {kKeyEsc, 'x'}},
      {{"\x1b", "\x1b[19~"}, {kKeyEsc, ExtendedKey(66)}},
      {{"\x1b\x1b", "[19~"}, {kKeyEsc, ExtendedKey(66)}},
      {{"\x1b", "O"}, {kKeyEsc, 'O'}},
      {{"\x1b", "\x1bOP"}, {kKeyEsc, ExtendedKey(59)}},
      {{"ab\x1b", "s"}, {'a', 'b', kKeyEsc, 's'}},
      // a control sequence split over reads is still one key
      {{"\x1b", "[A"}, {key::kUp}},
      {{"\x1b[1", "1~"}, {ExtendedKey(59)}},
      {{"\x1b[1;", "3P"}, {key::kAltF1}},
      // an earlier read's leftover Esc does not join the next read's key
      {{"x\x1b", "1"}, {'x', kKeyEsc, '1'}},
      {{"\x1bq\x1b", "q"}, {ExtendedKey(16), kKeyEsc, 'q'}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(DecodeReads(c.reads), c.keys) << testing::PrintToString(c.reads);
  }
}

// Random input never stalls the decoder, never yields key 0 and never reads past the end.
TEST(KeyDecoder, RandomBytesAlwaysDecodeWithProgress) {
  std::mt19937 random(12345);
  const std::string alphabet = "\x1b[O;~^$123456789ABCDPQRSHFMuxq\r\x7f\xc3\xa4\xe2\x80";
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    int n = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) {
      bytes += random() % 4 == 0 ? static_cast<char>(random() % 256)
                                 : alphabet[random() % alphabet.size()];
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DecodedKey more = DecodeKey(rest, true);
      EXPECT_LE(more.length, rest.size());
      DecodedKey d = DecodeKey(rest, false);
      ASSERT_NE(d.kind, DecodedKey::Kind::NeedMore) << testing::PrintToString(bytes);
      ASSERT_GE(d.length, 1u);
      ASSERT_LE(d.length, rest.size());
      if (d.kind == DecodedKey::Kind::Key) {
        EXPECT_NE(d.key, 0) << testing::PrintToString(bytes);
      }
      rest.remove_prefix(d.length);
    }
  }
}

}  // namespace
}  // namespace kal::platform
