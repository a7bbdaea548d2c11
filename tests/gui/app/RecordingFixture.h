#pragma once

#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <vector>

#include "platform/ui/SpeedButton.h"
#include "platform/ui/RadioGroup.h"
#include "record/TDataCapture.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/ScratchFolder.h"

// The window with both channels on, ready for a recording defined in its dialog.
class RecordingFixture : public SoundMeterFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(StartWindow('.')); }

  // Each start records afresh: no take of an earlier case is there to be replaced.
  bool StartWindow(char decimalSeparator) {
    window.reset();
    std::filesystem::remove(File());
    WriteSettings(std::string(Minimal) + "[Program]\nChannelL=1\n");
    return Start(decimalSeparator);
  }

  // The dialog's controls as a user leaves them for the next recording.
  void Define(int recordType, const std::string& captureTime, int timeMeasure = 0,
              int samplingPeriod = 0) {
    record::TDataCapture& dialog = *window->DataCapture;
    dialog.SamplingType->SetItemIndex(recordType);
    dialog.CaptureTime->setText(QString::fromStdString(captureTime));
    dialog.TimeMeasure->SetItemIndex(timeMeasure);
    dialog.SamplingPeriod->SetItemIndex(samplingPeriod);
    dialog.NameOfFile->setText(QString::fromStdString(File()));
  }

  std::string File() const { return (folder / "recorded").string(); }
  std::string Recorded() const { return ReadWholeFile(File()); }

  // One buffer from the device, through the window's pass.
  void Feed(const std::vector<int16_t>& frames) {
    ASSERT_TRUE(Device().Complete(frames.data(), audio::FramesPerBuffer));
    Pump();
  }

  // Idle: the panel and the dialog as they are between recordings.
  void ExpectIdle() {
    EXPECT_FALSE(window->Saving->Down());
    EXPECT_EQ(window->Saving->text(), "Start saving");
    EXPECT_EQ(window->Saving->FontColor(), QColor(0, 128, 0));
    EXPECT_FALSE(window->MyTimer->isActive());
    EXPECT_TRUE(window->DataCapture->SamplingType->isEnabled());
  }
  void ExpectRecording() {
    EXPECT_TRUE(window->Saving->Down());
    EXPECT_EQ(window->Saving->text(), "Stop saving");
    EXPECT_EQ(window->Saving->FontColor(), QColor(255, 0, 0));
    EXPECT_TRUE(window->MyTimer->isActive());
    EXPECT_FALSE(window->DataCapture->SamplingType->isEnabled());
  }
  std::string Status() const { return window->StatusBar1->currentMessage().toStdString(); }
};
