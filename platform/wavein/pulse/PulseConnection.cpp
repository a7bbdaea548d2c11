/*
 * Turns libpulse's asynchronous calls into blocking ones with a time limit. A caller takes the
 * lock, starts an operation and waits in WaitUntil, which gives the lock up while it sleeps;
 * callbacks on the loop's thread store results and signal the loop to wake it. Closing runs on a
 * detached thread, which owns what the loop still needs. The stream helpers and PulseNotifier rely
 * on the same lock and loop.
 */
#include "platform/wavein/pulse/PulseConnection.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace wavein {
namespace {

constexpr const char* ClientName = "Kalvinta and Devidozava";

// Whether the server of the last connection made did not answer it; from any thread.
std::atomic<bool> lastUnanswered{false};

// A timer of WaitUntil: it wakes the wait once the limit has passed.
struct Deadline {
  pa_threaded_mainloop* loop;
  bool passed = false;
};

// Runs on the loop's thread. The flag is set before the signal, so the woken wait sees that its
// time is up.
void DeadlinePassed(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
  auto* deadline = static_cast<Deadline*>(userdata);
  deadline->passed = true;
  pa_threaded_mainloop_signal(deadline->loop, 0);
}

void ContextChanged(pa_context*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// PA_CONTEXT_IS_GOOD holds for the connecting stages as well as for READY, so what settles is
// either readiness or an end such as FAILED or TERMINATED.
bool Settled(pa_context_state_t state) {
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

// A socket that nobody listens on is a server that is not running; anything else that ends the
// connection is the server's own refusal.
std::string ConnectFailure(int error) {
  if (error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_NOENTITY ||
      error == PA_ERR_INVALIDSERVER) {
    return "The sound server is not running: start it, or choose another input";
  }
  return std::string("The sound server refused the connection (") + pa_strerror(error) +
         "): choose another input";
}

// What a source listing collects, on the loop's thread.
struct Listing {
  std::vector<PulseSource> sources;
  bool ended = false;
};

// Copies everything out of info, because libpulse's structure and its strings are valid only
// during the callback.
PulseSource FromInfo(const pa_source_info& info) {
  PulseSource source;
  source.name = info.name;
  source.description = info.description != nullptr && info.description[0] != '\0'
                           ? info.description
                           : info.name;
  source.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
  source.rate = info.sample_spec.rate;
  for (uint32_t i = 0; i < info.n_ports; ++i) {
    source.ports.push_back({info.ports[i]->name, info.ports[i]->description});
  }
  if (info.active_port != nullptr) source.activePort = info.active_port->name;
  source.volume = info.volume;
  source.channelMap = info.channel_map;
  source.mute = info.mute != 0;
  return source;
}

void SourceListed(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* listing = static_cast<Listing*>(userdata);
  // A non-zero eol marks the end of the list or an error, and info holds no entry then, so this
  // test has to come before info is dereferenced.
  if (eol != 0) {
    listing->ended = true;
    return;
  }
  listing->sources.push_back(FromInfo(*info));
}

// Two entries of one name could not be told apart in the device box nor by the settings, so
// the later ones of a description get a number.
void MakeDescriptionsUnique(std::vector<PulseSource>& sources) {
  std::map<std::string, int> seen;
  for (PulseSource& source : sources) {
    // The count goes by the description before the number is added: three sources called "Mic"
    // become "Mic", "Mic (2)" and "Mic (3)".
    const int count = ++seen[source.description];
    if (count > 1) source.description += " (" + std::to_string(count) + ")";
  }
}

}  // namespace

std::unique_ptr<PulseConnection> PulseConnection::Connect(std::chrono::milliseconds limit,
                                                          std::string* failure) {
  std::string ignored;
  std::string& why = failure != nullptr ? *failure : ignored;
  // This reason stands for the early returns that set none of their own, such as a loop that
  // cannot be made or started.
  why = "The sound system does not work here: choose another input";
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  if (loop == nullptr) return nullptr;
  pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), ClientName);
  if (context == nullptr) {
    pa_threaded_mainloop_free(loop);
    return nullptr;
  }
  // From here on the destructor tears down whatever state the connection reached.
  std::unique_ptr<PulseConnection> connection(new PulseConnection(loop, context));
  pa_context_set_state_callback(context, ContextChanged, loop);
  // The loop's thread does not run yet, so the context can be used up to here without the lock.
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    why = ConnectFailure(pa_context_errno(context));
    return nullptr;
  }
  if (pa_threaded_mainloop_start(loop) < 0) return nullptr;
  // Declared after connection, so an early return below unlocks before the connection is
  // destroyed. The other way round, the closing thread could not get the lock and the destructor
  // would wait out CloseLimit.
  Lock lock(*connection);
  const bool settled =
      connection->WaitUntil([context] { return Settled(pa_context_get_state(context)); }, limit);
  // A refusal counts as an answer: only running out of time shortens the limit that OpenLimit
  // gives next.
  lastUnanswered = !settled;
  if (!settled) {
    why = NoAnswer;
    return nullptr;
  }
  if (pa_context_get_state(context) != PA_CONTEXT_READY) {
    why = ConnectFailure(pa_context_errno(context));
    return nullptr;
  }
  why.clear();
  return connection;
}

std::chrono::milliseconds PulseConnection::OpenLimit() {
  return lastUnanswered ? UnansweredLimit : ConnectLimit;
}

PulseConnection::PulseConnection(pa_threaded_mainloop* loop, pa_context* context)
    : loop_(loop), context_(context) {}

// The caller must not hold the loop's lock here, because the closing thread takes it.
PulseConnection::~PulseConnection() {
  struct Closing {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  // Shared with the thread, which may still write to it after the destructor has given up waiting
  // and returned.
  auto closing = std::make_shared<Closing>();
  std::thread([closing, loop = loop_, context = context_, action = std::move(closeAction_),
               keep = std::move(keep_)]() mutable {
    pa_threaded_mainloop_lock(loop);
    // The action comes before the disconnect because a stream has to be ended while its context
    // still exists.
    if (action) action();
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_unlock(loop);
    // Stopping waits for the loop's thread to finish, and that thread needs the lock to get there,
    // so the lock is given back first.
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    // Released only after the loop is freed, when no callback can use it any more, and before done
    // is set, so a caller that sees done knows this share is gone.
    keep.reset();
    {
      std::lock_guard lock(closing->mutex);
      closing->done = true;
    }
    closing->ended.notify_all();
  }).detach();
  std::unique_lock lock(closing->mutex);
  // The predicate covers a thread that finished before the wait began, as well as spurious
  // wake-ups.
  closing->ended.wait_for(lock, CloseLimit, [&] { return closing->done; });
}

bool PulseConnection::Ready() {
  Lock lock(*this);
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

PulseConnection::Lock::Lock(PulseConnection& connection) : loop_(connection.loop_) {
  pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

// Not for the loop's own thread, which would be waiting for itself. Whatever makes done() true
// must also signal the loop, or the wait notices it only at the deadline.
bool PulseConnection::WaitUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) {
  if (done()) return true;
  Deadline deadline{loop_};
  const auto usec = static_cast<pa_usec_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(limit).count());
  pa_time_event* timer = pa_context_rttime_new(context_, pa_rtclock_now() + usec, DeadlinePassed,
                                               &deadline);
  if (timer == nullptr) return false;
  while (!done() && !deadline.passed) pa_threaded_mainloop_wait(loop_);
  // The timer points at deadline on this stack frame, so it must be freed before returning.
  pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  // Asked once more, so a result that arrives together with the deadline still counts as done.
  return done();
}

bool PulseConnection::Finish(std::initializer_list<pa_operation*> operations,
                             std::chrono::milliseconds limit) {
  bool all = true;
  for (pa_operation* operation : operations) {
    if (operation == nullptr) {
      // A null operation is one that could not be started. It makes the result false, but the
      // others are still waited for and released.
      all = false;
      continue;
    }
    // An operation is done only after its last callback has returned, so its end is signalled
    // apart.
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* loop) {
          pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        loop_);
  }
  const bool finished = WaitUntil([operations] {
    return std::none_of(operations.begin(), operations.end(), [](pa_operation* operation) {
      return operation != nullptr && pa_operation_get_state(operation) == PA_OPERATION_RUNNING;
    });
  }, limit);
  for (pa_operation* operation : operations) {
    if (operation == nullptr) continue;
    // Cancelling keeps a late callback from writing into the caller's local variables, such as the
    // Listing in Sources, after they are gone.
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
  }
  return all && finished;
}

void PulseConnection::StoreSuccess(pa_context*, int success, void* outcome) {
  *static_cast<bool*>(outcome) = success != 0;
}

std::optional<std::vector<PulseSource>> PulseConnection::Sources(std::chrono::milliseconds limit) {
  Listing listing;
  // Finish accepts any operation that is no longer running, a cancelled one included, so ended is
  // checked as well to know that the list came to its end.
  if (!Finish({pa_context_get_source_info_list(context_, SourceListed, &listing)}, limit) ||
      !listing.ended) {
    return std::nullopt;
  }
  std::stable_partition(listing.sources.begin(), listing.sources.end(),
                        [](const PulseSource& source) { return !source.monitor; });
  // Numbered after the partition, so when an input and a monitor share a description, the input
  // keeps the plain one.
  MakeDescriptionsUnique(listing.sources);
  return std::move(listing.sources);
}

std::optional<PulseSource> PulseConnection::Source(const std::string& name) {
  Listing listing;
  // An unknown name ends the listing without an entry, so what counts here is whether a source
  // arrived, not ended.
  if (!Finish({pa_context_get_source_info_by_name(context_, name.c_str(), SourceListed,
                                                  &listing)}) ||
      listing.sources.empty()) {
    return std::nullopt;
  }
  return std::move(listing.sources.front());
}

std::optional<std::vector<PulseSink>> PulseConnection::Sinks() {
  struct SinkListing {
    std::vector<PulseSink> sinks;
    bool ended = false;
  } listing;
  // Captures nothing, so that it converts to the plain function pointer libpulse takes; the
  // listing travels in userdata.
  const auto listed = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* into = static_cast<SinkListing*>(userdata);
    if (eol != 0) {
      into->ended = true;
      return;
    }
    const bool described = info->description != nullptr && info->description[0] != '\0';
    into->sinks.push_back(
        {info->name, described ? info->description : info->name, info->sample_spec.rate});
  };
  if (!Finish({pa_context_get_sink_info_list(context_, listed, &listing)}) || !listing.ended) {
    return std::nullopt;
  }
  return std::move(listing.sinks);
}

void PulseConnection::OnClose(std::function<void()> action, std::shared_ptr<void> keep) {
  closeAction_ = std::move(action);
  keep_ = std::move(keep);
}

// The stream needs a state callback that signals the loop, set beforehand, for the wait to wake in
// time. Leaving the two pending states may also mean failure, hence the final check for READY.
bool AwaitStream(PulseConnection& connection, pa_stream* stream) {
  return connection.WaitUntil([stream] {
    return pa_stream_get_state(stream) != PA_STREAM_CREATING &&
           pa_stream_get_state(stream) != PA_STREAM_UNCONNECTED;
  }) && pa_stream_get_state(stream) == PA_STREAM_READY;
}

void EndStream(pa_stream* stream) {
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

void CorkStream(pa_stream* stream, bool cork) {
  // Dropping the reference does not cancel the request; it goes on without anyone waiting for it.
  if (pa_operation* operation = pa_stream_cork(stream, cork ? 1 : 0, nullptr, nullptr)) {
    pa_operation_unref(operation);
  }
}

void PulseNotifier::Attach() {
  event_ = api_->defer_new(api_, Pending, this);
  // A new defer event starts enabled, so it is switched off until Later has something to deliver.
  api_->defer_enable(event_, 0);
}

// Notifications still waiting are dropped with the event, and Later does nothing from then on. A
// second call, or one without Attach, does no harm.
void PulseNotifier::Detach() {
  if (event_ != nullptr) api_->defer_free(event_);
  event_ = nullptr;
}

void PulseNotifier::Now(std::size_t count) {
  // closed_ is read before each call because Close may come from another thread in the middle of a
  // batch.
  for (std::size_t i = 0; i < count && notify_ && !closed_; ++i) notify_();
}

void PulseNotifier::Later(std::size_t count) {
  if (count == 0 || event_ == nullptr) return;
  // Requests add up until the loop gets round to them: Later(2) followed by Later(1) gives three
  // notifications in one pass.
  later_ += count;
  api_->defer_enable(event_, 1);
}

void PulseNotifier::Pending(pa_mainloop_api* api, pa_defer_event* event, void* userdata) {
  auto* notifier = static_cast<PulseNotifier*>(userdata);
  // An enabled defer event fires on every pass of the loop, so it is disabled first. With later_
  // also emptied before the calls, a Later made from within a notification enables it again and is
  // not lost.
  api->defer_enable(event, 0);
  notifier->Now(std::exchange(notifier->later_, 0));
}

}  // namespace wavein
