/*
 * Records from one source of the sound server into the caller's buffers. On the loop's thread,
 * Readable takes fragments from the stream, converts their rate if needed and pushes them into the
 * queue, which fills the buffers; PulseDevice's methods reach the same Capture under the loop's
 * lock. Notifications go out at once from the loop's callbacks, and through Later from the other
 * threads. Capture is shared with the connection, so it outlives the device if the loop is slow to
 * stop.
 */
#include "platform/wavein/pulse/PulseDevice.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/wavein/BufferQueue.h"
#include "platform/wavein/RealTimePace.h"
#include "platform/wavein/Resampler.h"
#include "platform/wavein/pulse/PulseConnection.h"

namespace wavein {

// Everything the loop's callbacks touch, used with the loop's lock held; the notifier's close
// is said without it, so that a loop that never gives the lock back still delivers nothing once
// the device is gone.
class PulseDevice::Capture {
 public:
  // The ring is sized in frames at the requested rate, since samples reach the queue after
  // resampling. A frame of two channels takes 4 bytes.
  Capture(unsigned channels, uint32_t rate, BufferDoneNotify notify, pa_threaded_mainloop* loop)
      : channels_(channels),
        frameBytes_(size_t{channels} * sizeof(int16_t)),
        loop_(loop),
        notifier_(std::move(notify), loop),
        queue_(channels, size_t{RingSeconds} * rate) {}

  // Makes the stream, corked, and waits until the server has it. Nothing but Ok leaves a
  // stream that Disconnect has to end.
  WaveInResult Connect(pa_context* context, PulseConnection& connection,
                       const PulseSource& source, uint32_t rate);
  void Disconnect();

  BufferQueue& Queue() { return queue_; }
  const std::optional<std::string>& Failure() const { return failure_; }
  uint64_t LostFrames() const { return queue_.LostFrames() + holeFrames_; }
  uint64_t ReceivedFrames() const { return receivedFrames_; }
  void Close() { notifier_.Close(); }

  WaveInResult Start();
  void Stop();
  void Reset();
  // After a buffer was queued: fills it from the ring.
  void Fill();

 private:
  static void Readable(pa_stream*, size_t, void* capture);
  static void StateChanged(pa_stream*, void* capture);

  // The one place where frames go from the stream to the buffers: every fragment the stream
  // holds is taken, converted and pushed through the ring. Returns how many buffers were handed
  // back full.
  size_t TakeStream();
  // Drops what the stream holds: frames received while stopped are not wanted.
  void DropReadable();
  void Cork(bool cork);
  void Fail(std::string reason);

  const unsigned channels_;
  const size_t frameBytes_;
  pa_threaded_mainloop* const loop_;
  PulseNotifier notifier_;

  pa_stream* stream_ = nullptr;
  std::optional<Resampler> resampler_;  // only while the stream runs at another rate
  std::vector<int16_t> fragment_;
  std::vector<int16_t> converted_;
  BufferQueue queue_;
  // While false, Readable throws away what arrives and Fill moves nothing.
  bool started_ = false;
  std::optional<std::string> failure_;
  uint64_t holeFrames_ = 0;  // frames the server lost before they reached us
  uint64_t receivedFrames_ = 0;  // at the stream's rate, holes included
  RealTimePace pace_{1};  // at the stream's rate, since the last Start
};

WaveInResult PulseDevice::Capture::Connect(pa_context* context, PulseConnection& connection,
                                           const PulseSource& source, uint32_t rate) {
  // The stream runs at the source's own rate when that is known, and the conversion is done here:
  // a 48000 source opened at 44100 gets a 48000 stream and a resampler from 48000 to 44100.
  const uint32_t streamRate = source.rate != 0 ? source.rate : rate;
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, streamRate,
                                    static_cast<uint8_t>(channels_)};
  pa_channel_map map;
  if (pa_channel_map_init_auto(&map, channels_, PA_CHANNEL_MAP_DEFAULT) == nullptr) {
    return WaveInResult::BadFormat;
  }
  pa_stream* stream = pa_stream_new(context, "Capture", &sampleFormat, &map);
  if (stream == nullptr) return WaveInResult::Failed;
  pa_stream_set_state_callback(stream, StateChanged, this);
  pa_stream_set_read_callback(stream, Readable, this);
  pa_buffer_attr attributes;
  // The value -1 leaves a field to the server's default. Only fragsize, in bytes, is chosen here,
  // and it sets how much audio arrives at a time.
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(FragmentFrames * pa_frame_size(&sampleFormat));
  // Not moved elsewhere when the source goes: that must stop the capture, not change its input.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED |
                                                    PA_STREAM_ADJUST_LATENCY |
                                                    PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream, source.name.c_str(), &attributes, flags) < 0 ||
      !AwaitStream(connection, stream)) {
    // stream_ is still null here, so StateChanged reports no failure of its own and Disconnect
    // will not end this stream a second time.
    EndStream(stream);
    return WaveInResult::BadDevice;
  }
  stream_ = stream;
  pace_ = RealTimePace(streamRate);
  notifier_.Attach();
  if (streamRate != rate) resampler_.emplace(streamRate, rate, channels_);
  return WaveInResult::Ok;
}

// Also correct after a Connect that failed: the notifier then has no event and stream_ is null.
void PulseDevice::Capture::Disconnect() {
  notifier_.Detach();
  if (stream_ == nullptr) return;
  EndStream(stream_);
  stream_ = nullptr;
}

WaveInResult PulseDevice::Capture::Start() {
  if (failure_) return WaveInResult::Failed;
  if (!started_) {
    started_ = true;
    // The clock starts before the stream is uncorked, so no frame can be counted ahead of it. A
    // Start while already running leaves both alone.
    pace_.Restart(RealTimePace::Clock::now());
    Cork(false);
  }
  return WaveInResult::Ok;
}

void PulseDevice::Capture::Stop() {
  if (!started_) return;
  // Cleared before TakeStream, which therefore skips the pace check. That check could call Fail,
  // which notifies at once and belongs on the loop's thread, while Stop runs on the caller's.
  started_ = false;
  Cork(true);
  // What reached us before the stop belongs to the capture that ends.
  const size_t filled = failure_ ? 0 : TakeStream();
  // One notification for each buffer handed back: two filled by the last fragments and the front
  // one after them make three.
  notifier_.Later(filled + (queue_.HandBackFront() ? 1 : 0));
}

// Unlike Stop, this discards what the stream and the ring still hold, then hands back the queued
// buffers.
void PulseDevice::Capture::Reset() {
  started_ = false;
  Cork(true);
  DropReadable();
  queue_.ClearRing();
  notifier_.Later(queue_.HandBackAll());
}

void PulseDevice::Capture::Fill() {
  if (started_ && !failure_) notifier_.Later(queue_.Drain());
}

void PulseDevice::Capture::Readable(pa_stream*, size_t, void* userdata) {
  auto* capture = static_cast<Capture*>(userdata);
  if (capture->notifier_.Closed()) return;
  // Data is dropped even when unwanted, since what is not taken stays in the stream and would turn
  // up in the next capture.
  if (!capture->started_ || capture->failure_) {
    capture->DropReadable();
    return;
  }
  capture->notifier_.Now(capture->TakeStream());
}

void PulseDevice::Capture::StateChanged(pa_stream* stream, void* userdata) {
  auto* capture = static_cast<Capture*>(userdata);
  // Signalled before any return, because AwaitStream waits for this while stream_ is still null.
  pa_threaded_mainloop_signal(capture->loop_, 0);
  if (capture->notifier_.Closed() || capture->stream_ == nullptr) return;
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
    capture->Fail(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
  }
}

size_t PulseDevice::Capture::TakeStream() {
  size_t handedBack = 0;
  const void* data = nullptr;
  size_t bytes = 0;
  // Zero bytes means the stream is empty, and then there is nothing to drop. Null data with a
  // non-zero size is a hole, which counts as received and lost and must be dropped like any
  // fragment.
  while (stream_ != nullptr && pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    const size_t frames = bytes / frameBytes_;
    receivedFrames_ += frames;
    if (data == nullptr) {
      holeFrames_ += frames;
    } else {
      fragment_.resize(frames * channels_);
      std::memcpy(fragment_.data(), data, frames * frameBytes_);
      const int16_t* out = fragment_.data();
      size_t outFrames = frames;
      if (resampler_) {
        // Emptied each time so that the size read below counts this fragment alone.
        converted_.clear();
        resampler_->Process(fragment_.data(), frames, converted_);
        out = converted_.data();
        outFrames = converted_.size() / channels_;
      }
      handedBack += queue_.Push(out, outFrames);
    }
    pa_stream_drop(stream_);
    // Checked after the drop, so leaving the loop does not keep a fragment held. Buffers already
    // filled are still in the count returned.
    if (started_ && pace_.TooFast(frames, RealTimePace::Clock::now())) {
      Fail(RealTimePace::TooFastReason);
      break;
    }
  }
  return handedBack;
}

void PulseDevice::Capture::DropReadable() {
  const void* data = nullptr;
  size_t bytes = 0;
  while (stream_ != nullptr && pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    pa_stream_drop(stream_);
  }
}

void PulseDevice::Capture::Cork(bool cork) {
  if (stream_ != nullptr && !failure_) CorkStream(stream_, cork);
}

// The first reason is kept and later ones are ignored. It is stored before the notification, which
// here stands for the failure and not for a filled buffer.
void PulseDevice::Capture::Fail(std::string reason) {
  if (failure_) return;
  failure_ = std::move(reason);
  notifier_.Now(1);
}

WaveInResult PulseDevice::Open(const std::string& sourceName, const std::string& shownName,
                               unsigned channels, uint32_t rate, BufferDoneNotify notify,
                               std::unique_ptr<WaveInDevice>& device, std::string& failure) {
  std::unique_ptr<PulseConnection> connection = PulseConnection::Connect(
      PulseConnection::OpenLimit(), &failure);
  if (!connection) return WaveInResult::BadDevice;
  auto capture = std::make_shared<Capture>(channels, rate, std::move(notify), connection->Loop());
  Capture* raw = capture.get();
  // Set before the stream exists, so each early return below is cleaned up too. The plain pointer
  // in the action stays valid because the connection holds capture as keep until the loop is
  // freed.
  connection->OnClose([raw] { raw->Disconnect(); }, capture);

  uint32_t streamRate = 0;
  {
    // The block releases the lock before the device is built, and on an early return before
    // connection is destroyed.
    PulseConnection::Lock lock(*connection);
    const std::optional<PulseSource> source = connection->Source(sourceName);
    if (!source) {
      failure = "The input \"" + shownName +
                "\" is not there any more: plug it in again, or choose another input";
      return WaveInResult::BadDevice;
    }
    const WaveInResult connected = capture->Connect(connection->Context(), *connection, *source,
                                                    rate);
    if (connected != WaveInResult::Ok) {
      failure = "The sound server does not give the input \"" + shownName +
                "\": choose another input";
      return connected;
    }
    // The same choice as in Capture::Connect, so the device is told the rate its stream really
    // runs at.
    streamRate = source->rate != 0 ? source->rate : rate;
  }
  device.reset(new PulseDevice(std::move(connection), std::move(capture), streamRate));
  return WaveInResult::Ok;
}

PulseDevice::PulseDevice(std::unique_ptr<PulseConnection> connection,
                         std::shared_ptr<Capture> capture, uint32_t streamRate)
    : connection_(std::move(connection)), capture_(std::move(capture)), streamRate_(streamRate) {}

PulseDevice::~PulseDevice() {
  // Closing needs no lock, so notifications end even if the loop is stuck. Resetting the
  // connection then disconnects the stream and waits at most CloseLimit.
  capture_->Close();
  connection_.reset();
}

WaveInResult PulseDevice::Prepare(CaptureBuffer& header) {
  PulseConnection::Lock lock(*connection_);
  return capture_->Queue().Prepare(header);
}

WaveInResult PulseDevice::AddBuffer(CaptureBuffer& header) {
  PulseConnection::Lock lock(*connection_);
  const WaveInResult added = capture_->Queue().Add(header);
  // The ring may already hold frames that found no buffer, so they are moved now rather than when
  // the next fragment arrives.
  if (added == WaveInResult::Ok) capture_->Fill();
  return added;
}

WaveInResult PulseDevice::Start() {
  PulseConnection::Lock lock(*connection_);
  const WaveInResult started = capture_->Start();
  // Buffers queued before the start can take what the ring holds straight away; Fill works only
  // once started_ is set, hence this order.
  if (started == WaveInResult::Ok) capture_->Fill();
  return started;
}

WaveInResult PulseDevice::Stop() {
  PulseConnection::Lock lock(*connection_);
  capture_->Stop();
  return WaveInResult::Ok;
}

WaveInResult PulseDevice::Reset() {
  PulseConnection::Lock lock(*connection_);
  capture_->Reset();
  return WaveInResult::Ok;
}

WaveInResult PulseDevice::Unprepare(CaptureBuffer& header) {
  PulseConnection::Lock lock(*connection_);
  return capture_->Queue().Unprepare(header);
}

// Returns a copy made under the lock, because the loop's thread may set the reason at any moment.
std::optional<std::string> PulseDevice::Failure() const {
  PulseConnection::Lock lock(*connection_);
  return capture_->Failure();
}

uint64_t PulseDevice::OverrunCount() const {
  PulseConnection::Lock lock(*connection_);
  return capture_->LostFrames();
}

std::optional<uint64_t> PulseDevice::FramesReceived() const {
  PulseConnection::Lock lock(*connection_);
  return capture_->ReceivedFrames();
}

}  // namespace wavein
