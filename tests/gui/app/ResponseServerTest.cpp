// The response window on a private sound server whose output goes away during a sweep: the sink
// unloaded while the server runs on, and the server killed and started again on its socket.
// Either way the window says in words what happened and what to do, keeps the steps measured so
// far, and a new sweep runs once the output is back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "PulseServer.h"
#include "app/OutputBox.h"
#include "app/ResponseWindow.h"
#include "platform/wavein/pulse/PulseBackend.h"
#include "platform/waveout/pulse/PulseOutput.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/unit/pulse/Collector.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t Rate = 44100;

// The sink's monitor captured as the panel does, its frames handed to the window as they come.
class Capture {
 public:
  bool Open() {
    wavein::PulseBackend inputs;
    for (unsigned i = 0; i < inputs.DeviceCount(); ++i) {
      if (inputs.DeviceName(i) != PulseServer::MonitorDescription) continue;
      if (inputs.Open(i, {1, 2, Rate, 4 * Rate, 4, 16, 0}, collector_.Notify(), device_) !=
          wavein::WaveInResult::Ok) {
        return false;
      }
      collector_.Begin(*device_);
      return device_->Start() == wavein::WaveInResult::Ok;
    }
    return false;
  }
  ~Capture() {
    collector_.Stop();
    device_.reset();
  }
  // Lets the window take its output's notifications and what was captured since the last call.
  void Feed(app::ResponseWindow& window) {
    QCoreApplication::sendPostedEvents();
    const std::vector<int16_t> captured = collector_.Samples();
    window.Captured(std::span(captured).subspan(fed_), Rate);
    fed_ = captured.size();
    std::this_thread::sleep_for(10ms);
  }

 private:
  Collector collector_{8, 4096};
  std::unique_ptr<wavein::WaveInDevice> device_;
  std::size_t fed_ = 0;
};

// Feeds the window until done says so, or for at most limit; what done says then.
template <typename Done>
bool FeedUntil(Capture& capture, app::ResponseWindow& window, Done done,
               std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) capture.Feed(window);
  return done();
}

TEST(ResponseOnServer, AnOutputThatGoesAwayIsSaidInWordsAndTheStepsSoFarAreKept) {
  struct Case {
    const char* name;
    bool restart;      // the server killed and started anew, else the sink unloaded
    const char* said;  // the start of what the window says
  };
  const Case cases[] = {
      {"the sink unloaded", false,
       "The output stopped working: \"Kalvinta Output\" is not there any more; plug it in again, "
       "or choose another output"},
      {"the server killed and started again", true,
       "The output stopped working: the sound server stopped or was restarted; once it runs, "
       "start again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PulseServer server;
    if (server.Missing()) GTEST_SKIP() << server.Failure();
    ASSERT_TRUE(server.Running()) << server.Failure();
    ScratchFolder folder;
    ScriptedPrompts prompts;
    app::ResponseWindow window([] { return std::make_unique<waveout::PulseOutputBackend>(); },
                               [] { return std::optional<uint32_t>(Rate); },
                               folder.File("Kalvinta.ini"), prompts, '.');
    window.Output->setCurrentIndex(window.Output->findText("Kalvinta Output"));
    ASSERT_GE(window.Output->currentIndex(), 0);
    auto capture = std::make_unique<Capture>();
    ASSERT_TRUE(capture->Open());
    window.StartStop->click();
    ASSERT_TRUE(window.Running()) << window.State->text().toStdString();
    ASSERT_TRUE(FeedUntil(
        *capture, window, [&] { return window.Shown().size() >= 3; }, 20s))
        << window.State->text().toStdString();
    const std::vector<measure::ResponsePoint> before = window.Shown();

    if (c.restart) {
      server.Kill();
      ASSERT_TRUE(server.Restart()) << server.Failure();
    } else {
      server.Pactl("unload-module module-null-sink");
    }
    ASSERT_TRUE(FeedUntil(
        *capture, window, [&] { return !window.Running(); }, 5s))
        << "the sweep goes on playing into nothing";
    const std::string said = window.State->text().toStdString();
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_NE(said.find(" of 31 steps measured)"), std::string::npos) << said;
    const std::vector<measure::ResponsePoint> kept = window.Shown();
    ASSERT_GE(kept.size(), before.size()) << "the steps measured so far are kept";
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(kept[i].FrequencyHz, before[i].FrequencyHz);
      ASSERT_TRUE(kept[i].GainDb);
      EXPECT_NEAR(*kept[i].GainDb, 0, 0.05);
    }
    EXPECT_TRUE(window.ExportCsv->isEnabled());

    // Back again, the output plays a new sweep, listed afresh as the box does when it opens.
    if (!c.restart) continue;
    capture = std::make_unique<Capture>();
    ASSERT_TRUE(capture->Open());
    window.Output->ListAnew();
    window.StartStop->click();
    EXPECT_TRUE(FeedUntil(
        *capture, window, [&] { return window.Shown().size() >= 1; }, 20s))
        << window.State->text().toStdString();
    window.StartStop->click();
  }
}

}  // namespace
