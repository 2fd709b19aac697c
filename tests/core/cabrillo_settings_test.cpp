/*
 * Checks how the power, operators and e-mail values for a Cabrillo log are judged, written as a
 * three-line file and read back. The same rules serve typed and stored values: what IsPowerWord,
 * OperatorList or EmailAddress refuses, ParseCabrilloSettings turns into an empty value, so a
 * hand-edited file cannot bring in what the form would not take. ReadCabrilloSettings adds the
 * limits on the file itself, and its test works on real files in a temporary directory.
 */
#include "core/cabrillo_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace kal::core {
namespace {

TEST(CabrilloSettings, OnlyCabrillosWordsAreTaken) {
  for (const char* word : {"HIGH", "LOW", "QRP"}) EXPECT_TRUE(IsPowerWord(word)) << word;
  for (const char* word : {"", "high", "100", "QRO", "LOW "})
    EXPECT_FALSE(IsPowerWord(word)) << word;

  struct Case {
    const char* typed;
    std::optional<std::string> operators;
  };
  // An empty string and nullopt differ: nothing typed is a valid empty list, while nullopt means
  // refused. Blanks at the ends go and runs of them shrink to one, so "  S51A   @S59ABC " gives
  // "S51A @S59ABC".
  for (const Case& c :
       {Case{"S59ABC", "S59ABC"}, Case{"  S51A   @S59ABC ", "S51A @S59ABC"},
        Case{"YU1ABC/P", "YU1ABC/P"}, Case{"", ""}, Case{"   ", ""},
        Case{"JOVAN JOVANOVIC", std::nullopt}, Case{"S59ABC,S51A", std::nullopt},
        Case{"59", std::nullopt}, Case{"S5", std::nullopt}, Case{"/S59ABC", std::nullopt},
        Case{"@", std::nullopt}, Case{"s59abc", std::nullopt}}) {
    EXPECT_EQ(OperatorList(c.typed), c.operators) << c.typed;
  }
  struct Mail {
    const char* typed;
    std::optional<std::string> email;
  };
  // Blanks around an address are dropped, but one inside it refuses it. There must be a single @
  // with text before it, and a dot in the domain with text on both sides.
  for (const Mail& m : {Mail{"", ""}, Mail{" OP@EXAMPLE.SI ", "OP@EXAMPLE.SI"},
                        Mail{"a.b@c.d.e", "a.b@c.d.e"}, Mail{"OP", std::nullopt},
                        Mail{"@EXAMPLE.SI", std::nullopt}, Mail{"OP@EXAMPLE", std::nullopt},
                        Mail{"OP@.SI", std::nullopt}, Mail{"OP@EXAMPLE.", std::nullopt},
                        Mail{"OP@A@B.SI", std::nullopt}, Mail{"OP @B.SI", std::nullopt}}) {
    EXPECT_EQ(EmailAddress(m.typed), m.email) << m.typed;
  }
}

TEST(CabrilloSettings, TheFileHoldsThreeLinesAndRefusedValuesReadAsEmpty) {
  CabrilloSettings s{"QRP", "S51A @S59ABC", "OP@EXAMPLE.SI"};
  EXPECT_EQ(CabrilloSettingsText(s), "QRP\r\nS51A @S59ABC\r\nOP@EXAMPLE.SI\r\n");
  CabrilloSettings back = ParseCabrilloSettings(CabrilloSettingsText(s));
  EXPECT_EQ(back.power, s.power);
  EXPECT_EQ(back.operators, s.operators);
  EXPECT_EQ(back.email, s.email);
  EXPECT_EQ(CabrilloSettingsFileName("TEST"), "TEST.CBH");

  // Bare LF line ends, none after the last line, and a value on each line that its own rule
  // refuses.
  CabrilloSettings edited = ParseCabrilloSettings("100W\nJOVAN\nnot mail");
  EXPECT_EQ(edited.power, "");
  EXPECT_EQ(edited.operators, "");
  EXPECT_EQ(edited.email, "");
  CabrilloSettings shortFile = ParseCabrilloSettings("HIGH\r\n");
  EXPECT_EQ(shortFile.power, "HIGH");
  EXPECT_EQ(shortFile.operators, "");
}

// A value that would not fit its field in the form is not taken, as it could not be typed
// there (40 characters once wrote over the EMAIL label).
TEST(CabrilloSettings, AValueLongerThanItsFieldReadsAsEmpty) {
  // Six calls of 4 characters and 5 blanks make 29; the address below has 30.
  const std::string fits = "S51A S52B S53C S54D S55E S56F";   // the field's width
  const std::string mail = "operator.of.s51a@example.co.si";  // one more
  ASSERT_EQ(fits.size(), kMaxCabrilloValue);
  ASSERT_EQ(mail.size(), kMaxCabrilloValue + 1);
  CabrilloSettings s = ParseCabrilloSettings("LOW\r\n" + fits + "\r\n" + mail + "\r\n");
  EXPECT_EQ(s.operators, fits);
  EXPECT_EQ(s.email, "");
  // Now the other way round: the operators grow to 34 characters and the address loses its first,
  // which brings it to 29.
  s = ParseCabrilloSettings("LOW\r\n" + fits + " S57G\r\n" + mail.substr(1) + "\r\n");
  EXPECT_EQ(s.operators, "");
  EXPECT_EQ(s.email, mail.substr(1));
  // The line has 70,011 characters, more than a 16-bit length can hold.
  EXPECT_EQ(ParseCabrilloSettings("LOW\r\n" + std::string(70'010, 'A') + "1\r\n").operators, "");
}

class CabrilloSettingsFile : public test::InTempDir {};

// The file is read only as far as three lines can reach, and only when it is a plain file.
TEST_F(CabrilloSettingsFile, OnlyTheStartOfAPlainFileIsRead) {
  // A missing file gives empty values and no error.
  EXPECT_EQ(ReadCabrilloSettings("TEST.CBH").power, "");
  test::WriteFileBytes("TEST.CBH", "QRP\r\nS51A\r\nOP@EXAMPLE.SI\r\n");
  EXPECT_EQ(ReadCabrilloSettings("TEST.CBH").email, "OP@EXAMPLE.SI");
  // 1 GB on its length: read as fast as a small one.
  std::filesystem::resize_file("TEST.CBH", uint64_t{1} << 30);
  CabrilloSettings big = ReadCabrilloSettings("TEST.CBH");
  EXPECT_EQ(big.power, "QRP");
  EXPECT_EQ(big.operators, "S51A");
  EXPECT_EQ(big.email, "OP@EXAMPLE.SI");
  std::filesystem::rename("TEST.CBH", "REAL.CBH");
  // The link leads to a good file that holds QRP, so an empty power shows that the link was not
  // followed.
  std::filesystem::create_symlink("REAL.CBH", "TEST.CBH");
  EXPECT_EQ(ReadCabrilloSettings("TEST.CBH").power, "");
  std::filesystem::remove("TEST.CBH");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a reader
  // that did so would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo("TEST.CBH", 0644), 0);
  EXPECT_EQ(ReadCabrilloSettings("TEST.CBH").power, "");
}

}  // namespace
}  // namespace kal::core
