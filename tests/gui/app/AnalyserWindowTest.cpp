// The analyser window beside the front panel: how it opens, what it reads of the buffers, how
// it follows Hold and single shot, what it keeps in the settings file, and that the offline tool
// gives the same figures for the same buffer.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "app/AnalyserWindow.h"
#include "app/ScopeImage.h"
#include "platform/profile/ProfileFile.h"
#include "platform/ui/SpeedButton.h"
#include "record/WavHeader.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/UnusualFiles.h"

namespace {

using capture::FramesPerBuffer;

// A: a 1 kHz sine of 8000 counts with 1 % of third harmonic; B: 200 Hz of 4000 counts over a
// DC of 1000.
std::vector<int16_t> SineBuffer() {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  for (int i = 0; i < FramesPerBuffer; ++i) {
    const double t = i / 44100.0;
    const double w = 2 * std::numbers::pi;
    frames[2 * i] = int16_t(std::lround(8000 * std::sin(w * 1000 * t) + 80 * std::sin(w * 3000 * t)));
    frames[2 * i + 1] = int16_t(std::lround(1000 + 4000 * std::sin(w * 200 * t + 1)));
  }
  return frames;
}

class AnalyserWindowTest : public SoundMeterFixture {
 protected:
  void SetUp() override {
    WriteSettings(std::string(Minimal) + "[Program]\nChannelL=1\n");
    ASSERT_TRUE(Start());
    window->StartStopClick();
  }
  void Feed(const std::vector<int16_t>& frames) {
    ASSERT_TRUE(Device().Complete(frames.data(), FramesPerBuffer));
    Pump();
  }
  AnalyserWindow& Open() {
    window->AnalyserClick();
    return *window->Analyser();
  }
};

TEST_F(AnalyserWindowTest, OpensFromTheScopeMenuAndFromF2) {
  // Closed, the panel's passes make no analyser at all.
  Feed(SineBuffer());
  EXPECT_EQ(window->Analyser(), nullptr);

  window->show();
  QTest::mouseClick(window->Oscilloscope, Qt::RightButton, {}, QPoint(100, 100));
  ASSERT_TRUE(window->ScopeMenu->isVisible());
  const QList<QAction*> entries = window->ScopeMenu->actions();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), "Save picture…");
  EXPECT_EQ(entries[1]->text(), "Analyser…");
  window->ScopeMenu->hide();
  EXPECT_TRUE(prompts.Calls().empty()) << "the right button alone saves nothing";

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window->StartStop, Qt::Key_F2);
  ASSERT_NE(window->Analyser(), nullptr);
  EXPECT_TRUE(window->Analyser()->isVisible());
  window->Analyser()->close();
  entries[1]->trigger();
  EXPECT_TRUE(window->Analyser()->isVisible());
}

TEST_F(AnalyserWindowTest, ReadsEachBufferAndKeepsTheLastUnderHold) {
  AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  const AnalyserResult& result = analyser.Result();
  ASSERT_TRUE(result.Calibrated);
  const double volts = window->Config().Cal.VoltsPerCount;
  EXPECT_NEAR(result.A.Levels.Rms, 8000.25 / std::numbers::sqrt2 * volts, 8000 * volts * 1e-3);
  EXPECT_NEAR(*result.A.FrequencyHz, 1000.0, 0.02);
  EXPECT_NEAR(100 * *result.A.Harmonics->Thd, 1.0, 0.02);
  EXPECT_NEAR(result.B.Levels.Dc, 1000 * volts, 40 * volts);
  EXPECT_NEAR(*result.B.FrequencyHz, 200.0, 0.02);
  EXPECT_EQ(analyser.Cell("Frequency", 0), "1000.00 Hz");
  EXPECT_EQ(analyser.Cell("Frequency", 1), "200.00 Hz");

  window->Hold->click();
  std::vector<int16_t> silence(2 * FramesPerBuffer, 0);
  Feed(silence);
  EXPECT_NEAR(*analyser.Result().A.FrequencyHz, 1000.0, 0.02) << "held: the last results stay";
  EXPECT_EQ(analyser.State->text(), "Held");
  window->Hold->click();
  Feed(silence);
  EXPECT_FALSE(analyser.Result().A.FrequencyHz);
  EXPECT_EQ(analyser.Cell("Frequency", 0), "no signal");

  // A channel switched off on the panel is off here too.
  window->ChB->click();
  Feed(SineBuffer());
  EXPECT_FALSE(analyser.Result().B.On);
  EXPECT_EQ(analyser.Cell("RMS", 1), "");
}

TEST_F(AnalyserWindowTest, FollowsTheTimeBase) {
  AnalyserWindow& analyser = Open();
  window->T2k->click();
  Feed(SineBuffer());
  EXPECT_EQ(analyser.Result().SampleRate, 2000u);
  // The same samples at 2000 Hz: 1000 Hz became 1000 x 2000 / 44100.
  EXPECT_NEAR(*analyser.Result().A.FrequencyHz, 1000.0 * 2000 / 44100, 0.01);
}

TEST_F(AnalyserWindowTest, SingleShotHoldsThePanelOnATriggeredBuffer) {
  AnalyserWindow& analyser = Open();
  analyser.SingleShot->click();
  window->TriggerEnable->click();
  // Silence finds no trigger: nothing is held.
  Feed(std::vector<int16_t>(2 * FramesPerBuffer, 0));
  EXPECT_FALSE(window->Hold->Down());
  window->TrigLevelL->setValue(window->Config().Cal.MaxLevel - 1000);
  Feed(SineBuffer());
  EXPECT_TRUE(window->Hold->Down());
  EXPECT_EQ(window->Hold->text().toStdString(), window->Config().Panel.Release);
  EXPECT_NEAR(*analyser.Result().A.FrequencyHz, 1000.0, 0.02);
}

TEST_F(AnalyserWindowTest, KeepsPlaceAndChoicesInTheSettingsFile) {
  {
    AnalyserWindow& analyser = Open();
    analyser.setGeometry(40, 50, 700, 500);
    analyser.WindowChoice->setCurrentIndex(1);
    analyser.AverageChoice->setValue(8);
    analyser.AxisChoice->setCurrentIndex(1);
    analyser.close();
  }
  const std::string ini = (folder / "Kalvinta.ini").string();
  const profile::ProfileFile file = profile::ProfileFile::Load(ini);
  EXPECT_EQ(file.ReadString("Analyser", "Window", ""), "FlatTop");
  EXPECT_EQ(file.ReadInteger("Analyser", "Average", 0), 8);
  EXPECT_EQ(file.ReadInteger("Analyser", "Width", 0), 700);
  EXPECT_EQ(file.ReadString("Devices", "Device Name", ""), "Signal generator")
      << "the rest of the file stays";

  AnalyserWindow again(ini, prompts, '.');
  EXPECT_EQ(again.WindowChoice->currentIndex(), 1);
  EXPECT_EQ(again.AverageChoice->value(), 8);
  EXPECT_EQ(again.AxisChoice->currentIndex(), 1);
  EXPECT_EQ(again.geometry().size(), QSize(700, 500));
}

std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char chunk[4096];
  size_t read = 0;
  while (pipe != nullptr && (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
    output.append(chunk, read);
  }
  if (pipe != nullptr) ::pclose(pipe);
  return output;
}

TEST_F(AnalyserWindowTest, TheToolGivesTheWindowsFiguresForTheSameBuffer) {
  AnalyserWindow& analyser = Open();
  analyser.WindowChoice->setCurrentIndex(1);
  analyser.SaveSettings();  // the tool reads the window's choice from the settings file
  const std::vector<int16_t> frames = SineBuffer();
  Feed(frames);

  const std::string wav = (folder / "same.wav").string();
  {
    const record::WavHeaderBytes header =
        record::SerializeWavHeader({44100, 2, 16}, 36 + capture::BufferBytes, capture::BufferBytes);
    std::FILE* out = std::fopen(wav.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fwrite(frames.data(), 1, capture::BufferBytes, out);
    std::fclose(out);
  }
  const std::string windowCsv = (folder / "window.csv").string();
  const std::string toolCsv = (folder / "tool.csv").string();
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(windowCsv), 1});
  analyser.ExportCsv->click();
  const std::string stats = Output(std::string(KALVINTA_MEASURE) + " --ini '" +
                                   (folder / "Kalvinta.ini").string() + "' --stats --spectrum 0 '" +
                                   toolCsv + "' '" + wav + "' 2>&1");

  EXPECT_EQ(ReadWholeFile(toolCsv), ReadWholeFile(windowCsv));
  std::istringstream lines(stats);
  std::string header, line;
  std::getline(lines, header);
  const AnalyserChannel* channels[] = {&analyser.Result().A, &analyser.Result().B};
  for (const AnalyserChannel* channel : channels) {
    ASSERT_TRUE(std::getline(lines, line)) << stats;
    std::istringstream fields(line);
    std::string buffer, name;
    double dc, rectified, rms, acRms, min, max, peakToPeak, crest, hertz, thd, thdn;
    fields >> buffer >> name >> dc >> rectified >> rms >> acRms >> min >> max >> peakToPeak >>
        crest >> hertz >> thd >> thdn;
    ASSERT_TRUE(fields) << line;
    const SignalLevels& l = channel->Levels;
    const auto same = [](double printed, double shown) {
      EXPECT_NEAR(printed, shown, std::abs(shown) * 1e-6 + 1e-12);
    };
    same(dc, l.Dc);
    same(rectified, l.MeanRectified);
    same(rms, l.Rms);
    same(acRms, l.AcRms);
    same(min, l.Min);
    same(max, l.Max);
    same(peakToPeak, l.PeakToPeak);
    same(crest, *l.Crest);
    same(hertz, *channel->FrequencyHz);
    same(thd, 100 * *channel->Harmonics->Thd);
    same(thdn, 100 * *channel->Harmonics->Thdn);
  }
}

// Both exports replace a file only when it is a regular one: a FIFO would hold the window for
// good, a device or a folder is no place for a spectrum. Each is refused by name, with the
// reason, and left as it was; a regular file is replaced whole.
TEST_F(AnalyserWindowTest, TheSpectrumExportsWriteOnlyRegularFiles) {
  AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  for (const bool csv : {true, false}) {
    const std::filesystem::path here = folder / (csv ? "csv" : "png");
    std::filesystem::create_directory(here);
    QPushButton* button = csv ? analyser.ExportCsv : analyser.ExportPng;
    for (const UnusualFile& special : MakeUnusualFiles(here, false, csv ? ".csv" : ".png")) {
      SCOPED_TRACE(special.kind);
      const std::string before = Describe(special.path);
      prompts = ui::ScriptedPrompts();
      prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(special.path), 1});
      button->click();
      ASSERT_EQ(prompts.Calls().size(), 2u);
      EXPECT_EQ(prompts.Calls()[1].kind, ui::ScriptedPrompts::Kind::Error);
      EXPECT_TRUE(prompts.Calls()[1].text.startsWith(
          QString::fromStdString("Unable to write " + special.path + ": ")));
      EXPECT_TRUE(prompts.Calls()[1].text.contains("not a regular file"))
          << prompts.Calls()[1].text.toStdString();
      EXPECT_EQ(Describe(special.path), before);
    }
    const auto entries = [&here] {
      return std::distance(std::filesystem::directory_iterator(here),
                           std::filesystem::directory_iterator());
    };
    const std::string plain = (here / (csv ? "old.csv" : "old.png")).string();
    WriteWholeFile(plain, "an older export");
    const auto entriesBefore = entries();
    prompts = ui::ScriptedPrompts();
    prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(plain), 1});
    button->click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    const std::string written = ReadWholeFile(plain);
    EXPECT_EQ(written.substr(0, csv ? 4 : 8), csv ? "Freq" : "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(entries(), entriesBefore) << "no temporary left behind";
  }
}

}  // namespace
