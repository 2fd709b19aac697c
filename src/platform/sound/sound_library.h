#pragma once
// ALSA and libsndfile for the contest recording, loaded on first use so that a run that never
// records or replays a contact never loads them. The table is filled once and only read after.
#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <string>

namespace kal::platform {

struct SoundLibrary {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
  decltype(&::snd_pcm_open) snd_pcm_open;
  decltype(&::snd_pcm_set_params) snd_pcm_set_params;
  decltype(&::snd_pcm_close) snd_pcm_close;
  decltype(&::snd_pcm_drop) snd_pcm_drop;
  decltype(&::snd_pcm_wait) snd_pcm_wait;
  decltype(&::snd_pcm_recover) snd_pcm_recover;
  decltype(&::snd_pcm_start) snd_pcm_start;
  decltype(&::snd_pcm_readi) snd_pcm_readi;
  decltype(&::sf_open) sf_open;
  decltype(&::sf_close) sf_close;
  decltype(&::sf_seek) sf_seek;
  decltype(&::sf_readf_short) sf_readf_short;
  decltype(&::sf_writef_short) sf_writef_short;
  decltype(&::sf_write_sync) sf_write_sync;
};

// The loaded table, or null with why not in `problem`.
const SoundLibrary* LoadSoundLibrary(std::string& problem);

}  // namespace kal::platform
