/*
 * Streams queued buffers to one PulseAudio sink, pulled by the server's write requests. Open
 * builds a connection and a Playback, whose callbacks run on the connection's loop thread; the
 * device's methods, apart from the destructor, take the loop's lock before touching the same
 * Playback. Writable fills a request from the queue once started and with silence otherwise, then
 * announces the buffers used up. A failure is recorded once, and from then on Write and Start
 * refuse while Reset still hands the queued buffers back. On destruction the notifier is closed
 * before the connection, so nothing is announced to an owner that is gone.
 */
#include "platform/waveout/pulse/PulseOutput.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/wavein/pulse/PulseConnection.h"
#include "platform/waveout/PlayQueue.h"

namespace waveout {

using wavein::AwaitStream;
using wavein::CorkStream;
using wavein::EndStream;
using wavein::PulseConnection;
using wavein::PulseNotifier;

// Everything the loop's callbacks touch, used with the loop's lock held; the notifier's close
// is said without it, so that a loop that never gives the lock back still notifies nothing once
// the device is gone.
class PulseOutputDevice::Playback {
 public:
  Playback(const PlayFormat& format, std::string shownName, BufferDoneNotify notify,
           pa_threaded_mainloop* loop)
      : format_(format),
        shownName_(std::move(shownName)),
        loop_(loop),
        notifier_(std::move(notify), loop),
        queue_(format.Channels) {}

  // Makes the stream, corked, and waits until the server has it.
  WaveOutResult Connect(pa_context* context, PulseConnection& connection,
                        const std::string& sinkName);
  void Disconnect();

  PlayQueue& Queue() { return queue_; }
  const std::optional<std::string>& Failure() const { return failure_; }
  void Close() { notifier_.Close(); }

  WaveOutResult Start();
  void Stop();
  void Reset();

 private:
  static void Writable(pa_stream*, size_t bytes, void* playback);
  static void StateChanged(pa_stream*, void* playback);
  // Why the stream ended, as the user can act on it.
  std::string Reason(pa_stream* stream) const;

  void Cork(bool cork);
  void Fail(std::string reason);

  const PlayFormat format_;
  const std::string shownName_;
  pa_threaded_mainloop* const loop_;
  PulseNotifier notifier_;

  pa_stream* stream_ = nullptr;
  std::vector<int16_t> frames_;
  PlayQueue queue_;
  bool started_ = false;
  std::optional<std::string> failure_;
};

// Called with the loop's lock held. The stream is kept in a local until the server accepts it:
// stream_ stays null meanwhile, so StateChanged ignores a refusal and the caller gets it as a
// result instead of a notification.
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
  // The value -1 leaves a field to the server's default. The target length is ServerAhead in
  // bytes: 100 ms of 48000 Hz stereo is 48000 * 4 / 10 = 19200.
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
      !AwaitStream(connection, stream)) {
    EndStream(stream);
    return WaveOutResult::BadDevice;
  }
  stream_ = stream;
  notifier_.Attach();
  return WaveOutResult::Ok;
}

// Runs as the connection closes, also after a Connect that failed; stream_ is null then and only
// the notifier is detached.
void PulseOutputDevice::Playback::Disconnect() {
  notifier_.Detach();
  if (stream_ == nullptr) return;
  EndStream(stream_);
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
    // Throws away the frames already sent to the server, which would otherwise be heard at the
    // next Start. The request is not waited for; the unref gives up only this side's reference to
    // it.
    if (pa_operation* operation = pa_stream_flush(stream_, nullptr, nullptr)) {
      pa_operation_unref(operation);
    }
  }
  notifier_.Later(queue_.HandBackAll());
}

void PulseOutputDevice::Playback::Writable(pa_stream* stream, size_t bytes, void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  if (playback->notifier_.Closed() || playback->failure_) return;
  const std::size_t frameBytes = std::size_t{playback->format_.Channels} * sizeof(int16_t);
  // Only whole frames are sent: 19202 bytes of stereo make 19202 / 4 = 4800 frames, so 9600
  // samples.
  playback->frames_.resize(bytes / frameBytes * playback->format_.Channels);
  // The server asks while corked too (to fill its buffer before the start): that silence is
  // no underrun, and no queued frame is spent on it.
  std::size_t handedBack = 0;
  if (playback->started_) {
    handedBack = playback->queue_.Take(playback->frames_, true);
  } else {
    std::fill(playback->frames_.begin(), playback->frames_.end(), int16_t{0});
  }
  // With no free callback the library copies the data, so frames_ can be reused by the next
  // request. Buffers are announced after the write, once their last frames have been passed on.
  if (pa_stream_write(stream, playback->frames_.data(), playback->frames_.size() * sizeof(int16_t),
                      nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    playback->Fail(playback->Reason(stream));
    return;
  }
  playback->notifier_.Now(handedBack);
}

void PulseOutputDevice::Playback::StateChanged(pa_stream* stream, void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  // Signalled before any check: during Connect stream_ is still null, and a thread waiting on the
  // loop for the stream must wake then too.
  pa_threaded_mainloop_signal(playback->loop_, 0);
  if (playback->notifier_.Closed() || playback->stream_ == nullptr) return;
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    playback->Fail(playback->Reason(stream));
  }
}

// The connection is judged before the sink, because a dying server ends its streams as well and
// the user would be told to plug in a device that is still there.
std::string PulseOutputDevice::Playback::Reason(pa_stream* stream) const {
  pa_context* context = pa_stream_get_context(stream);
  const int error = pa_context_errno(context);
  // The server ends the streams of a sink that leaves it; one that dies or restarts ends the
  // connection.
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || error == PA_ERR_CONNECTIONTERMINATED) {
    return "the sound server stopped or was restarted; once it runs, start again";
  }
  if (error == PA_ERR_KILLED || error == PA_ERR_NOENTITY) {
    return "\"" + shownName_ +
           "\" is not there any more; plug it in again, or choose another output";
  }
  return pa_strerror(error);
}

void PulseOutputDevice::Playback::Cork(bool cork) {
  if (stream_ != nullptr && !failure_) CorkStream(stream_, cork);
}

// The first reason stays and later calls do nothing. The single notification stands for no buffer;
// it prompts the owner to ask Failure.
void PulseOutputDevice::Playback::Fail(std::string reason) {
  if (failure_) return;
  failure_ = std::move(reason);
  notifier_.Now(1);
}

WaveOutResult PulseOutputDevice::Open(const std::string& sinkName, const std::string& shownName,
                                      const PlayFormat& format, BufferDoneNotify notify,
                                      std::unique_ptr<WaveOutDevice>& device) {
  std::unique_ptr<PulseConnection> connection = PulseConnection::Connect();
  if (!connection) return WaveOutResult::BadDevice;
  auto playback =
      std::make_shared<Playback>(format, shownName, std::move(notify), connection->Loop());
  Playback* raw = playback.get();
  // Registered before Connect, so that an attempt that fails is cleaned up when connection goes
  // out of scope. The hook has a plain pointer; the shared_ptr handed over beside it is the owner
  // that keeps Playback alive.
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
  // Closing the notifier takes no loop lock, so a stuck loop cannot hold it up. The connection is
  // then reset by hand: playback_ is declared after it and would otherwise be let go first.
  playback_->Close();
  connection_.reset();
}

WaveOutResult PulseOutputDevice::Write(PlayBuffer& buffer) {
  PulseConnection::Lock lock(*connection_);
  // After a failure Writable takes no more frames, so a buffer accepted now would never be played.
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
  // The text is copied out while the lock is held, since Fail may set it on the loop's thread.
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

// The connection serves the listing alone and closes when the constructor ends, so sinks plugged
// in later do not appear; one that has gone is found out in Open.
PulseOutputBackend::PulseOutputBackend() {
  const std::unique_ptr<PulseConnection> connection = PulseConnection::Connect(ListingLimit);
  if (!connection) return;
  PulseConnection::Lock lock(*connection);
  for (const wavein::PulseSink& sink : connection->Sinks().value_or(std::vector<wavein::PulseSink>{})) {
    entries_.push_back({sink.description, sink.name});
  }
}

WaveOutResult PulseOutputBackend::OpenEntry(const Entry& entry, const PlayFormat& format,
                                            BufferDoneNotify notify,
                                            std::unique_ptr<WaveOutDevice>& device) {
  // Checked before Connect narrows the channel count to 8 bits, where 258 would pass as 2.
  if (format.Channels == 0 || format.Channels > PA_CHANNELS_MAX || format.Rate == 0 ||
      format.Rate > PA_RATE_MAX) {
    return WaveOutResult::BadFormat;
  }
  return PulseOutputDevice::Open(entry.systemName, entry.name, format, std::move(notify), device);
}

}  // namespace waveout
