#pragma once
// The Cabrillo header values the operator gives in the CABRILLO form, and their own small
// file NAME.CBH (three lines: power, operators, e-mail), kept for the next export of the log.
#include <optional>
#include <string>
#include <string_view>

namespace kal::core {

struct CabrilloSettings {
  std::string power;      // "HIGH", "LOW" or "QRP"; empty before the form has run
  std::string operators;  // call signs separated by one blank; may be empty
  std::string email;      // may be empty
};

inline constexpr const char* kPowerWords[] = {"HIGH", "LOW", "QRP"};

// Whether the value is one of Cabrillo's words for CATEGORY-POWER.
bool IsPowerWord(std::string_view value);
// The operators as Cabrillo writes them (blanks squeezed to one; empty allowed, for a station
// worked by its own call alone), or nothing when a word is no call sign: letters, digits and
// "/", with a letter and a digit, and an "@" before the host's.
std::optional<std::string> OperatorList(std::string_view typed);
// The e-mail address without blanks around it (empty allowed), or nothing when it is no
// address: one "@" with text before it and a dot inside the text after it, no blanks.
std::optional<std::string> EmailAddress(std::string_view typed);

// CATEGORY-OPERATOR as the operators say it: "MULTI-OP" for more than one operator (the host
// station after "@" is none), else "SINGLE-OP".
std::string_view OperatorCategory(std::string_view operators);

std::string CabrilloSettingsFileName(std::string_view logName);
std::string CabrilloSettingsText(const CabrilloSettings& settings);
// Values that are no longer valid (an edited file) are left empty.
CabrilloSettings ParseCabrilloSettings(std::string_view bytes);

}  // namespace kal::core
