#include <QTest>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/wavein/generator/GeneratorBackend.h"
#include "platform/wavein/generator/GeneratorDevice.h"
#include "tests/gui/app/RecordingFixture.h"
#include "tests/support/Soxi.h"

namespace {

using audio::BufferBytes;
using audio::FramesPerBuffer;
using Clock = std::chrono::steady_clock;

constexpr double Rate = 44100;

// The real signal generator, paced in real time, with a pass slower than a buffer lasts.
class OverloadTest : public RecordingFixture {
 protected:
  void SetUp() override {
    signal.A = {wavein::Waveform::Sawtooth, 441, 20000, 0};  // 100 frames a period
    signal.B = {wavein::Waveform::Sine, 50, 10000, 0};
    realDevices = [this](const settings::Settings&) {
      return std::unique_ptr<wavein::WaveInBackend>(
          std::make_unique<wavein::GeneratorBackend>(signal));
    };
    afterPass = [this] { std::this_thread::sleep_for(pass); };
    WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\nChannelL=1\n");
    ASSERT_TRUE(Start());
  }

  // Records for about the time given; the seconds that certainly and that at most passed
  // between the device's start and its stop.
  std::pair<double, double> Record(std::chrono::milliseconds length,
                                   const std::function<void()>& whileRecording = {}) {
    Define(record::TDataCapture::Continual, "60");
    prompts.QueueConfirm(true);
    const Clock::time_point before = Clock::now();
    window->Saving->click();
    const Clock::time_point started = Clock::now();
    EXPECT_TRUE(window->Session().Engine().CaptureRunning());
    QTest::qWait(static_cast<int>(length.count()));
    if (whileRecording) whileRecording();
    const Clock::time_point stopping = Clock::now();
    window->Saving->click();  // the user stops it
    const Clock::time_point after = Clock::now();
    EXPECT_FALSE(window->Session().Engine().CaptureRunning());
    const std::chrono::duration<double> least = stopping - started, most = after - before;
    return {least.count(), most.count()};
  }

  // The frames of the recording; only whole buffers, as the file's header says.
  std::size_t RecordedFrames() {
    const std::string recorded = Recorded();
    EXPECT_GT(recorded.size(), 44u);
    const std::size_t data = recorded.size() - 44;
    EXPECT_EQ(data % BufferBytes, 0u) << "only whole buffers";
    EXPECT_EQ(Soxi("-s", File()), std::to_string(data / 4));
    return data / 4;
  }

  wavein::GeneratorConfig signal;
  std::chrono::milliseconds pass{0};
};

TEST_F(OverloadTest, ASlowPassLosesNothingWhileTheRingHoldsOut) {
  pass = std::chrono::milliseconds(150);  // a buffer lasts 93 ms
  Record(std::chrono::milliseconds(2500));

  const std::size_t frames = RecordedFrames();
  EXPECT_GE(frames / FramesPerBuffer, 5u);
  // The ring falls behind by 57 ms a pass, well within its two seconds: the buffers, one after
  // the other, are one unbroken signal, none lost and none taken twice.
  std::vector<int16_t> expected(2 * frames);
  wavein::SignalGenerator(signal, 44100).Fill(expected.data(), frames);
  EXPECT_EQ(Recorded().substr(44), std::string(reinterpret_cast<const char*>(expected.data()),
                                               expected.size() * sizeof(int16_t)));
  EXPECT_EQ(window->Session().Engine().OverrunCount(), 0u);
  window.reset();
  EXPECT_EQ(LogText().find("Overruns recovered = "), std::string::npos);
}

TEST_F(OverloadTest, APassSlowerThanTheRingCanHoldCountsTheFramesLost) {
  pass = std::chrono::milliseconds(500);
  const auto [least, most] = Record(std::chrono::milliseconds(4000), [this] {
    // The status bar says that the recording lost frames; the panel keeps its own captions.
    const QString status = window->StatusBar1->currentMessage();
    ASSERT_TRUE(status.startsWith("Recording ") && status.contains(", frames lost: "))
        << status.toStdString();
    EXPECT_GE(status.section(' ', -1).toULongLong(), 1u);
    EXPECT_EQ(window->Saving->text(), "Stop saving");
  });

  const double recorded = static_cast<double>(RecordedFrames());
  const double lost = static_cast<double>(window->Session().Engine().OverrunCount());
  // What fell due is recorded, lost, or was still waiting when the capture stopped: in the
  // ring or in the buffers.
  const double waiting = wavein::RingSeconds * Rate + 2 * FramesPerBuffer;
  EXPECT_GT(lost, 0);
  EXPECT_LE(recorded + lost, most * Rate + FramesPerBuffer);
  EXPECT_GE(recorded + lost, least * Rate - waiting);
  window.reset();
  const std::string log = LogText();
  const auto line = log.rfind("Overruns recovered = ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_GT(std::stod(log.substr(line + 21)), FramesPerBuffer) << "frames, not occasions";
}

}  // namespace
