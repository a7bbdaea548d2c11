/*
 * Opens an ALSA capture PCM with its hardware parameters settled, and probes whether a PCM opens
 * at all. OpenAlsaPcm narrows one parameter space step by step: access, format and channels, then
 * a rate picked by ChooseDeviceRate, then period and buffer sizes, and installs the result at the
 * end. The PCM and the parameters each get an owner as soon as they exist, so an early return
 * releases them; the caller's pcm receives the handle only on success.
 */
#include "platform/wavein/alsa/AlsaPcm.h"

#include <atomic>

#include "platform/wavein/BoundedThread.h"
#include "platform/wavein/alsa/AlsaMessages.h"

namespace wavein {
namespace {

struct HwParamsFree {
  void operator()(snd_pcm_hw_params_t* params) const { snd_pcm_hw_params_free(params); }
};
using HwParams = std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree>;

void Report(const std::string& name, const char* what, int err) {
  ReportAlsaMessage("Capture device " + name + ": " + what + ": " + snd_strerror(err));
}

// The device's rate nearest to asked, on a copy so that the caller's space stays open.
uint32_t NearestRate(snd_pcm_t* pcm, const snd_pcm_hw_params_t* space, uint32_t asked) {
  snd_pcm_hw_params_t* probe = nullptr;
  // Zero means no rate, here and on the failure below; OpenAlsaPcm answers BadFormat to it when no
  // multiple of the asked rate is accepted either.
  if (snd_pcm_hw_params_malloc(&probe) < 0) return 0;
  HwParams owner(probe);
  snd_pcm_hw_params_copy(probe, space);
  unsigned rate = asked;
  if (snd_pcm_hw_params_set_rate_near(pcm, probe, &rate, nullptr) < 0) return 0;
  return rate;
}

}  // namespace

uint32_t ChooseDeviceRate(uint32_t asked, const std::function<bool(uint32_t)>& accepts,
                          uint32_t nearest) {
  // For 1000 asked of a device that starts at 8000, this tries 1000, 2000 and so on, and returns
  // 8000. Zero is kept out because adding it would never end the loop; a rate above MaxRate goes
  // straight to nearest.
  for (uint32_t rate = asked; asked > 0 && rate <= AlsaPcm::MaxRate; rate += asked) {
    if (accepts(rate)) return rate;
  }
  return nearest;
}

WaveInResult OpenAlsaPcm(const std::string& name, unsigned channels, uint32_t rate, AlsaPcm& pcm) {
  RouteAlsaMessages();
  snd_pcm_t* raw = nullptr;
  int err = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) {
    Report(name, "cannot open", err);
    pcm.openError = err;
    return WaveInResult::BadDevice;
  }
  AlsaPcmHandle handle(raw);

  snd_pcm_hw_params_t* params = nullptr;
  if ((err = snd_pcm_hw_params_malloc(&params)) < 0) {
    Report(name, "no memory for its set-up", err);
    return WaveInResult::Failed;
  }
  HwParams paramsOwner(params);
  snd_pcm_t* p = handle.get();
  // Resampling goes off before any rate is tested, since the tests could otherwise accept rates
  // that ALSA reaches only by converting.
  if ((err = snd_pcm_hw_params_any(p, params)) < 0 ||
      (err = snd_pcm_hw_params_set_rate_resample(p, params, 0)) < 0 ||
      (err = snd_pcm_hw_params_set_access(p, params, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = snd_pcm_hw_params_set_format(p, params, SND_PCM_FORMAT_S16_LE)) < 0 ||
      (err = snd_pcm_hw_params_set_channels(p, params, channels)) < 0) {
    Report(name, "cannot capture interleaved 16-bit samples on this many channels", err);
    return WaveInResult::BadFormat;
  }
  const auto accepts = [&](uint32_t candidate) {
    return snd_pcm_hw_params_test_rate(p, params, candidate, 0) == 0;
  };
  const uint32_t deviceRate = ChooseDeviceRate(rate, accepts, NearestRate(p, params, rate));
  if (deviceRate == 0 || (err = snd_pcm_hw_params_set_rate(p, params, deviceRate, 0)) < 0) {
    Report(name, "no usable sample rate", deviceRate == 0 ? -EINVAL : err);
    return WaveInResult::BadFormat;
  }
  // The period is only what the device reads at a time; any size works, 4096 frames suits.
  snd_pcm_uframes_t period = AlsaPcm::WantedPeriodFrames;
  // Both sizes are wishes, so their results are not checked; the period in force is read back once
  // the set-up is installed.
  snd_pcm_hw_params_set_period_size_near(p, params, &period, nullptr);
  // Room for a few periods, for the times the capture thread is late.
  snd_pcm_uframes_t buffer = 4 * period;
  snd_pcm_hw_params_set_buffer_size_near(p, params, &buffer);
  if ((err = snd_pcm_hw_params(p, params)) < 0 ||
      (err = snd_pcm_hw_params_get_period_size(params, &period, nullptr)) < 0) {
    Report(name, "set-up refused", err);
    return WaveInResult::Failed;
  }
  pcm.handle = std::move(handle);
  pcm.rate = deviceRate;
  pcm.periodFrames = period;
  return WaveInResult::Ok;
}

std::optional<std::string> AlsaOpenFailure(const std::string& pcmName, snd_pcm_stream_t stream,
                                           std::chrono::milliseconds wait) {
  // Shared with the thread, which may outlive this call when the open hangs and would then write
  // to a dead local variable.
  auto result = std::make_shared<std::atomic<int>>(0);
  BoundedThread probe([pcmName, stream, result] {
    snd_pcm_t* pcm = nullptr;
    const int err = snd_pcm_open(&pcm, pcmName.c_str(), stream, SND_PCM_NONBLOCK);
    if (err == 0) snd_pcm_close(pcm);
    *result = err;
  });
  if (!probe.Finish(wait)) {
    return "no answer within " + std::to_string(wait.count()) + " ms";
  }
  if (*result < 0) return std::string(snd_strerror(*result));
  return std::nullopt;
}

}  // namespace wavein
