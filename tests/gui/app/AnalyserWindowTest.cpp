// The analyser window beside the front panel: how it opens, what it reads of the buffers, how
// it follows Hold and single shot, what it keeps in the settings file, and that the offline tool
// gives the same figures for the same buffer.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>

#include "app/AnalyserWindow.h"
#include "app/FrequencyPlot.h"
#include "app/MeasurementTable.h"
#include "app/ScopeImage.h"
#include "measure/SiText.h"
#include "platform/profile/ProfileFile.h"
#include "platform/ui/SpeedButton.h"
#include "record/WavHeader.h"
#include "tests/gui/app/SoundMeterFixture.h"
#include "tests/support/UnusualFiles.h"

namespace {

using audio::FramesPerBuffer;

const QString Dash = QString::fromUtf8("\u2014");
const QString Minus = QString::fromUtf8("\u2212");

// A: a 1 kHz sine of 8000 counts with 1 % of third harmonic; B: 200 Hz of 4000 counts over a
// DC of 1000.
std::vector<int16_t> SineBuffer() {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  for (int i = 0; i < FramesPerBuffer; ++i) {
    const double t = i / 44100.0;
    const double w = 2 * std::numbers::pi;
    frames[2 * i] =
        int16_t(std::lround(8000 * std::sin(w * 1000 * t) + 80 * std::sin(w * 3000 * t)));
    frames[2 * i + 1] = int16_t(std::lround(1000 + 4000 * std::sin(w * 200 * t + 1)));
  }
  return frames;
}

// One buffer of each channel's signal in counts, from frame `first` of a signal that runs on
// over consecutive buffers.
std::vector<int16_t> Buffer(const std::function<double(int64_t)>& a,
                            const std::function<double(int64_t)>& b, int64_t first = 0) {
  std::vector<int16_t> frames(2 * FramesPerBuffer);
  for (int i = 0; i < FramesPerBuffer; ++i) {
    frames[2 * i] = int16_t(std::lround(a(first + i)));
    frames[2 * i + 1] = int16_t(std::lround(b(first + i)));
  }
  return frames;
}

// A sine at 44100 Hz of the amplitude in counts, with a share of its third harmonic.
std::function<double(int64_t)> Sine(double hertz, double amplitude, double third = 0.0) {
  return [=](int64_t frame) {
    const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(frame) / 44100.0;
    return amplitude * (std::sin(phase) + third * std::sin(3 * phase));
  };
}

// Every text of both tables: none may be a number that is not one.
std::vector<QString> AllCells(const app::AnalyserWindow& analyser) {
  std::vector<QString> cells;
  for (const app::MeasurementTable* table : {analyser.Table, analyser.Harmonics}) {
    for (int row = 0; row < table->RowCount(); ++row) {
      for (int column = 0; column < table->ColumnCount(); ++column) {
        cells.push_back(table->Text(row, column));
        if (table->Text(row, column) == Dash) {
          EXPECT_FALSE(table->Reason(row, column).isEmpty())
              << "a dash with no reason, row " << row << " column " << column;
        }
      }
    }
  }
  return cells;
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
  app::AnalyserWindow& Open() {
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
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[0]->text(), "Save picture…");
  EXPECT_EQ(entries[1]->text(), "Analyser…");
  EXPECT_EQ(entries[2]->text(), "Signal generator…");
  EXPECT_EQ(entries[3]->text(), "Frequency response…");
  EXPECT_EQ(entries[4]->text(), "Calibration…");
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
  app::AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  const measure::AnalyserResult& result = analyser.Result();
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
  EXPECT_EQ(analyser.Cell("Frequency", 0), Dash);
  EXPECT_EQ(analyser.Reason("Frequency", 0), "No signal");

  // A channel switched off on the panel is off here too.
  window->ChB->click();
  Feed(SineBuffer());
  EXPECT_FALSE(analyser.Result().B.On);
  EXPECT_EQ(analyser.Cell("RMS", 1), "");
}

TEST_F(AnalyserWindowTest, FollowsTheTimeBase) {
  app::AnalyserWindow& analyser = Open();
  window->T2k->click();
  Feed(SineBuffer());
  EXPECT_EQ(analyser.Result().SampleRate, 2000u);
  // The same samples at 2000 Hz: 1000 Hz became 1000 x 2000 / 44100.
  EXPECT_NEAR(*analyser.Result().A.FrequencyHz, 1000.0 * 2000 / 44100, 0.01);
}

TEST_F(AnalyserWindowTest, SingleShotHoldsThePanelOnATriggeredBuffer) {
  app::AnalyserWindow& analyser = Open();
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
    app::AnalyserWindow& analyser = Open();
    analyser.setGeometry(40, 50, 800, 560);
    analyser.WindowChoice->setCurrentIndex(1);
    analyser.LengthChoice->setCurrentIndex(2);
    analyser.AverageChoice->setValue(8);
    analyser.BandwidthChoice->setCurrentIndex(1);
    analyser.AWeighting->setChecked(true);
    analyser.UnitChoice->setCurrentIndex(3);
    analyser.ScaleChoice->setCurrentIndex(1);
    analyser.AxisChoice->setCurrentIndex(1);
    analyser.PeakHold->setChecked(true);
    Feed(SineBuffer());
    analyser.SetReference->click();
    analyser.close();
  }
  const std::string ini = (folder / "Kalvinta.ini").string();
  const profile::ProfileFile file = profile::ProfileFile::Load(ini);
  EXPECT_EQ(file.ReadString("Analyser", "Window", ""), "FlatTop");
  EXPECT_EQ(file.ReadInteger("Analyser", "Average", 0), 8);
  EXPECT_EQ(file.ReadInteger("Analyser", "Points", 0), 16384);
  EXPECT_EQ(file.ReadString("Analyser", "Bandwidth", ""), "22-22000");
  EXPECT_EQ(file.ReadString("Analyser", "Weighting", ""), "A");
  EXPECT_EQ(file.ReadString("Analyser", "LevelUnit", ""), "dBr");
  EXPECT_EQ(file.ReadString("Analyser", "Scale", ""), "Density");
  EXPECT_GT(file.ReadFloat("Analyser", "Reference", 0.0, '.'), 0.0);
  EXPECT_EQ(file.ReadInteger("Analyser", "Width", 0), 800);
  EXPECT_EQ(file.ReadString("Devices", "Device Name", ""), "Signal generator")
      << "the rest of the file stays";

  app::AnalyserWindow again(ini, prompts, '.');
  EXPECT_EQ(again.WindowChoice->currentIndex(), 1);
  EXPECT_EQ(again.LengthChoice->currentText(), "16384 points");
  EXPECT_EQ(again.AverageChoice->value(), 8);
  EXPECT_EQ(again.BandwidthChoice->currentIndex(), 1);
  EXPECT_TRUE(again.AWeighting->isChecked());
  EXPECT_EQ(again.UnitChoice->currentText(), "dBr");
  EXPECT_EQ(again.ScaleChoice->currentIndex(), 1);
  EXPECT_EQ(again.AxisChoice->currentIndex(), 1);
  EXPECT_TRUE(again.PeakHold->isChecked());
  EXPECT_EQ(again.geometry().size(), QSize(800, 560));
}

// Runs a shell command and returns what it writes to standard output, or nothing if it cannot be
// started. The exit status is dropped, so a failure has to show in the text. pclose waits for the
// command to end, so files it writes are complete on return.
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
  app::AnalyserWindow& analyser = Open();
  analyser.WindowChoice->setCurrentIndex(1);
  analyser.SaveSettings();  // the tool reads the window's choice from the settings file
  const std::vector<int16_t> frames = SineBuffer();
  Feed(frames);

  const std::string wav = (folder / "same.wav").string();
  {
    const record::WavHeaderBytes header =
        record::SerializeWavHeader({44100, 2, 16}, 36 + audio::BufferBytes, audio::BufferBytes);
    std::FILE* out = std::fopen(wav.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(header.data(), 1, header.size(), out);
    std::fwrite(frames.data(), 1, audio::BufferBytes, out);
    std::fclose(out);
  }
  const std::string windowCsv = (folder / "window.csv").string();
  const std::string toolCsv = (folder / "tool.csv").string();
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(windowCsv), 1});
  analyser.ExportCsv->click();
  const std::string stats =
      Output(std::string(KALVINTA_MEASURE) + " --ini '" + (folder / "Kalvinta.ini").string() +
             "' --stats --spectrum 0 '" + toolCsv + "' '" + wav + "' 2>&1");

  EXPECT_EQ(ReadWholeFile(toolCsv), ReadWholeFile(windowCsv));
  std::istringstream lines(stats);
  std::string header, line;
  std::getline(lines, header);
  const measure::AnalyserChannel* channels[] = {&analyser.Result().A, &analyser.Result().B};
  for (const measure::AnalyserChannel* channel : channels) {
    ASSERT_TRUE(std::getline(lines, line)) << stats;
    std::istringstream fields(line);
    std::string buffer, name;
    double dc, rectified, rms, acRms, min, max, peakToPeak, crest, hertz, thd, thdn;
    fields >> buffer >> name >> dc >> rectified >> rms >> acRms >> min >> max >> peakToPeak >>
        crest >> hertz >> thd >> thdn;
    ASSERT_TRUE(fields) << line;
    const measure::SignalLevels& l = channel->Levels;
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
  app::AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  for (const bool csv : {true, false}) {
    const std::filesystem::path here = folder / (csv ? "csv" : "png");
    std::filesystem::create_directory(here);
    QPushButton* button = csv ? analyser.ExportCsv : analyser.ExportPng;
    for (const UnusualFile& special : MakeUnusualFiles(here, false, csv ? ".csv" : ".png")) {
      SCOPED_TRACE(special.kind);
      const std::string before = Describe(special.path);
      prompts = ScriptedPrompts();
      prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(special.path), 1});
      button->click();
      ASSERT_EQ(prompts.Calls().size(), 2u);
      EXPECT_EQ(prompts.Calls()[1].kind, ScriptedPrompts::Kind::Error);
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
    prompts = ScriptedPrompts();
    prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(plain), 1});
    button->click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    const std::string written = ReadWholeFile(plain);
    EXPECT_EQ(written.substr(0, csv ? 4 : 8), csv ? "Freq" : "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(entries(), entriesBefore) << "no temporary left behind";
  }
}

// Where a figure does not exist the table shows a dash, and the reason where the mouse rests on
// it; never a 0 that reads as a perfect result, never a nan or an infinity.
TEST_F(AnalyserWindowTest, AnAbsentFigureIsADashWithItsReason) {
  app::AnalyserWindow& analyser = Open();
  struct Case {
    const char* Name;
    std::vector<int16_t> Frames;
    bool Frequency;      // whether the frequency is there
    const char* Reason;  // a word of why THD is absent
  };
  uint32_t noise = 12345;
  const auto bit = [&](int64_t) {
    noise = noise * 1664525u + 1013904223u;
    return (noise >> 31) ? 1.0 : -1.0;
  };
  const Case cases[] = {
      {"12 kHz, no harmonic below Nyquist", Buffer(Sine(12000, 8000), Sine(12000, 8000)), true,
       "harmonic"},
      {"silence", Buffer([](int64_t) { return 0.0; }, [](int64_t) { return 0.0; }), false,
       "signal"},
      {"single-bit dither", Buffer(bit, bit), false, "tone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Feed(c.Frames);
    for (const QString& cell : AllCells(analyser)) {
      EXPECT_FALSE(cell.contains("nan", Qt::CaseInsensitive) ||
                   cell.contains("inf", Qt::CaseInsensitive))
          << cell.toStdString();
    }
    for (const char* row : {"THD", "THD level", "THD+N", "THD+N level", "SINAD"}) {
      EXPECT_EQ(analyser.Cell(row, 0), Dash) << row;
      EXPECT_TRUE(analyser.Reason(row, 0).contains(c.Reason))
          << analyser.Reason(row, 0).toStdString();
    }
    EXPECT_EQ(analyser.Cell("Frequency", 0) != Dash, c.Frequency);
    EXPECT_EQ(analyser.HarmonicCell(3, 0), Dash);
    EXPECT_TRUE(analyser.Hint->isHidden()) << "no longer transform would help";
  }
}

// A clean full-scale 16-bit tone, wherever it falls between two bins, reads the SINAD of its
// quantisation (98 dB), not a floor of the method.
TEST_F(AnalyserWindowTest, AFullScaleSixteenBitToneReadsItsSinad) {
  app::AnalyserWindow& analyser = Open();
  for (const double offset : {0.0, 0.25, 0.5}) {
    SCOPED_TRACE(offset);
    const auto tone = Sine((93 + offset) * 44100.0 / FramesPerBuffer, 32767);
    Feed(Buffer(tone, tone));
    const QString sinad = analyser.Cell("SINAD", 0);
    ASSERT_TRUE(sinad.endsWith(" dB")) << sinad.toStdString();
    EXPECT_GE(sinad.section(' ', 0, 0).toDouble(), 97.0) << sinad.toStdString();
  }
}

// A mains tone lies a few bins up in one buffer's transform: the table says so, and the
// longest transform gives its distortion, harmonic by harmonic.
TEST_F(AnalyserWindowTest, ALongerTransformGivesTheDistortionOfAMainsTone) {
  app::AnalyserWindow& analyser = Open();
  const auto tone = Sine(50, 8000, 0.01);
  Feed(Buffer(tone, tone));
  EXPECT_EQ(analyser.Cell("THD", 0), Dash);
  EXPECT_FALSE(analyser.Hint->isHidden());
  EXPECT_TRUE(analyser.Hint->text().contains("longer transform"))
      << analyser.Hint->text().toStdString();
  EXPECT_NE(analyser.Cell("Frequency", 0), Dash) << "the frequency is there all the same";

  analyser.LengthChoice->setCurrentIndex(analyser.LengthChoice->findData(65536));
  for (int64_t buffer = 0; buffer < 65536 / FramesPerBuffer; ++buffer) {
    Feed(Buffer(tone, tone, buffer * FramesPerBuffer));
    if (buffer == 0) {
      EXPECT_EQ(analyser.State->text(), "44100 Hz, gathering 65536 frames");
      EXPECT_EQ(analyser.Cell("THD", 0), Dash);
      EXPECT_TRUE(analyser.Reason("THD", 0).contains("frames"));
    }
  }
  EXPECT_EQ(analyser.State->text(), "44100 Hz");
  EXPECT_EQ(analyser.Cell("Length", 0), "65536 (1.49 s)");
  EXPECT_TRUE(analyser.Hint->isHidden());
  EXPECT_EQ(analyser.Cell("THD", 0), "1.000 %");
  EXPECT_EQ(analyser.Cell("THD level", 0), Minus + "40.0 dB");
  EXPECT_EQ(analyser.HarmonicCell(3, 0), Minus + "40.0");
  EXPECT_EQ(analyser.HarmonicCell(3, 1), "1.00 %");
  EXPECT_NE(analyser.HarmonicCell(2, 0), Dash) << "a harmonic below Nyquist has its level";
  // However far down, a share keeps to the narrow column.
  for (int h = 2; h <= 10; ++h) EXPECT_LE(analyser.HarmonicCell(h, 1).size(), 10) << h;
  EXPECT_TRUE(analyser.Table->TabSeparated().contains("\nLength (points)\t65536\t65536\n"));
}

// Ctrl+C gives a spreadsheet numbers: plain decimals without units, each row's unit beside its
// name; the window itself shows small values with an SI prefix, never an exponent.
TEST_F(AnalyserWindowTest, TheCopyHoldsBareNumbersAndTheTableSiPrefixes) {
  app::AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  const double volts = window->Config().Cal.VoltsPerCount;
  const double dc = analyser.Result().B.Levels.Dc;
  ASSERT_NEAR(dc, 1000 * volts, 40 * volts);
  EXPECT_EQ(analyser.Cell("DC", 1), QString::number(dc * 1000, 'f', 4) + " mV");
  const QStringList lines = analyser.Table->TabSeparated().split('\n');
  EXPECT_EQ(lines[0], "\tA\tB");
  for (const QString& line : lines.mid(1)) {
    if (line.isEmpty()) continue;
    const QStringList fields = line.split('\t');
    ASSERT_EQ(fields.size(), 3) << line.toStdString();
    if (!fields[0].contains('(')) continue;  // a row of words: the window's name, say
    for (const QString& field : fields.mid(1)) {
      bool number = false;
      field.toDouble(&number);
      EXPECT_TRUE(number || field.isEmpty()) << line.toStdString();
      EXPECT_FALSE(field.contains('e')) << line.toStdString();
    }
  }
  const QString b = lines.filter("DC (V)").value(0).split('\t').value(2);
  EXPECT_NEAR(b.toDouble(), dc, 5e-8) << "B's DC in volts, to its five digits";
  EXPECT_TRUE(lines.contains("RMS level (dBV)\t" +
                             QString::number(*analyser.Result().A.Levels.RmsDb, 'f', 2) + '\t' +
                             QString::number(*analyser.Result().B.Levels.RmsDb, 'f', 2)));
  EXPECT_TRUE(analyser.Harmonics->TabSeparated().startsWith("\tA dBc\tA %\tB dBc\tB %\nH2\t"));
}

// With a decimal comma the table and its copy use it, so that a spreadsheet of that locale
// reads the numbers.
TEST_F(AnalyserWindowTest, ADecimalCommaInTheTableAndItsCopy) {
  window.reset();
  ASSERT_TRUE(Start(','));
  window->StartStopClick();
  app::AnalyserWindow& analyser = Open();
  Feed(SineBuffer());
  for (const char* row : {"RMS", "RMS level", "Frequency", "THD", "Length"}) {
    EXPECT_TRUE(analyser.Cell(row, 0).contains(',')) << row;
    EXPECT_FALSE(analyser.Cell(row, 0).contains('.')) << row;
  }
  const QString rms = analyser.Table->TabSeparated().split('\n').filter("RMS (V)").value(0);
  EXPECT_TRUE(rms.startsWith("RMS (V)\t0,0")) << rms.toStdString();
  EXPECT_FALSE(rms.contains('.')) << rms.toStdString();
}

// Each choice shows in the table or the spectrum at once.
TEST_F(AnalyserWindowTest, TheChoicesChangeWhatIsShown) {
  app::AnalyserWindow& analyser = Open();
  analyser.resize(1000, 700);
  Feed(SineBuffer());
  const measure::AnalyserResult& result = analyser.Result();
  const double dbv = *result.A.Levels.RmsDb;
  const auto level = [&](int column) {
    return analyser.Cell("RMS level", column).replace(Minus, "-").section(' ', 0, 0).toDouble();
  };
  const double x = 48 + 10;  // in the spectrum's plot
  EXPECT_TRUE(analyser.Spectrum->ReadoutAt(x).endsWith("dBV"));

  analyser.UnitChoice->setCurrentText("dBu");
  EXPECT_NEAR(level(0), dbv + 20 * std::log10(1 / 0.7745966692), 0.006);
  EXPECT_TRUE(analyser.Cell("RMS level", 0).endsWith(" dBu"));
  EXPECT_TRUE(analyser.Spectrum->ReadoutAt(x).endsWith("dBu"));

  analyser.UnitChoice->setCurrentText("dBFS");
  // A full-scale sine reads 0 dBFS: 8000 counts of peak are 20 lg(8000 / 32768) below it.
  EXPECT_NEAR(level(0), 20 * std::log10(8000.0 / 32768), 0.01);

  analyser.UnitChoice->setCurrentText("dBr");
  EXPECT_EQ(analyser.Cell("RMS level", 0), Dash);
  EXPECT_TRUE(analyser.Reason("RMS level", 0).contains("Set reference"));
  analyser.SetReference->click();
  EXPECT_EQ(analyser.Cell("RMS level", 0), "0.00 dBr");
  EXPECT_TRUE(analyser.SetReference->toolTip().endsWith(
      QString::fromStdString(measure::SiText(result.A.Levels.Rms, 5, "V", '.'))));
  EXPECT_NEAR(level(1), *result.B.Levels.RmsDb - dbv, 0.006) << "B re A's level";

  analyser.ScaleChoice->setCurrentIndex(1);
  EXPECT_TRUE(analyser.Spectrum->ReadoutAt(x).endsWith(QString::fromUtf8("dBr/\u221aHz")))
      << analyser.Spectrum->ReadoutAt(x).toStdString();

  analyser.WindowChoice->setCurrentText("Blackman-Harris 7");
  analyser.BandwidthChoice->setCurrentIndex(2);
  analyser.AWeighting->setChecked(true);
  analyser.AverageChoice->setValue(4);
  Feed(SineBuffer());
  EXPECT_EQ(analyser.Cell("Window", 0), "Blackman-Harris 7");
  EXPECT_EQ(analyser.Cell("Bandwidth", 0), QString::fromUtf8("0 Hz \u2013 22.05 kHz"));
  EXPECT_EQ(analyser.Cell("Weighting", 1), "A");
  // The average says how far it has filled, then what it is.
  for (const char* filled : {"1 of 4", "2 of 4", "3 of 4"}) {
    EXPECT_EQ(analyser.Cell("Average", 0), filled);
    Feed(SineBuffer());
  }
  EXPECT_EQ(analyser.Cell("Average", 0), "4");
  EXPECT_EQ(analyser.Cell("Average", 1), "4");
  analyser.BandwidthChoice->setCurrentIndex(0);
  Feed(SineBuffer());
  EXPECT_EQ(analyser.Cell("Bandwidth", 0), QString::fromUtf8("20 Hz \u2013 20 kHz"));
}

}  // namespace
