#include "platform/waveout/pulse/PulseOutput.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "platform/wavein/pulse/PulseConnection.h"
#include "platform/waveout/PlayQueue.h"

namespace waveout {

using wavein::PulseConnection;

// Everything the loop's callbacks touch, used with the loop's lock held; closed is set without
// it, so that a loop that never gives the lock back still notifies nothing once the device is
// gone.
class PulseOutputDevice::Playback {
 public:
  Playback(const PlayFormat& format, BufferDoneNotify notify, pa_threaded_mainloop* loop)
      : format_(format),
        notify_(std::move(notify)),
        loop_(loop),
        api_(pa_threaded_mainloop_get_api(loop)),
        queue_(format.Channels) {}

  // Makes the stream, corked, and waits until the server has it.
  WaveOutResult Connect(pa_context* context, PulseConnection& connection,
                        const std::string& sinkName);
  void Disconnect();

  PlayQueue& Queue() { return queue_; }
  const std::optional<std::string>& Failure() const { return failure_; }
  void Close() { closed_ = true; }

  WaveOutResult Start();
  void Stop();
  void Reset();

 private:
  static void Writable(pa_stream*, size_t bytes, void* playback);
  static void StateChanged(pa_stream*, void* playback);
  static void NotifyPending(pa_mainloop_api*, pa_defer_event*, void* playback);

  void Cork(bool cork);
  void Fail(std::string reason);
  void Notify(std::size_t count);
  void NotifyLater(std::size_t count);

  const PlayFormat format_;
  const BufferDoneNotify notify_;
  pa_threaded_mainloop* const loop_;
  pa_mainloop_api* const api_;
  std::atomic<bool> closed_{false};

  pa_stream* stream_ = nullptr;
  pa_defer_event* notifier_ = nullptr;
  std::size_t laterNotifications_ = 0;
  std::vector<int16_t> frames_;
  PlayQueue queue_;
  bool started_ = false;
  std::optional<std::string> failure_;
};

WaveOutResult PulseOutputDevice::Playback::Connect(pa_context* context,
                                                   PulseConnection& connection,
                                                   const std::string& sinkName) {
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, format_.Rate,
                                    static_cast<uint8_t>(format_.Channels)};
  pa_channel_map map;
  if (pa_channel_map_init_auto(&map, format_.Channels, PA_CHANNEL_MAP_DEFAULT) == nullptr) {
    return WaveOutResult::BadFormat;
  }
  pa_stream* stream = pa_stream_new(context, "Generator", &sampleFormat, &map);
  if (stream == nullptr) return WaveOutResult::Failed;
  pa_stream_set_state_callback(stream, StateChanged, this);
  pa_stream_set_write_callback(stream, Writable, this);
  pa_buffer_attr attributes;
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
      std::chrono::duration_cast<std::chrono::microseconds>(ServerAhead).count(), &sampleFormat));
  attributes.prebuf = 0;  // plays from the first frame written: silence is written anyway
  attributes.minreq = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(-1);
  // Not moved elsewhere when the sink goes: the stimulus must stop, not change its output.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED |
                                                    PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_playback(stream, sinkName.c_str(), &attributes, flags, nullptr,
                                 nullptr) < 0 ||
      !connection.WaitUntil([stream] {
        return pa_stream_get_state(stream) != PA_STREAM_CREATING &&
               pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED;
      }) ||
      pa_stream_get_state(stream) != PA_STREAM_READY) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return WaveOutResult::BadDevice;
  }
  stream_ = stream;
  notifier_ = api_->defer_new(api_, NotifyPending, this);
  api_->defer_enable(notifier_, 0);
  return WaveOutResult::Ok;
}

void PulseOutputDevice::Playback::Disconnect() {
  if (notifier_ != nullptr) api_->defer_free(notifier_);
  notifier_ = nullptr;
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

WaveOutResult PulseOutputDevice::Playback::Start() {
  if (failure_) return WaveOutResult::Failed;
  if (!started_) {
    started_ = true;
    Cork(false);
  }
  return WaveOutResult::Ok;
}

void PulseOutputDevice::Playback::Stop() {
  if (!started_) return;
  started_ = false;
  Cork(true);
}

void PulseOutputDevice::Playback::Reset() {
  started_ = false;
  Cork(true);
  if (stream_ != nullptr && !failure_) {
    if (pa_operation* operation = pa_stream_flush(stream_, nullptr, nullptr)) {
      pa_operation_unref(operation);
    }
  }
  NotifyLater(queue_.HandBackAll());
}

void PulseOutputDevice::Playback::Writable(pa_stream* stream, size_t bytes, void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  if (playback->closed_ || playback->failure_) return;
  const std::size_t frameBytes = std::size_t{playback->format_.Channels} * sizeof(int16_t);
  playback->frames_.resize(bytes / frameBytes * playback->format_.Channels);
  // The server asks while corked too (to fill its buffer before the start): that silence is
  // no underrun, and no queued frame is spent on it.
  std::size_t handedBack = 0;
  if (playback->started_) {
    handedBack = playback->queue_.Take(playback->frames_, true);
  } else {
    std::fill(playback->frames_.begin(), playback->frames_.end(), int16_t{0});
  }
  if (pa_stream_write(stream, playback->frames_.data(), playback->frames_.size() * sizeof(int16_t),
                      nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    playback->Fail(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
    return;
  }
  playback->Notify(handedBack);
}

void PulseOutputDevice::Playback::StateChanged(pa_stream* stream, void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  pa_threaded_mainloop_signal(playback->loop_, 0);
  if (playback->closed_ || playback->stream_ == nullptr) return;
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    playback->Fail(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
  }
}

void PulseOutputDevice::Playback::NotifyPending(pa_mainloop_api* api, pa_defer_event* event,
                                                void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  api->defer_enable(event, 0);
  if (playback->closed_) return;
  playback->Notify(std::exchange(playback->laterNotifications_, 0));
}

void PulseOutputDevice::Playback::Cork(bool cork) {
  if (stream_ == nullptr || failure_) return;
  if (pa_operation* operation = pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr)) {
    pa_operation_unref(operation);
  }
}

void PulseOutputDevice::Playback::Fail(std::string reason) {
  if (failure_) return;
  failure_ = std::move(reason);
  Notify(1);
}

void PulseOutputDevice::Playback::Notify(std::size_t count) {
  for (std::size_t i = 0; i < count && notify_ && !closed_; ++i) notify_();
}

void PulseOutputDevice::Playback::NotifyLater(std::size_t count) {
  if (count == 0 || notifier_ == nullptr) return;
  laterNotifications_ += count;
  api_->defer_enable(notifier_, 1);
}

WaveOutResult PulseOutputDevice::Open(const std::string& sinkName, const PlayFormat& format,
                                      BufferDoneNotify notify,
                                      std::unique_ptr<WaveOutDevice>& device) {
  std::unique_ptr<PulseConnection> connection = PulseConnection::Connect();
  if (!connection) return WaveOutResult::BadDevice;
  auto playback = std::make_shared<Playback>(format, std::move(notify), connection->Loop());
  Playback* raw = playback.get();
  connection->OnClose([raw] { raw->Disconnect(); }, playback);
  {
    PulseConnection::Lock lock(*connection);
    const WaveOutResult connected = playback->Connect(connection->Context(), *connection, sinkName);
    if (connected != WaveOutResult::Ok) return connected;
  }
  device.reset(new PulseOutputDevice(std::move(connection), std::move(playback)));
  return WaveOutResult::Ok;
}

PulseOutputDevice::PulseOutputDevice(std::unique_ptr<PulseConnection> connection,
                                     std::shared_ptr<Playback> playback)
    : connection_(std::move(connection)), playback_(std::move(playback)) {}

PulseOutputDevice::~PulseOutputDevice() {
  playback_->Close();
  connection_.reset();
}

WaveOutResult PulseOutputDevice::Write(PlayBuffer& buffer) {
  PulseConnection::Lock lock(*connection_);
  if (playback_->Failure()) return WaveOutResult::Failed;
  return playback_->Queue().Add(buffer);
}

WaveOutResult PulseOutputDevice::Start() {
  PulseConnection::Lock lock(*connection_);
  return playback_->Start();
}

WaveOutResult PulseOutputDevice::Stop() {
  PulseConnection::Lock lock(*connection_);
  playback_->Stop();
  return WaveOutResult::Ok;
}

WaveOutResult PulseOutputDevice::Reset() {
  PulseConnection::Lock lock(*connection_);
  playback_->Reset();
  return WaveOutResult::Ok;
}

std::optional<std::string> PulseOutputDevice::Failure() const {
  PulseConnection::Lock lock(*connection_);
  return playback_->Failure();
}

uint64_t PulseOutputDevice::UnderrunFrames() const {
  PulseConnection::Lock lock(*connection_);
  return playback_->Queue().UnderrunFrames();
}

namespace {

// As the capture side lists its sources: a server that is not there answers at once.
constexpr auto ListingLimit = std::chrono::milliseconds(500);

}  // namespace

PulseOutputBackend::PulseOutputBackend() {
  const std::unique_ptr<PulseConnection> connection = PulseConnection::Connect(ListingLimit);
  if (!connection) return;
  PulseConnection::Lock lock(*connection);
  for (const wavein::PulseSink& sink : connection->Sinks().value_or(std::vector<wavein::PulseSink>{})) {
    sinks_.push_back({sink.description, sink.name});
  }
}

std::optional<std::string> PulseOutputBackend::DeviceName(unsigned index) {
  if (index >= sinks_.size()) return std::nullopt;
  return sinks_[index].name;
}

WaveOutResult PulseOutputBackend::Open(unsigned index, const PlayFormat& format,
                                       BufferDoneNotify notify,
                                       std::unique_ptr<WaveOutDevice>& device) {
  if (index >= sinks_.size()) return WaveOutResult::BadDevice;
  if (format.Channels == 0 || format.Channels > PA_CHANNELS_MAX || format.Rate == 0 ||
      format.Rate > PA_RATE_MAX) {
    return WaveOutResult::BadFormat;
  }
  return PulseOutputDevice::Open(sinks_[index].sinkName, format, std::move(notify), device);
}

}  // namespace waveout
