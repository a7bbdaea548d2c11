#pragma once

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace app {

// Brings termination signals to the UI thread, so that the program can take its ordinary way
// out (a running recording is ended with everything written kept). The handler only writes the
// signal's number into a socket pair, which the UI thread reads; that is all a handler may
// safely do. A second signal of the same kind ends the program at once, should the ordinary
// way hang. One watcher at a time; if the socket pair cannot be had, the signals keep their
// default action.
class SignalWatcher : public QObject {
  Q_OBJECT
 public:
  explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
  // Gives the signals their default action back.
  ~SignalWatcher() override;
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 signals:
  void Received(int signalNumber);

 private:
  void ReadSignals();

  std::vector<int> signalNumbers_;
  int sockets_[2] = {-1, -1};  // written by the handler, read by the UI thread
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
