/*
 * Opens ALSA and libsndfile at run time and looks up by name the functions the recording calls.
 * The first call does the work; its outcome, a full table or a reason, stays in statics, so later
 * callers get the same answer and a failed load is not retried.
 */
#include "platform/sound/sound_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kal::platform {
namespace {

constexpr const char* kAlsaLibrary = "libasound.so.2";
constexpr const char* kSndfileLibrary = "libsndfile.so.1";

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  // dlsym checks only the name; the signature comes from the table field's type.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool BindAll(void* alsa, void* sndfile, SoundLibrary& a) {
  // The chain stops at the first missing name and leaves later fields null, so the table is usable
  // only when this returns true.
  return Bind(alsa, "snd_lib_error_set_handler", a.snd_lib_error_set_handler) &&
         Bind(alsa, "snd_pcm_open", a.snd_pcm_open) &&
         Bind(alsa, "snd_pcm_set_params", a.snd_pcm_set_params) &&
         Bind(alsa, "snd_pcm_close", a.snd_pcm_close) &&
         Bind(alsa, "snd_pcm_drop", a.snd_pcm_drop) && Bind(alsa, "snd_pcm_wait", a.snd_pcm_wait) &&
         Bind(alsa, "snd_pcm_recover", a.snd_pcm_recover) &&
         Bind(alsa, "snd_pcm_start", a.snd_pcm_start) &&
         Bind(alsa, "snd_pcm_readi", a.snd_pcm_readi) && Bind(sndfile, "sf_open", a.sf_open) &&
         Bind(sndfile, "sf_close", a.sf_close) && Bind(sndfile, "sf_seek", a.sf_seek) &&
         Bind(sndfile, "sf_readf_short", a.sf_readf_short) &&
         Bind(sndfile, "sf_writef_short", a.sf_writef_short) &&
         Bind(sndfile, "sf_write_sync", a.sf_write_sync);
}

// ALSA reports errors on stderr, which would land on the curses screen.
extern "C" void QuietAlsaForRecording(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

const SoundLibrary* LoadSoundLibrary(std::string& problem) {
  static std::once_flag once;
  static SoundLibrary table;
  static std::string why;
  std::call_once(once, [] {
    void* alsa = dlopen(kAlsaLibrary, RTLD_NOW | RTLD_LOCAL);
    // Tried only once ALSA has opened, so a null here covers both failures, and `alsa` tells which
    // name to report.
    void* sndfile = alsa != nullptr ? dlopen(kSndfileLibrary, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (sndfile == nullptr) {
      why = std::string("CANNOT LOAD ") + (alsa == nullptr ? kAlsaLibrary : kSndfileLibrary);
    } else if (!BindAll(alsa, sndfile, table)) {
      why = "SOUND LIBRARIES TOO OLD";
    } else {
      table.snd_lib_error_set_handler(QuietAlsaForRecording);
    }
  });
  // Clears the caller's old text on success, as an empty `why` marks a loaded table.
  problem = why;
  return why.empty() ? &table : nullptr;
}

}  // namespace kal::platform
