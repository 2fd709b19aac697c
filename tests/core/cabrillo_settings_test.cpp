#include "core/cabrillo_settings.h"

#include <gtest/gtest.h>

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

  CabrilloSettings edited = ParseCabrilloSettings("100W\nJOVAN\nnot mail");
  EXPECT_EQ(edited.power, "");
  EXPECT_EQ(edited.operators, "");
  EXPECT_EQ(edited.email, "");
  CabrilloSettings shortFile = ParseCabrilloSettings("HIGH\r\n");
  EXPECT_EQ(shortFile.power, "HIGH");
  EXPECT_EQ(shortFile.operators, "");
}

}  // namespace
}  // namespace kal::core
