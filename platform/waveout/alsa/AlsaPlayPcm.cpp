/*
 * Opens a PCM by name and negotiates its hardware parameters: first the format, which must be met
 * exactly, then the period and buffer sizes, where the nearest will do. Each failure is reported
 * with ALSA's reason before the matching result is returned. The caller's pcm is filled in only at
 * the end, so a failure leaves it as it was.
 */
#include "platform/waveout/alsa/AlsaPlayPcm.h"

#include <memory>

#include "platform/wavein/alsa/AlsaMessages.h"

namespace waveout {
namespace {

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};

void Report(const std::string& name, const char* what, int err) {
  wavein::ReportAlsaMessage("Playback device " + name + ": " + what + ": " + snd_strerror(err));
}

}  // namespace

WaveOutResult OpenAlsaPlayPcm(const std::string& name, const PlayFormat& format,
                              AlsaPlayPcm& pcm) {
  wavein::RouteAlsaMessages();
  snd_pcm_t* raw = nullptr;
  // Non-blocking mode makes a busy device fail at once instead of holding the caller until it is
  // free.
  int err = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    Report(name, "cannot open", err);
    return WaveOutResult::BadDevice;
  }
  wavein::AlsaPcmHandle handle(raw);

  snd_pcm_hw_params_t* params = nullptr;
  if ((err = snd_pcm_hw_params_malloc(&params)) < 0) {
    Report(name, "no memory for its set-up", err);
    return WaveOutResult::Failed;
  }
  const std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> paramsOwner(params);
  snd_pcm_t* p = handle.get();
  // Each call narrows what the earlier ones left possible, starting from all that the PCM
  // supports. The chain stops at the first refusal, with err holding its code for the report. The
  // final 0 of the rate call asks for exactly that rate, not a near one.
  if ((err = snd_pcm_hw_params_any(p, params)) < 0 ||
      (err = snd_pcm_hw_params_set_access(p, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = snd_pcm_hw_params_set_format(p, params, SND_PCM_FORMAT_S16_LE)) < 0 ||
      (err = snd_pcm_hw_params_set_channels(p, params, format.Channels)) < 0 ||
      (err = snd_pcm_hw_params_set_rate(p, params, format.Rate, 0)) < 0) {
    Report(name, "cannot play interleaved 16-bit samples on this many channels at this rate",
           err);
    return WaveOutResult::BadFormat;
  }
  snd_pcm_uframes_t period = AlsaPlayPcm::WantedPeriodFrames;
  snd_pcm_hw_params_set_period_size_near(p, params, &period, nullptr);
  // Built on the period that ALSA settled on, not the one wanted: 1024 gives a buffer of 4096
  // frames, while a nearest period of 1000 would give 4000.
  snd_pcm_uframes_t buffer = AlsaPlayPcm::Periods * period;
  snd_pcm_hw_params_set_buffer_size_near(p, params, &buffer);
  // Installs the configuration, then reads both sizes back, as the ones in force may differ from
  // those requested.
  if ((err = snd_pcm_hw_params(p, params)) < 0 ||
      (err = snd_pcm_hw_params_get_period_size(params, &period, nullptr)) < 0 ||
      (err = snd_pcm_hw_params_get_buffer_size(params, &buffer)) < 0) {
    Report(name, "set-up refused", err);
    return WaveOutResult::Failed;
  }
  pcm.handle = std::move(handle);
  pcm.periodFrames = period;
  pcm.bufferFrames = buffer;
  return WaveOutResult::Ok;
}

}  // namespace waveout
