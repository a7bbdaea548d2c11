/*
 * Stands in for a sound card by spending queued frames at the rate of the steady clock. A thread
 * started by the constructor wakes about every 10 ms while started, takes the frames due into
 * scratch_, where they are dropped, and announces the buffers this frees; while stopped it sleeps
 * until something changes. The state is shared under mutex_, and the notification itself is made
 * with it released.
 */
#include "platform/waveout/null/NullOutput.h"

#include <utility>

namespace waveout {

namespace {

// How often the thread takes what fell due while buffers are queued: a card's period.
constexpr auto Period = std::chrono::milliseconds(10);

// Whole seconds and the remainder are scaled separately, so that nanoseconds times rate does not
// overflow on long runs. For 1.5 s at 44100 Hz: 44100 + 500,000,000 * 44100 / 1,000,000,000 =
// 66150 frames.
uint64_t FramesDue(std::chrono::steady_clock::duration elapsed, uint32_t rate) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  const auto seconds = static_cast<uint64_t>(ns / 1'000'000'000);
  const auto rest = static_cast<uint64_t>(ns % 1'000'000'000);
  return seconds * rate + rest * rate / 1'000'000'000;
}

}  // namespace

NullOutputDevice::NullOutputDevice(const PlayFormat& format, BufferDoneNotify notify)
    : format_(format),
      notify_(std::move(notify)),
      queue_(format.Channels),
      thread_([this] { Run(); }) {}

// Must not be called from a notification: that runs on thread_, which cannot join itself.
NullOutputDevice::~NullOutputDevice() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

WaveOutResult NullOutputDevice::Write(PlayBuffer& buffer) {
  std::lock_guard lock(mutex_);
  const WaveOutResult result = queue_.Add(buffer);
  wake_.notify_all();
  return result;
}

WaveOutResult NullOutputDevice::Start() {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
    playedSinceStart_ = 0;
  }
  wake_.notify_all();
  return WaveOutResult::Ok;
}

WaveOutResult NullOutputDevice::Stop() {
  std::lock_guard lock(mutex_);
  // Settles the frames due up to this moment first, since the thread takes none once started_ is
  // cleared.
  if (started_) pendingNotifications_ += Play(std::chrono::steady_clock::now());
  started_ = false;
  wake_.notify_all();
  return WaveOutResult::Ok;
}

WaveOutResult NullOutputDevice::Reset() {
  std::lock_guard lock(mutex_);
  started_ = false;
  pendingNotifications_ += queue_.HandBackAll();
  wake_.notify_all();
  return WaveOutResult::Ok;
}

uint64_t NullOutputDevice::UnderrunFrames() const {
  std::lock_guard lock(mutex_);
  return queue_.UnderrunFrames();
}

std::size_t NullOutputDevice::Play(std::chrono::steady_clock::time_point now) {
  // The total since the start is rounded down and what was played is subtracted, so rounding
  // errors do not add up and a late wake-up is made good at once.
  const uint64_t due = FramesDue(now - startTime_, format_.Rate) - playedSinceStart_;
  scratch_.resize(static_cast<std::size_t>(due) * format_.Channels);
  playedSinceStart_ += due;
  return queue_.Take(scratch_, true);
}

void NullOutputDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (started_) pendingNotifications_ += Play(std::chrono::steady_clock::now());
    // Notified without the lock, so that a notification may call straight back into Write.
    for (std::size_t n = std::exchange(pendingNotifications_, 0); n > 0; --n) {
      lock.unlock();
      notify_();
      lock.lock();
      if (closing_) return;
    }
    if (started_) {
      wake_.wait_for(lock, Period);
    } else {
      wake_.wait(lock, [this] { return closing_ || started_ || pendingNotifications_ > 0; });
    }
  }
}

std::optional<std::string> NullOutputBackend::DeviceName(unsigned index) {
  return index == 0 ? std::optional<std::string>(Name) : std::nullopt;
}

WaveOutResult NullOutputBackend::Open(unsigned index, const PlayFormat& format,
                                      BufferDoneNotify notify,
                                      std::unique_ptr<WaveOutDevice>& device) {
  if (index != 0) return WaveOutResult::BadDevice;
  // At rate 0 nothing would ever fall due, so no buffer would be played out.
  if (format.Channels == 0 || format.Rate == 0) return WaveOutResult::BadFormat;
  device = std::make_unique<NullOutputDevice>(format, std::move(notify));
  return WaveOutResult::Ok;
}

}  // namespace waveout
