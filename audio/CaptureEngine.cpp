/*
 * Runs the capture ring: opening queues both buffers, DoneFrames hands out the older one once the
 * device has filled it, and Recycle queues it again behind the other. currentBuffer_ is the buffer
 * queued last, and the older one is worked out from it. Recycle acts on doneBuffer_, which
 * DoneFrames sets, so it belongs after a DoneFrames that returned frames. A buffer that cannot be
 * prepared, queued or unprepared throws FatalFailure, while a failed open only returns false and
 * leaves its reason in openFailure_.
 */
#include "audio/CaptureEngine.h"

#include <algorithm>

#include "audio/FatalFailure.h"

namespace audio {

CaptureEngine::CaptureEngine(wavein::WaveInBackend& devices) : devices_(devices) {}

// The device goes first: closing it guarantees it no longer writes into the ring's memory.
CaptureEngine::~CaptureEngine() { device_.reset(); }

void CaptureEngine::SetWaveFormat() {
  waveFormat_ = MakeWaveFormat(sampleRate_);
  // CloseWaveIn passes over a slot marked this way and DoneFrames returns nothing from it.
  for (Slot& slot : slots_) slot.prepared = false;
}

void CaptureEngine::PrepareNextBuffer() {
  currentBuffer_ = (currentBuffer_ + 1) % BufferCount;
  Slot& slot = slots_[currentBuffer_];
  slot.header.bufferLength = BufferBytes;
  // Zeroed, so that the unfilled tail of a buffer handed back by a stop reads as silence. The
  // memory stays with its slot until the device closes: nothing is allocated per buffer.
  if (slot.memory) {
    std::fill_n(slot.memory.get(), BufferBytes, uint8_t{0});
  } else {
    slot.memory = std::make_unique<uint8_t[]>(BufferBytes);
  }
  slot.header.data = slot.memory.get();
  slot.header.bytesRecorded = 0;
  slot.header.flags.store(0, std::memory_order_relaxed);
  if (device_->Prepare(slot.header) != wavein::WaveInResult::Ok) {
    throw FatalFailure("Problem with WaveInPrepareHdr! Application will terminate.");
  }
  slot.prepared = true;
}

void CaptureEngine::Queue(const char* failureMessage, const char* logLine) {
  if (device_->AddBuffer(slots_[currentBuffer_].header) != wavein::WaveInResult::Ok) {
    throw FatalFailure(failureMessage, logLine);
  }
}

bool CaptureEngine::OpenViaCallBack(wavein::BufferDoneNotify notifyWindow) {
  const wavein::WaveInResult opened =
      devices_.Open(selectedDevice_, waveFormat_, std::move(notifyWindow), device_);
  if (opened != wavein::WaveInResult::Ok) {
    // With no device held, IsOpen is false and DeviceFailure answers from openFailure_.
    device_.reset();
    const std::string why = devices_.OpenFailure();
    openFailure_ = !why.empty() ? why
                                : std::string("The input device does not open (") +
                                      wavein::Describe(opened) + "): choose another input";
    return false;
  }
  openFailure_.reset();
  // One past the last index, so that the first step gives (2 + 1) % 2 = 1 and the second (1 + 1) %
  // 2 = 0.
  currentBuffer_ = BufferCount;
  PrepareNextBuffer();
  Queue("The 1st WaveInAddBuffer NOT successful! Application will termiante.");
  PrepareNextBuffer();
  Queue("The 2nd WaveInAddBuffer NOT successful! Application will terminate.");
  return true;
}

void CaptureEngine::CloseWaveIn() {
  if (!device_) return;
  device_->Stop();
  device_->Reset();
  for (Slot& slot : slots_) {
    if (!slot.prepared) continue;
    if (device_->Unprepare(slot.header) != wavein::WaveInResult::Ok) {
      throw FatalFailure("Problem with final WaveInUnprepareHdr! Application will terminate.");
    }
    slot.header.data = nullptr;
    slot.memory.reset();
  }
  device_.reset();
}

bool CaptureEngine::Start() {
  captureRunning_ = device_ && device_->Start() == wavein::WaveInResult::Ok;
  // Forgotten at each start, so the first SilentFor afterwards sees a change, sets its clock to
  // now and returns zero.
  framesSeen_.reset();
  return captureRunning_;
}

void CaptureEngine::Stop() {
  if (device_) device_->Stop();
  captureRunning_ = false;
}

std::optional<std::chrono::steady_clock::duration> CaptureEngine::SilentFor(
    std::chrono::steady_clock::time_point now) {
  if (!captureRunning_ || !device_ || device_->Failure()) return std::nullopt;
  const std::optional<uint64_t> frames = device_->FramesReceived();
  if (!frames) return std::nullopt;
  if (frames != framesSeen_) {
    framesSeen_ = frames;
    framesChanged_ = now;
  }
  return now - framesChanged_;
}

const int16_t* CaptureEngine::DoneFrames() {
  // The buffer before the current one, round the ring: after opening, currentBuffer_ is 0 and (0 +
  // 2 - 1) % 2 = 1, the buffer queued first.
  doneBuffer_ = (currentBuffer_ + BufferCount - 1) % BufferCount;
  const Slot& slot = slots_[doneBuffer_];
  if (!device_ || !slot.prepared || !slot.header.Done()) return nullptr;
  return reinterpret_cast<const int16_t*>(slot.header.data);
}

void CaptureEngine::Recycle() {
  Slot& slot = slots_[doneBuffer_];
  if (device_->Unprepare(slot.header) != wavein::WaveInResult::Ok) {
    throw FatalFailure("Problem with WaveInUnprepareHdr(3). Application will terminate.",
                       "Problem with WaveInUnprepareHdr(3), program terminated.");
  }
  slot.prepared = false;
  slot.header.data = nullptr;
  // With two buffers the next index is the one just unprepared, so the slot given back is the slot
  // queued again.
  PrepareNextBuffer();
  Queue("Problem with WaveInAddBuffer(4). Application will terminate.",
        "Problem with WaveInAddBuffer(4), program terminated.");
}

}  // namespace audio
