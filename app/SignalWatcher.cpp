/*
 * Turns an asynchronous signal into an ordinary Qt signal: the handler's one-byte write wakes the
 * notifier on the pair's other end, and ReadSignals emits Received from the event loop.
 */
#include "app/SignalWatcher.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace app {

namespace {

std::atomic<int> HandlerSocket{-1};

// The socket never blocks: should it ever be full, the signals already in it tell enough.
void WriteSignalNumber(int signalNumber) {
  // The interrupted code may be about to read errno, which a failed write would change.
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  const ssize_t ignored = ::write(HandlerSocket.load(), &number, 1);
  (void)ignored;
  errno = savedErrno;
}

}  // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets_) != 0) {
    return;
  }
  // Set before any handler is installed, so the first signal already finds its socket.
  HandlerSocket.store(sockets_[0]);
  notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalWatcher::ReadSignals);

  struct sigaction action = {};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action as the handler is entered; SA_RESTART resumes
  // interrupted system calls that can be restarted.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int number : signalNumbers) {
    if (::sigaction(number, &action, nullptr) == 0) signalNumbers_.push_back(number);
  }
}

SignalWatcher::~SignalWatcher() {
  // Handlers go first, so that none writes to a closed descriptor.
  for (int number : signalNumbers_) std::signal(number, SIG_DFL);
  HandlerSocket.store(-1);
  delete notifier_;  // before the socket it watches is gone
  for (int socket : sockets_) {
    if (socket >= 0) ::close(socket);
  }
}

void SignalWatcher::ReadSignals() {
  // One wake-up may cover several signals: reads until the non-blocking socket is empty.
  unsigned char number = 0;
  while (::read(sockets_[1], &number, 1) == 1) emit Received(number);
}

}  // namespace app
