/*
 * Plays queued buffers into a returned vector, in step with the test's calls. Write fills the
 * queue, and Play and Reset empty it, then notify once for each buffer handed back. A failure
 * makes Write and Start fail and Play give silence, while Stop and Reset go on working.
 */
#include "tests/support/ScriptedOutput.h"

ScriptedOutputDevice::~ScriptedOutputDevice() {
  // The slot may already hold a device opened later, which must stay reachable.
  if (*slot_ == this) *slot_ = nullptr;
}

waveout::WaveOutResult ScriptedOutputDevice::Write(waveout::PlayBuffer& buffer) {
  if (failure_) return waveout::WaveOutResult::Failed;
  return queue_.Add(buffer);
}

waveout::WaveOutResult ScriptedOutputDevice::Start() {
  if (failure_) return waveout::WaveOutResult::Failed;
  started_ = true;
  return waveout::WaveOutResult::Ok;
}

waveout::WaveOutResult ScriptedOutputDevice::Stop() {
  started_ = false;
  return waveout::WaveOutResult::Ok;
}

waveout::WaveOutResult ScriptedOutputDevice::Reset() {
  started_ = false;
  const std::size_t handedBack = queue_.HandBackAll();
  for (std::size_t i = 0; i < handedBack; ++i) notify_();
  return waveout::WaveOutResult::Ok;
}

std::vector<int16_t> ScriptedOutputDevice::Play(std::size_t frames) {
  // Two samples a frame, so 100 frames give 200 zeros, returned as they are when stopped or
  // failed.
  std::vector<int16_t> played(2 * frames, 0);
  if (!started_ || failure_) return played;
  const std::size_t handedBack = queue_.Take(played, true);
  for (std::size_t i = 0; i < handedBack; ++i) notify_();
  return played;
}

void ScriptedOutputDevice::Fail(std::string reason) {
  failure_ = std::move(reason);
  notify_();
}

std::optional<std::string> ScriptedOutputBackend::DeviceName(unsigned index) {
  return index == 0 ? std::optional<std::string>("Scripted output") : std::nullopt;
}

waveout::WaveOutResult ScriptedOutputBackend::Open(
    unsigned index, const waveout::PlayFormat& format, waveout::BufferDoneNotify notify,
    std::unique_ptr<waveout::WaveOutDevice>& device) {
  if (index != 0) return waveout::WaveOutResult::BadDevice;
  if (format.Channels != 2 || format.Rate == 0) return waveout::WaveOutResult::BadFormat;
  // The device's destructor reads this slot, so the backend must outlive it.
  auto scripted = std::make_unique<ScriptedOutputDevice>(std::move(notify), &opened_);
  opened_ = scripted.get();
  device = std::move(scripted);
  return waveout::WaveOutResult::Ok;
}
