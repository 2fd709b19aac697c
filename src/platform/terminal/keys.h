/*
 * Gives the decoder and its callers one set of values for keys. Ordinary keys are complete codes
 * with a zero high byte; extended keys start as one-byte scan codes, which ExtendedKey shifts into
 * the high byte. The decoder also does arithmetic on some scan codes, so those values must keep
 * their spacing.
 */
#pragma once
// PC key codes the program uses: ordinary characters and the scan codes of extended keys.
#include "platform/terminal/terminal.h"

namespace kal::platform {

// The decoder passes control bytes through by value, but folds LF into Enter and DEL into
// Backspace, so Ctrl-J arrives as 13.
inline constexpr KeyCode kKeyCtrlC = 3;
inline constexpr KeyCode kKeyCtrlD = 4;
inline constexpr KeyCode kKeyBackspace = 8;
inline constexpr KeyCode kKeyTab = 9;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeySpace = 32;

// Scan codes (the byte after the 0 of an extended key).
namespace scan {
// Alt letters are numbered along the keyboard rows, not alphabetically; kAltLetterScan in the
// decoder repeats these numbers in a-to-z order and must agree.
inline constexpr uint8_t kAltQ = 16, kAltW = 17, kAltE = 18, kAltR = 19, kAltT = 20, kAltY = 21,
                         kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25;
inline constexpr uint8_t kAltA = 30, kAltS = 31, kAltD = 32, kAltF = 33, kAltG = 34, kAltH = 35,
                         kAltJ = 36, kAltK = 37, kAltL = 38;
inline constexpr uint8_t kAltZ = 44, kAltX = 45, kAltC = 46, kAltV = 47, kAltB = 48, kAltN = 49,
                         kAltM = 50, kAltComma = 51, kAltPeriod = 52;
// F1 to F10 must stay consecutive: the decoder computes F5 as 59 + 4 = 63, though it has no name
// here.
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF8 = 66, kF10 = 68;
inline constexpr uint8_t kShiftF1 = 84;  // ... Shift-F10 at +9
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr uint8_t kAltF1 = 104, kAltF2 = 105, kAltF8 = 111;
inline constexpr uint8_t kCtrlEnd = 117, kCtrlHome = 119;
// The digit row runs on from here: Alt-9 is 120 + 8 = 128 and Alt-0 comes last, at 129.
inline constexpr uint8_t kAlt1 = 120, kAlt2 = 121, kAlt3 = 122, kAlt4 = 123;
// The pseudo key the periodic tick hands to the call field when the radio changed band.
inline constexpr uint8_t kRadioBand = 0xF0;
}  // namespace scan

namespace key {
// Compare a KeyCode with these, not with the bare scan codes: key::kUp is 0x4800, while scan::kUp
// is 72, the character H.
inline constexpr KeyCode kUp = ExtendedKey(scan::kUp), kDown = ExtendedKey(scan::kDown),
                         kLeft = ExtendedKey(scan::kLeft), kRight = ExtendedKey(scan::kRight),
                         kHome = ExtendedKey(scan::kHome), kEnd = ExtendedKey(scan::kEnd),
                         kPgUp = ExtendedKey(scan::kPgUp), kPgDn = ExtendedKey(scan::kPgDn),
                         kIns = ExtendedKey(scan::kIns), kDel = ExtendedKey(scan::kDel),
                         kCtrlHome = ExtendedKey(scan::kCtrlHome),
                         kCtrlEnd = ExtendedKey(scan::kCtrlEnd), kAltF1 = ExtendedKey(scan::kAltF1),
                         kAltF2 = ExtendedKey(scan::kAltF2), kAltF8 = ExtendedKey(scan::kAltF8),
                         kAlt1 = ExtendedKey(scan::kAlt1), kAlt2 = ExtendedKey(scan::kAlt2),
                         kAlt3 = ExtendedKey(scan::kAlt3), kAlt4 = ExtendedKey(scan::kAlt4),
                         kAltB = ExtendedKey(scan::kAltB), kAltD = ExtendedKey(scan::kAltD),
                         kAltE = ExtendedKey(scan::kAltE), kAltF = ExtendedKey(scan::kAltF),
                         kAltH = ExtendedKey(scan::kAltH), kAltI = ExtendedKey(scan::kAltI),
                         kAltM = ExtendedKey(scan::kAltM), kAltP = ExtendedKey(scan::kAltP),
                         kAltS = ExtendedKey(scan::kAltS), kAltT = ExtendedKey(scan::kAltT),
                         kAltX = ExtendedKey(scan::kAltX);
}  // namespace key

}  // namespace kal::platform
