// The man page, the --help text and the help page list exactly the commands the command
// table knows: a command added to the table needs a line in each of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/commands.h"
#include "control/hot_keys.h"
#include "core/district_table.h"
#include "screens/help_page.h"

namespace kal::control {
namespace {

using Words = std::set<std::string>;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string FirstWord(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find(' ', start) - start);
}

// Whether a word is written as a command is: capitals, digits and "..", nothing else.
bool LooksLikeCommand(const std::string& word) {
  return !word.empty() &&
         word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.") == std::string::npos;
}

// "REC1..REC4" stands for REC1, REC2, REC3 and REC4; any other word for itself.
void AddWord(Words& words, const std::string& word) {
  size_t dots = word.find("..");
  size_t digit = word.find_first_of("0123456789");
  if (dots == std::string::npos || digit == std::string::npos || digit > dots) {
    words.insert(word);
    return;
  }
  std::string prefix = word.substr(0, digit);
  int first = std::stoi(word.substr(digit, dots - digit));
  std::string last = word.substr(dots + 2);
  if (last.compare(0, prefix.size(), prefix) == 0) last = last.substr(prefix.size());
  for (int n = first; n <= std::stoi(last); ++n) words.insert(prefix + std::to_string(n));
}

Words TableWords() {
  Words words;
  for (std::string_view word : CommandWords()) words.insert(std::string(word));
  return words;
}

// The tags of the COMMANDS section: each ".B WORD" right after a ".TP".
Words ManPageWords(const std::string& page) {
  Words words;
  bool inSection = false, afterTp = false;
  for (const std::string& line : SplitLines(page)) {
    if (line.rfind(".SH", 0) == 0) inSection = line == ".SH COMMANDS";
    if (inSection && afterTp && line.rfind(".B ", 0) == 0) AddWord(words, line.substr(3));
    afterTp = line.rfind(".TP", 0) == 0;
  }
  return words;
}

// The command lines of the "Commands" and "Voice keyer" paragraphs: indented by two (a wider
// indent continues the line above), up to the blank line after each.
Words UsageWords(const std::string& usage) {
  Words words;
  bool inSection = false;
  for (const std::string& line : SplitLines(usage)) {
    if (line.rfind("Commands", 0) == 0 || line.rfind("Voice keyer", 0) == 0) {
      inSection = true;
    } else if (line.empty()) {
      inSection = false;
    } else if (inSection && line.rfind("  ", 0) == 0 && line[2] != ' ' &&
               LooksLikeCommand(FirstWord(line))) {
      AddWord(words, FirstWord(line));
    }
  }
  return words;
}

// The "WORD ... -  what it does" lines under the help page's headings of commands (the
// first block, the newer commands, the voice keyer), each block up to the blank line after
// it; lines for keys there ("F1,F2", "Esc") are no commands.
Words HelpPageWords(const std::vector<std::string>& text) {
  Words words;
  bool inBlock = false;
  for (const std::string& line : text) {
    if (line.find("C O M M A N D S") != std::string::npos ||
        line.find("V O I C E   K E Y E R") != std::string::npos) {
      inBlock = true;
    } else if (line.empty()) {
      inBlock = false;
    } else if (inBlock && line.find(" -  ") != std::string::npos &&
               LooksLikeCommand(FirstWord(line))) {
      AddWord(words, FirstWord(line));
    }
  }
  return words;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string HelpOutput() {
  std::string output;
  std::FILE* pipe = ::popen(KALDERON_BINARY " --help", "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

TEST(CommandDocs, ReadersFindTheListedWords) {
  EXPECT_EQ(ManPageWords(".SH COMMANDS\n.TP 12\n.B MEM\nhow\n.TP\n.B REC1..REC3\nx\n"
                         ".B LATER\n.SH KEYS\n.TP\n.B Enter\n"),
            (Words{"MEM", "REC1", "REC2", "REC3"}));
  EXPECT_EQ(
      UsageWords("Usage: x\n\nCommands, typed:\n  MEM   how\n        more\n  QUIT  end\n\nKeys:\n"
                 "  Tab  x\n"),
      (Words{"MEM", "QUIT"}));
  EXPECT_EQ(
      HelpPageWords({"  C O M M A N D S", " ===", "MEM      -  memory", "HELP (Alt-H)  -  help",
                     "PRINTLOG procedure creates", "", "Tab   -  back", "",
                     "  M O R E   C O M M A N D S", "RATE (Alt-R)  -  rate"}),
      (Words{"MEM", "HELP", "RATE"}));
}

TEST(CommandDocs, ManPageListsEveryCommand) {
  std::string page = ReadWhole(KALDERON_SOURCE_DIR "/kalderon.1");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(ManPageWords(page), TableWords());
}

TEST(CommandDocs, HelpOptionListsEveryCommand) {
  std::string usage = HelpOutput();
  ASSERT_NE(usage.find("Usage: kalderon"), std::string::npos) << usage;
  EXPECT_EQ(UsageWords(usage), TableWords());
}

TEST(CommandDocs, HelpPageListsEveryCommand) {
  EXPECT_EQ(HelpPageWords(screens::HelpText()), TableWords());
}

// The key names in a text: words split at blanks, slashes, brackets, quotes and commas (a comma
// right after "-" is the key Alt-,); "Ctr-" and "SPACE" are how the help page writes "Ctrl-" and
// "Space"; the ranges
// "Alt-1 .. Alt-3", "Alt-1..Alt-3" and "Alt-1..3" stand for every key between.
Words KeyNames(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (size_t i = 0; i <= text.size(); ++i) {
    char ch = i < text.size() ? text[i] : ' ';
    bool comma = ch == ',' && (token.empty() || token.back() != '-');
    if (ch == ' ' || ch == '\n' || ch == '/' || ch == '(' || ch == ')' || ch == '"' || comma) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += ch;
    }
  }
  Words names;
  auto add = [&](std::string name) {
    if (name.rfind("Ctr-", 0) == 0) name = std::string("Ctrl-").append(name, 4);
    if (name == "SPACE") name = "Space";
    names.insert(name);
  };
  // "Alt-1" .. "Alt-3" into Alt-1, Alt-2, Alt-3 (same prefix, one digit each).
  auto addRange = [&](const std::string& from, const std::string& to) {
    std::string prefix = from.substr(0, from.size() - 1);
    for (char d = from.back(); d <= to.back(); ++d) add(std::string(prefix).append(1, d));
  };
  for (size_t k = 0; k < tokens.size(); ++k) {
    const std::string& t = tokens[k];
    size_t dots = t.find("..");
    if (t == ".." && k > 0 && k + 1 < tokens.size()) {
      addRange(tokens[k - 1], tokens[k + 1]);
    } else if (dots != std::string::npos && dots > 0 && dots + 2 < t.size()) {
      std::string from = t.substr(0, dots), to = t.substr(dots + 2);
      addRange(from, from.substr(0, from.size() - 1).append(1, to.back()));
    } else {
      add(t);
    }
  }
  return names;
}

// The man page's KEYS section up to its first subsection: each tag line's keys with the text
// under it, joined into one line.
std::vector<std::pair<Words, std::string>> ManPageKeys(const std::string& page) {
  std::vector<std::pair<Words, std::string>> keys;
  bool inSection = false, afterTp = false;
  for (const std::string& line : SplitLines(page)) {
    if (line.rfind(".S", 0) == 0) inSection = line == ".SH KEYS";
    if (!inSection) continue;
    if (afterTp && (line.rfind(".B ", 0) == 0 || line.rfind(".BR ", 0) == 0)) {
      keys.push_back({KeyNames(line.substr(line.find(' ') + 1)), ""});
    } else if (!keys.empty() && line.rfind(".", 0) != 0) {
      std::string& text = keys.back().second;
      text += (text.empty() ? "" : " ") + line;
    }
    afterTp = line.rfind(".TP", 0) == 0;
  }
  return keys;
}

TEST(KeyDocs, KeyNamesReadListsAndRanges) {
  EXPECT_EQ(KeyNames("PgUp,PgDn  Alt-, / Alt-.  Alt-1..3 Ctr-Home (Alt-H) \"F1\" SPACE"),
            (Words{"PgUp", "PgDn", "Alt-,", "Alt-.", "Alt-1", "Alt-2", "Alt-3", "Ctrl-Home",
                   "Alt-H", "F1", "Space"}));
  EXPECT_EQ(KeyNames("Alt-1 .. Alt-3, Alt-F1..Alt-F2"),
            (Words{"Alt-1", "Alt-2", "Alt-3", "Alt-F1", "Alt-F2"}));
  auto keys = ManPageKeys(
      ".SH KEYS\n.TP 22\n.B Alt-B, Alt-E\njump\nthere\n.TP\n.BR F1 \", \" F2\n"
      "play\n.SS On a terminal\n.TP\n.B Esc\nnot here\n");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].first, (Words{"Alt-B", "Alt-E"}));
  EXPECT_EQ(keys[0].second, "jump there");
  EXPECT_EQ(keys[1].first, (Words{"F1", "F2"}));
}

// Each key of the table is in the man page with the table's text, named in --help, and on the
// help page where the table says so; each key the man page describes is in the table.
TEST(KeyDocs, EveryDocumentListsTheTablesKeys) {
  std::string page = ReadWhole(KALDERON_SOURCE_DIR "/kalderon.1");
  ASSERT_FALSE(page.empty());
  auto manKeys = ManPageKeys(page);
  Words usage = KeyNames(HelpOutput());
  std::string helpText;
  for (const std::string& line : screens::HelpText()) helpText += line + "\n";
  Words helpPage = KeyNames(helpText);
  Words tableNames;
  for (const KeyEntry& entry : KeyTable()) {
    if (entry.name.empty()) continue;
    std::string name(entry.name);
    SCOPED_TRACE(name);
    tableNames.insert(name);
    bool described = false;
    for (const auto& [names, text] : manKeys) described |= names.count(name) && text == entry.help;
    EXPECT_TRUE(described) << "the man page has no tag for the key with: " << entry.help;
    EXPECT_TRUE(usage.count(name)) << "not in --help";
    EXPECT_EQ(helpPage.count(name) == 1, entry.onHelpPage) << "help page";
  }
  for (const auto& [names, text] : manKeys) {
    bool known = false;
    for (const std::string& name : names) known |= tableNames.count(name) == 1;
    EXPECT_TRUE(known) << "no key of the table in the man page's tag for: " << text;
  }
}

// Every option of --help but --help and --version is a key of the settings file, and the
// man page's SETTINGS FILE section has a tag for each and for nothing else.
TEST(CommandDocs, ManPageSettingsFileNamesEveryOption) {
  const std::string page = ReadWhole(KALDERON_SOURCE_DIR "/kalderon.1");
  Words keys;
  bool inSection = false, afterTp = false;
  for (const std::string& line : SplitLines(page)) {
    if (line.rfind(".S", 0) == 0) inSection = line == ".SH SETTINGS FILE";
    if (inSection && afterTp && line.rfind(".B ", 0) == 0) {
      std::string key;
      for (char ch : line.substr(3))
        if (ch != '\\') key += ch;
      keys.insert(key);
    }
    afterTp = line.rfind(".TP", 0) == 0;
  }
  Words options;
  for (const std::string& line : SplitLines(HelpOutput())) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string name = line.substr(4, line.find(' ', 4) - 4);
    if (name != "help" && name != "version") options.insert(name);
  }
  EXPECT_GE(options.size(), 15u);
  EXPECT_EQ(keys, options);
}

// The man page lists the built-in district codes, which a new log's header form asks for.
TEST(CommandDocs, ManPageListsTheBuiltInDistricts) {
  std::string page = ReadWhole(KALDERON_SOURCE_DIR "/kalderon.1");
  const std::string intro = "The built-in codes:\n";
  size_t start = page.find(intro);
  ASSERT_NE(start, std::string::npos);
  start += intro.size();
  std::string listed = page.substr(start, page.find('.', start) - start);
  for (char& ch : listed)
    if (ch == '\n') ch = ' ';
  const core::DistrictTable table = core::BuiltInDistrictTable();
  std::string codes;
  for (int k = 0; k < table.districtCount; ++k) {
    if (k > 0) codes += ' ';
    codes += table.districtCode[static_cast<size_t>(k)].view();
  }
  EXPECT_EQ(listed, codes);
}

}  // namespace
}  // namespace kal::control
