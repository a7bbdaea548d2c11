#include <QTest>
#include <thread>

#include "platform/wavein/GeneratorBackend.h"
#include "tests/gui/app/RecordingFixture.h"
#include "tests/support/Soxi.h"

namespace {

using capture::BufferBytes;
using capture::FramesPerBuffer;

// The real signal generator, paced in real time, with a pass slower than a buffer lasts.
class OverloadTest : public RecordingFixture {
 protected:
  void SetUp() override {
    signal.A = {wavein::Waveform::Sawtooth, 441, 20000, 0};  // 100 frames a period
    signal.B = {wavein::Waveform::Sine, 50, 10000, 0};
    realDevices = [this](const Settings&) {
      return std::unique_ptr<wavein::WaveInBackend>(
          std::make_unique<wavein::GeneratorBackend>(signal));
    };
    afterPass = [this] {
      ++passes;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a buffer lasts 93 ms
    };
    WriteSettings(std::string(Minimal) + "[Program]\nDebug=1\nChannelL=1\n");
    ASSERT_TRUE(Start());
  }

  wavein::GeneratorConfig signal;
  int passes = 0;
};

TEST_F(OverloadTest, OverrunsAreCountedAndTheRecordingHoldsWholeBuffersInOrder) {
  Define(TDataCapture::Continual, "60");
  prompts.QueueConfirm(true);
  window->Saving->click();
  ASSERT_TRUE(window->Engine().CaptureRunning());
  QTest::qWait(2500);
  // The status bar says that the recording lost frames; the panel keeps its own captions.
  const QString status = window->StatusBar1->currentMessage();
  ASSERT_TRUE(status.startsWith("Recording, frames lost: ")) << status.toStdString();
  EXPECT_GE(status.section(' ', -1).toULongLong(), 1u);
  EXPECT_EQ(window->Saving->text(), "Stop saving");
  window->Saving->click();  // the user stops it
  ASSERT_FALSE(window->Engine().CaptureRunning());

  const std::string recorded = Recorded();
  ASSERT_GT(recorded.size(), 44u);
  const std::size_t data = recorded.size() - 44;
  EXPECT_EQ(data % BufferBytes, 0u) << "only whole buffers";
  const std::size_t buffers = data / BufferBytes;
  EXPECT_GE(buffers, 5u);
  EXPECT_EQ(Soxi("-s", File()), std::to_string(data / 4));
  // The generator's signal goes on only as frames are taken, so the buffers, one after the
  // other, are one unbroken signal: none lost in the program, none taken twice.
  std::vector<int16_t> expected(2 * buffers * FramesPerBuffer);
  wavein::SignalGenerator(signal, 44100).Fill(expected.data(), buffers * FramesPerBuffer);
  EXPECT_EQ(recorded.substr(44), std::string(reinterpret_cast<const char*>(expected.data()),
                                             expected.size() * sizeof(int16_t)));
  EXPECT_GE(window->Engine().OverrunCount(), 1u);
  window.reset();
  EXPECT_NE(LogText().find("Overruns recovered = "), std::string::npos);
}

}  // namespace
