#pragma once
// Whether each message file holds sound, known before its key is pressed: the waits look at
// the files before they sleep and read again only one that changed, so that a message key
// costs the same whatever its file holds.
#include <array>
#include <cstdint>
#include <optional>

#include "core/voice_keyer.h"
#include "platform/files/file_ops.h"
#include "platform/sound/audio.h"

namespace kal::control {

enum class MessageSound : uint8_t { NoFile, Silent, Sound };

struct MessageSounds {
  struct Known {
    bool looked = false;
    std::optional<platform::FileStamp> stamp;  // none: no file was there
    bool sound = false;
  };
  std::array<Known, core::kMessageCount> files{};
  int64_t nextLookMicros = 0;  // monotonic time the files are looked at next
  // A message key was pressed: the sound libraries, loaded only for the first message, are
  // there, and the files are worth looking at.
  bool keyPressed = false;
};

// What the file of message 1..kMessageCount holds now: what was learnt while the file stays
// the same, else the file read again.
MessageSound SoundOf(MessageSounds& sounds, platform::AudioPort& audio, int message);
// Every message file looked at when due (every few seconds) once a message key was pressed:
// one that changed is read again.
void LookAtMessageFiles(MessageSounds& sounds, platform::AudioPort& audio, int64_t nowMicros);

}  // namespace kal::control
