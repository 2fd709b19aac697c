#pragma once
// The Cabrillo header values the operator gives in the CABRILLO form, and their own small
// file NAME.CBH (three lines: power, operators, e-mail), kept for the next export of the log.
#include <cstddef>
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
// The width of the form's OPERATORS and EMAIL fields: nothing longer can be typed there, and
// nothing longer is taken from the file.
inline constexpr std::size_t kMaxCabrilloValue = 29;
// How much of NAME.CBH is read: three lines of the longest values with room to spare.
inline constexpr std::size_t kMaxCabrilloSettingsBytes = 4096;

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
// CATEGORY-TRANSMITTER of a station of several computers, one transmitter each: "TWO" for
// two, "UNLIMITED" for more.
std::string_view TransmitterCategory(std::size_t transmitters);

std::string CabrilloSettingsFileName(std::string_view logName);
std::string CabrilloSettingsText(const CabrilloSettings& settings);
// Values that are no longer valid (an edited file) or longer than their field are left empty.
CabrilloSettings ParseCabrilloSettings(std::string_view bytes);
// The settings kept in the file: at most kMaxCabrilloSettingsBytes of it are read, and a
// missing file or one that is no plain regular file gives empty settings (never fails).
CabrilloSettings ReadCabrilloSettings(const std::string& fileName);

}  // namespace kal::core
