#pragma once

#include <string>

#include "measure/BufferAnalysis.h"
#include "platform/canvas/Canvas.h"
#include "scope/BufferPass.h"

namespace session {

// What the capture session needs of the panel that shows it: the controls a pass reads, the
// picture it draws on, and where its results and its log lines go. Every call is made on the
// UI thread except PostBufferDone and
// PostListingAnswered.
class SessionView {
 public:
  virtual ~SessionView() = default;

  // The debug log.
  virtual void Log(const std::string& line, bool flush) = 0;
  // Called on the device's thread for every buffer it hands back: the session's BufferDone is
  // to run on the UI thread, in the view's turn.
  virtual void PostBufferDone() = 0;
  // Called on any thread when a listing of the devices that was left on its way has answered:
  // the session's ListingAnswered is to run on the UI thread, in the view's turn.
  virtual void PostListingAnswered() = 0;
  // Lets pending messages run; any of them may end the program.
  virtual void LetMessagesRun() = 0;

  // The capture was started or stopped (or refused to start), as the Start/Stop button shows.
  virtual void ShowCaptureRunning(bool running) = 0;

  // The controls that one buffer pass reads, as they stand now.
  virtual measure::PanelSnapshot TakeSnapshot() const = 0;
  virtual scope::TraceControls TakeTraceControls() const = 0;
  // The scope's picture, which the pass draws on.
  virtual canvas::Canvas& Picture() = 0;
  // What a pass over a whole buffer measured; pictureChanged unless the panel is held.
  virtual void ShowPass(const measure::AnalysisResult& result, bool pictureChanged) = 0;
  // A consumer of the pass asked for the picture to be held, as the Hold button does.
  virtual void HoldPicture() = 0;
};

}  // namespace session
