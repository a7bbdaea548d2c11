#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/CaptureFormat.h"
#include "platform/wavein/WaveIn.h"

namespace audio {

// The front door to the sound input: the format, the open device and its ring of two buffers.
// Every call runs on the UI thread; the device only fills queued buffers and notifies. Platform
// failures that the cycle cannot survive raise FatalFailure; a device that does not open (gone,
// or its sound server not running) is not one of them: the engine stays closed and says why.
class CaptureEngine {
 public:
  explicit CaptureEngine(wavein::WaveInBackend& devices);
  ~CaptureEngine();
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  wavein::WaveInBackend& Devices() { return devices_; }

  uint16_t SampleRate() const { return sampleRate_; }
  void SetSampleRate(uint16_t rate) { sampleRate_ = rate; }
  unsigned SelectedDevice() const { return selectedDevice_; }
  void SetSelectedDevice(unsigned index) { selectedDevice_ = index; }
  bool CaptureRunning() const { return captureRunning_; }

  // Fills the format from the sample rate; forgets every prepared buffer. A recording takes
  // its WAV header from this format.
  void SetWaveFormat();
  // Opens the selected device stopped, with two buffers queued (index 1, then 0). notifyWindow
  // is called on the device's thread for every buffer it hands back. False when the device
  // does not open: the engine stays closed and DeviceFailure says why.
  bool OpenViaCallBack(wavein::BufferDoneNotify notifyWindow);
  // Stops and resets the device, frees every prepared buffer and closes it.
  void CloseWaveIn();
  // False, and capture stays stopped, when the device refuses to start: it has stopped
  // working (DeviceFailure says why) or cannot start.
  bool Start();
  void Stop();

  // The notification handler's two halves. DoneFrames names the older queued buffer and returns
  // its FramesPerBuffer interleaved frames, or nullptr when its done flag is clear (a late or
  // spurious notification: nothing is to be consumed or recycled). Recycle hands that buffer
  // back with fresh memory and queues it.
  const int16_t* DoneFrames();
  // The bytes the device recorded into that buffer: BufferBytes, or fewer when a stop handed it
  // back part-filled.
  uint32_t DoneBytes() const { return slots_[doneBuffer_].header.bytesRecorded; }
  void Recycle();

  // Why the open device stopped working, once it has, or why the last open failed.
  std::optional<std::string> DeviceFailure() const {
    return device_ ? device_->Failure() : openFailure_;
  }
  // How long the running capture has had no frames from its source, as of now; zero while they
  // come. Nothing while stopped, once the device has failed, or from a device that cannot tell.
  // Asked again and again, it measures from the first time it is asked after Start.
  std::optional<std::chrono::steady_clock::duration> SilentFor(
      std::chrono::steady_clock::time_point now);
  // Frames the open device lost, its ring full or the sound system overrun.
  uint64_t OverrunCount() const { return device_ ? device_->OverrunCount() : 0; }

  const wavein::WaveFormat& WaveFormat() const { return waveFormat_; }
  bool IsOpen() const { return device_ != nullptr; }
  int32_t CurrentBuffer() const { return currentBuffer_; }
  int32_t DoneBuffer() const { return doneBuffer_; }
  bool Prepared(int index) const { return slots_[index].prepared; }

 private:
  struct Slot {
    wavein::CaptureBuffer header;
    std::unique_ptr<uint8_t[]> memory;
    bool prepared = false;
  };

  void PrepareNextBuffer();
  void Queue(const char* failureMessage, const char* logLine = "");

  wavein::WaveInBackend& devices_;
  std::unique_ptr<wavein::WaveInDevice> device_;
  uint16_t sampleRate_ = StartSampleRate;
  unsigned selectedDevice_ = 0;
  bool captureRunning_ = false;
  std::optional<std::string> openFailure_;
  std::optional<uint64_t> framesSeen_;  // what SilentFor saw last, since Start
  std::chrono::steady_clock::time_point framesChanged_{};
  wavein::WaveFormat waveFormat_{};
  std::array<Slot, BufferCount> slots_;
  int32_t currentBuffer_ = 0;
  int32_t doneBuffer_ = 0;
};

}  // namespace audio
