#pragma once
// Why a radio's port cannot be used, found before hamlib tries it: a serial device that is
// not there or that this user may not open, a rigctld host name that does not resolve.
#include <string>

#include "platform/radio/radio.h"

namespace kal::platform {

// The serial or USB device: RadioFault::None when it is there and may be read and written.
// `group` gets the group that owns a device this user may not open ("" when none).
RadioFault SerialPortFault(const std::string& path, std::string* group = nullptr);
// What is wrong with the device for the command line, "" when nothing is: also a path that is
// no serial device (a regular file, a directory, /dev/null).
std::string SerialPortProblem(const std::string& path);
// What is wrong with the HOST of HOST:PORT, "" when it resolves, or when the name service
// gives no answer within timeoutMs (the radio's status then says what it finds later).
std::string RigctldHostProblem(const std::string& address, int timeoutMs);

}  // namespace kal::platform
