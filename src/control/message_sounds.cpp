/*
 * Remembers for each message file whether it holds sound, keyed by the file's stamp, so that both
 * a key press and the idle look read a file's contents again only when its stamp has changed.
 */
#include "control/message_sounds.h"

#include <string>

namespace kal::control {
namespace {

// How often the waits look whether a message file changed.
constexpr int64_t kLookMicros = 2'000'000;

// The stamp is taken before the contents are read: a file replaced during the reading shows a
// different stamp at the next look and is read again.
MessageSound Learn(MessageSounds& sounds, platform::AudioPort& audio, int message) {
  const auto index = static_cast<std::size_t>(message - 1);
  const std::string file(core::kMessageFiles[index]);
  MessageSounds::Known& known = sounds.files[index];
  std::optional<platform::FileStamp> stamp = platform::StampOf(file);
  if (!known.looked || known.stamp != stamp) {
    known.looked = true;
    known.stamp = stamp;
    // With no stamp there is no file, and HasSound is not called.
    known.sound = stamp && audio.HasSound(file);
  }
  if (!known.stamp) return MessageSound::NoFile;
  return known.sound ? MessageSound::Sound : MessageSound::Silent;
}

}  // namespace

MessageSound SoundOf(MessageSounds& sounds, platform::AudioPort& audio, int message) {
  // Opens the gate in LookAtMessageFiles, which returns at once until the first call here.
  sounds.keyPressed = true;
  return Learn(sounds, audio, message);
}

void LookAtMessageFiles(MessageSounds& sounds, platform::AudioPort& audio, int64_t nowMicros) {
  if (!sounds.keyPressed || nowMicros < sounds.nextLookMicros) return;
  // Counted from now, not from the missed due time, so a long gap between waits leads to one look
  // and not several in a row.
  sounds.nextLookMicros = nowMicros + kLookMicros;
  for (int message = 1; message <= core::kMessageCount; ++message) Learn(sounds, audio, message);
}

}  // namespace kal::control
