#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wavein {

// One port of a source: what the desktop's sound settings show as its inputs.
struct PulsePort {
  std::string name;         // what the server is told
  std::string description;  // what the user sees ("Line In", "Microphone")
};

// One capture source of the sound server as it stood when it was listed.
struct PulseSource {
  std::string name;         // the server's name of the source
  std::string description;  // as the desktop shows it; unique within a listing
  bool monitor = false;     // the monitor of an output
  uint32_t rate = 0;
  std::vector<PulsePort> ports;
  std::string activePort;   // empty for a source without ports
  pa_cvolume volume{};
  pa_channel_map channelMap{};
  bool mute = false;
};

// One playback sink of the sound server as it stood when it was listed.
struct PulseSink {
  std::string name;         // the server's name of the sink
  std::string description;  // as the desktop shows it
  uint32_t rate = 0;
};

// A connection to the sound server (PulseAudio, or PipeWire's pulse server) on libpulse's
// threaded main loop. Its callbacks run on the loop's thread with the loop's lock held; every
// other call into the context holds the lock too (Lock). Nothing waits for the server without a
// limit: a server that hangs turns into a failed call, never a hung program.
class PulseConnection {
 public:
  // A server answers a connection within a few milliseconds, and the listing of the devices
  // already takes one that is slower than this as absent: a device opened waits no longer.
  static constexpr auto ConnectLimit = std::chrono::milliseconds(500);
  // After a server that did not answer, one that is still hung is not waited for again at
  // length, while one that came back answers well within this.
  static constexpr auto UnansweredLimit = std::chrono::milliseconds(150);
  // What Connect says of a server that does not answer.
  static constexpr const char* NoAnswer =
      "The sound server does not answer: restart it, or choose another input";
  static constexpr auto CallLimit = std::chrono::milliseconds(1000);
  // How long closing waits for the loop's thread; past that the loop is left behind.
  static constexpr auto CloseLimit = std::chrono::milliseconds(1500);

  // Nothing when no server answers within the limit, and then failure, when given, says why
  // in words for the user. A server is never started for us.
  static std::unique_ptr<PulseConnection> Connect(std::chrono::milliseconds limit = ConnectLimit,
                                                  std::string* failure = nullptr);
  // The limit for a connection that the user waits for: ConnectLimit, or UnansweredLimit while
  // the server of the last connection made, in this process, did not answer it.
  static std::chrono::milliseconds OpenLimit();

  // Runs the close action set with OnClose, disconnects and stops the loop, on a thread of its
  // own so that a loop stuck in the library cannot hold up the caller for more than CloseLimit.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // The loop's lock, for calls from any thread but the loop's.
  class Lock {
   public:
    explicit Lock(PulseConnection& connection);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  pa_context* Context() const { return context_; }
  // Whether the server is still there: false once it went away or ended the connection.
  bool Ready();
  pa_threaded_mainloop* Loop() const { return loop_; }

  // With the lock held: waits until done() or the limit; true when done.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = CallLimit);
  // With the lock held: waits for the operations, all within one limit, and releases them;
  // false when one is missing or not finished in time.
  bool Finish(std::initializer_list<pa_operation*> operations,
              std::chrono::milliseconds limit = CallLimit);
  // A callback for a success-reporting call, to be passed with a bool* for the outcome; Finish
  // waits for it.
  static void StoreSuccess(pa_context* context, int success, void* outcome);
  // With the lock held: the capture sources, real inputs first, then the monitors of outputs,
  // each group in the server's order; nothing when the server does not answer within limit.
  std::optional<std::vector<PulseSource>> Sources(std::chrono::milliseconds limit = CallLimit);
  // With the lock held: the source of that name as it is now; nothing when it is gone.
  std::optional<PulseSource> Source(const std::string& name);
  // With the lock held: the playback sinks in the server's order; nothing when the server does
  // not answer.
  std::optional<std::vector<PulseSink>> Sinks();

  // Run first when the connection closes, with the lock held (a stream disconnects there);
  // keep stays alive until the loop has stopped, however long that takes, because the loop's
  // callbacks may still use it.
  void OnClose(std::function<void()> action, std::shared_ptr<void> keep);

 private:
  PulseConnection(pa_threaded_mainloop* loop, pa_context* context);

  pa_threaded_mainloop* loop_;
  pa_context* context_;
  std::function<void()> closeAction_;
  std::shared_ptr<void> keep_;
};

// What a stream of either direction needs of the loop, shared by capture and playback.

// With the lock held: waits until the server has the stream; true when it is ready to run.
bool AwaitStream(PulseConnection& connection, pa_stream* stream);
// With the lock held: ends a stream, its callbacks cleared first so that none comes after.
void EndStream(pa_stream* stream);
// With the lock held: corks or uncorks the stream, without waiting for the server.
void CorkStream(pa_stream* stream, bool cork);

// The buffer-done notifications of a device on the loop: made at once from the loop's own
// callbacks, or soon by the loop's thread when asked from another; none once the device is
// closed, which is said without the lock, so that a loop that never gives it back still
// notifies nothing.
class PulseNotifier {
 public:
  PulseNotifier(std::function<void()> notify, pa_threaded_mainloop* loop)
      : notify_(std::move(notify)), api_(pa_threaded_mainloop_get_api(loop)) {}

  // With the lock held: makes and frees what carries the later notifications.
  void Attach();
  void Detach();
  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }

  // From the loop's thread.
  void Now(std::size_t count);
  // From any thread, with the lock held.
  void Later(std::size_t count);

 private:
  static void Pending(pa_mainloop_api* api, pa_defer_event* event, void* notifier);

  const std::function<void()> notify_;
  pa_mainloop_api* const api_;
  std::atomic<bool> closed_{false};
  pa_defer_event* event_ = nullptr;
  std::size_t later_ = 0;
};

}  // namespace wavein
