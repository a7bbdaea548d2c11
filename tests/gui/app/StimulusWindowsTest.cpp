// The generator and the response windows over a scripted output: what the generator plays, and
// a sweep through a known filter measured, exported and saved so that the offline tool reads
// the same figures from the recording.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QSpinBox>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

#include "app/GeneratorWindow.h"
#include "app/OutputBox.h"
#include "app/DistortionPlot.h"
#include "app/ResponsePlot.h"
#include "app/ResponseWindow.h"
#include "measure/LevelSweep.h"
#include "measure/ResponseCsv.h"
#include "measure/ToneFit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedOutput.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/unit/response/SweepSignal.h"

namespace {

// The front panel's answer for tests in which the capture runs throughout; the calibration test
// passes a lambda over its own flag instead.
bool Capturing() { return true; }

// Scripted outputs for a window, the device of the last one made reachable.
struct Outputs {
  // Not owned: the unique_ptr goes to whoever calls the function from Make, so this is good only
  // while that caller keeps the backend. It is null until the first call, and with several windows
  // on one Outputs it follows the backend made last.
  ScriptedOutputBackend* last = nullptr;
  app::GeneratorWindow::MakeOutputs Make() {
    // The lambda keeps this, so an Outputs has to stay in place and outlive the windows built on
    // it; the tests declare it before them.
    return [this] {
      auto backend = std::make_unique<ScriptedOutputBackend>();
      last = backend.get();
      return backend;
    };
  }
};

// Plays frames on the device open now as a card does, a period at a time, letting the window
// refill what comes back after each; silence once the window has closed it.
std::vector<int16_t> Play(const Outputs& outputs, std::size_t frames) {
  // Interleaved stereo, A at the even places and B at the odd ones, so the result holds 2 * frames
  // samples.
  std::vector<int16_t> played;
  // The last period may be shorter: 4800 frames are played as four periods of 1024 and one of 704.
  for (std::size_t done = 0; done < frames; done += 1024) {
    const std::size_t period = std::min<std::size_t>(1024, frames - done);
    // Asked for anew each period, because the events sent at the end of the last one may have made
    // the window close its device. The window must have made its backend by now: last is used
    // without a check.
    ScriptedOutputDevice* device = outputs.last->Opened();
    const std::vector<int16_t> out =
        device != nullptr ? device->Play(period) : std::vector<int16_t>(2 * period, 0);
    played.insert(played.end(), out.begin(), out.end());
    // The window refills from its posted events; without this the device would run through what
    // was queued at the start and then have nothing new to play.
    QCoreApplication::sendPostedEvents();
  }
  return played;
}

// The level of the tone at hertz in one channel, where 0 dBFS is a sine whose peak is 32767, about
// 23170 counts RMS. A sine with a peak of 3277 thus gives -20 dBFS. Only the fitted tone counts,
// not the other content of the channel.
double LevelDbfs(const std::vector<int16_t>& frames, int channel, double hertz, uint32_t rate) {
  std::vector<double> samples;
  for (std::size_t i = std::size_t(channel); i < frames.size(); i += 2) samples.push_back(frames[i]);
  return 20 * std::log10(measure::FitTone(samples, hertz / rate).Rms() / (32767 / std::sqrt(2.0)));
}

// The whole file, byte for byte, so that line ends compare exactly. A file that cannot be opened
// reads as an empty string, so a missing export shows up as a failed comparison in the caller.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Drives the window by its buttons and judges it by the samples the scripted device was given: the
// level once the fade-in is over, a change of level while playing, and a stop that takes time.
TEST(GeneratorWindow, PlaysItsSettingsFadedInAndStopsFadedOut) {
  Outputs outputs;
  ScratchFolder folder;
  app::GeneratorWindow window(outputs.Make(), Capturing, folder.File("Kalvinta.ini"), "", '.');
  window.A.Frequency->setValue(997);
  window.B.On->setChecked(false);
  EXPECT_EQ(window.A.Level->value(), -30.0);  // a safe level first
  window.StartStop->click();
  ASSERT_TRUE(window.Playing()) << window.State->text().toStdString();
  EXPECT_EQ(window.StartStop->text(), "Stop");
  const uint32_t rate = app::GeneratorWindow::Rate;
  const std::vector<int16_t> first = Play(outputs, rate / 2);
  // Leaves out the first tenth of a second, 2 * rate / 10 samples for two channels, as the fade-in
  // there would pull the fitted level below -30 dBFS.
  const std::vector<int16_t> settled(first.begin() + 2 * rate / 10, first.end());
  EXPECT_NEAR(LevelDbfs(settled, 0, 997, rate), -30.0, 0.01);
  // Index 1 is B's sample in the first frame kept; samples are whole counts, so below 1 means
  // exactly 0.
  EXPECT_LT(std::abs(settled[1]), 1);  // B is off
  // A change is heard once what was queued before it has played.
  window.A.Level->setValue(-20);
  // This second is played and dropped: it holds what was queued at the old level, which would
  // spoil the fit of the next half second.
  Play(outputs, rate);
  EXPECT_NEAR(LevelDbfs(Play(outputs, rate / 2), 0, 997, rate), -20.0, 0.01);

  window.StartStop->click();
  EXPECT_TRUE(window.Stopping());
  // The fade-out ends only as the device plays on, so the window stays Playing for a while after
  // the click. The limit of 20 tenths of a second turns a stop that never ends into a failed check
  // instead of a hang.
  for (int i = 0; i < 20 && window.Playing(); ++i) Play(outputs, rate / 10);
  EXPECT_FALSE(window.Playing());
  EXPECT_EQ(window.StartStop->text(), "Start");
}

TEST(GeneratorWindow, ShowsItsUnderrunsAndAnOutputThatStopsWorking) {
  Outputs outputs;
  ScratchFolder folder;
  app::GeneratorWindow window(outputs.Make(), Capturing, folder.File("Kalvinta.ini"), "", '.');
  window.StartStop->click();
  Play(outputs, app::GeneratorWindow::Rate / 2);
  EXPECT_TRUE(window.State->text().contains("underruns: 0 frames"))
      << window.State->text().toStdString();
  // A second taken at once, with the window too busy to refill: more than it keeps queued.
  outputs.last->Opened()->Play(app::GeneratorWindow::Rate);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(window.State->text().contains("underruns: 0 frames"))
      << window.State->text().toStdString();
  // The count of frames is the sixth word of the status line. A word that is no number converts to
  // 0 and fails the check, so a change of wording has to be followed here.
  EXPECT_GT(window.State->text().split(' ').at(5).toULongLong(), 0u)
      << window.State->text().toStdString();

  outputs.last->Opened()->Fail("the sink went away");
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(window.Playing());
  EXPECT_EQ(window.State->text(), "The output stopped working: the sink went away");
  EXPECT_EQ(window.StartStop->text(), "Start");
}

// The level is held in dBFS and shown in the chosen unit; the test goes back and forth between the
// two and checks that the level itself stays, then that a new calibration reaches the settings
// file.
TEST(GeneratorWindow, LevelsInVoltsThroughTheCalibrationKeptInTheSettings) {
  Outputs outputs;
  ScratchFolder folder;
  const std::string settings = folder.File("Kalvinta.ini");
  {
    // This window is gone before the settings are written; the next one has to be built after them
    // to find its calibration there.
    app::GeneratorWindow uncalibrated(outputs.Make(), Capturing, settings, "", '.');
    EXPECT_FALSE(uncalibrated.VoltsAtFullScale());
    uncalibrated.Unit->setCurrentIndex(1);
    EXPECT_EQ(uncalibrated.Unit->currentText(), "dBFS") << "volts need a calibration";
  }
  std::ofstream(settings) << "[Devices]\nDevice=Line\n[Output]\nVoltsAtFullScale=2,5\n";
  app::GeneratorWindow window(outputs.Make(), Capturing, settings, "", ',');
  // Compared exactly, which 2.5 allows as a binary fraction. The file's decimal comma matches the
  // separator given to the window.
  ASSERT_EQ(window.VoltsAtFullScale(), 2.5);
  window.Unit->setCurrentIndex(1);
  // -30 dBFS is a factor of 0.0316, so 2.5 V at full scale shows as 0.0791 V.
  EXPECT_NEAR(window.A.Level->value(), 2.5 * std::pow(10, -30.0 / 20), 1e-6);
  EXPECT_NEAR(window.Settings().A.LevelDbfs, -30.0, 1e-4) << "the unit changes no level";
  window.A.Level->setValue(1.25);
  // 1.25 V is half of the 2.5 V at full scale: 20 * log10(0.5) = -6.0206 dB.
  EXPECT_NEAR(window.Settings().A.LevelDbfs, -6.0206, 1e-3);
  window.Unit->setCurrentIndex(0);
  EXPECT_NEAR(window.A.Level->value(), -6.0, 0.05);
  // A calibration typed in is kept, the file's other sections with it.
  window.FullScale->setValue(1.5);
  // setValue does not send editingFinished, which Qt sends when the user presses Return or leaves
  // the box, so the test sends it itself to have the value saved.
  emit window.FullScale->editingFinished();
  const std::string text = Read(settings);
  EXPECT_NE(text.find("VoltsAtFullScale=1,5"), std::string::npos) << text;
  EXPECT_NE(text.find("Device=Line"), std::string::npos) << text;

  // A settings file that cannot be written is named.
  app::GeneratorWindow unwritable(outputs.Make(), Capturing, folder.Path().string(), "", '.');
  unwritable.FullScale->setValue(1.5);
  emit unwritable.FullScale->editingFinished();
  EXPECT_TRUE(unwritable.State->text().startsWith("Unable to write"))
      << unwritable.State->text().toStdString();
}

TEST(GeneratorWindow, ShowsVoltsWithAPrefixAndTakesThemTypedSo) {
  Outputs outputs;
  ScratchFolder folder;
  const std::string settings = folder.File("Kalvinta.ini");
  std::ofstream(settings) << "[Output]\nVoltsAtFullScale=2,5\n";
  app::GeneratorWindow window(outputs.Make(), Capturing, settings, "", ',');
  window.Unit->setCurrentIndex(1);
  QDoubleSpinBox* level = window.A.Level;
  // Four significant digits, with the prefix chosen after rounding: 0.99996 V would be 1000 mV at
  // four digits and so goes over to 1,000 V.
  const struct {
    double volts;
    const char* text;
  } shown[] = {
      {0.038833, "38,83 mV"}, {1.2344, "1,234 V"}, {2.5, "2,500 V"},
      {0.99996, "1,000 V"},   {0.0000025, "2,500 \u00B5V"},
  };
  for (const auto& c : shown) {
    level->setValue(c.volts);
    EXPECT_EQ(level->text().toStdString(), c.text) << c.volts;
  }
  // The space before the unit may be missing, a bare number is in volts, a point is taken although
  // the window's separator is a comma, and u stands for the micro sign.
  const struct {
    const char* text;
    double volts;
  } typed[] = {
      {"38,83 mV", 0.03883}, {"38,83mV", 0.03883}, {"0,5", 0.5},     {"0,5 V", 0.5},
      {"1.25 V", 1.25},      {"500 uV", 500e-6},   {"500 \u00B5V", 500e-6},
  };
  for (const auto& c : typed) {
    // validate takes its text and cursor by reference and may change both, hence the variables;
    // valueFromText then reads the text as validate left it.
    QString text = QString::fromUtf8(c.text);
    int position = 0;
    EXPECT_EQ(level->validate(text, position), QValidator::Acceptable) << c.text;
    EXPECT_NEAR(level->valueFromText(text), c.volts, 1e-9) << c.text;
  }
  QString tooHigh = "3 V", letters = "1 kV";
  int position = 0;
  // 3 V is over the 2.5 V at full scale, but further editing can still bring it into range, so it
  // is Intermediate; an unknown prefix can never become a value and is Invalid.
  EXPECT_EQ(level->validate(tooHigh, position), QValidator::Intermediate) << "above full scale";
  EXPECT_EQ(level->validate(letters, position), QValidator::Invalid);
  // Back in dBFS the box shows decibels again.
  level->setValue(0.25);
  // 0.25 V of 2.5 V is a tenth, so the box must read -20 dB.
  window.Unit->setCurrentIndex(0);
  EXPECT_EQ(level->text().toStdString(), "-20.0 dBFS");
}

// The output looped back into input A, whose counts are volts at a known factor.
void Loopback(Outputs& outputs, app::GeneratorWindow& window, const measure::ReadoutUnit& unit,
              double gain) {
  // Each round passes 4096 frames. The limit of 100 rounds lets a measurement that never finishes
  // fall through to the caller's check of Measuring.
  for (int buffer = 0; buffer < 100 && window.Measuring(); ++buffer) {
    std::vector<int16_t> captured = Play(outputs, 4096);
    for (std::size_t n = 0; n < captured.size(); n += 2) {
      // Only A is scaled. The clamp makes a gain that is too high clip as an overloaded input
      // does; a bare cast to int16_t would wrap the peaks round to the other sign.
      captured[n] = int16_t(std::clamp(std::lround(captured[n] * gain), -32768L, 32767L));
    }
    window.Captured(measure::BufferFrames(captured.data(), captured.size()), unit,
                    app::GeneratorWindow::Rate);
  }
}

TEST(GeneratorWindow, MeasuresItsCalibrationThroughTheCalibratedInputA) {
  Outputs outputs;
  ScratchFolder folder;
  const std::string settings = folder.File("Kalvinta.ini");
  bool capturing = false;
  // Reads the flag by reference, so the test can start and stop the capture under a window that is
  // already open.
  app::GeneratorWindow window(
      outputs.Make(), [&] { return capturing; }, settings, "", '.');
  window.MeasureFullScale->click();
  EXPECT_FALSE(window.Measuring() || window.Playing());
  EXPECT_TRUE(window.State->text().startsWith("Start the capture on the front panel first"))
      << window.State->text().toStdString();
  capturing = true;
  window.A.Wave->setCurrentIndex(1);  // a square: the measurement plays a sine
  window.MeasureFullScale->click();
  ASSERT_TRUE(window.Playing() && window.Measuring()) << window.State->text().toStdString();
  EXPECT_EQ(window.A.Wave->currentText(), "Sine");
  // 0.1 mV a count: full scale's sine is 32767 / sqrt 2 counts RMS, 2.317 V.
  Loopback(outputs, window, {0, 1e-4, true}, 1.0);
  EXPECT_FALSE(window.Measuring());
  const double expected = 32767 / std::sqrt(2.0) * 1e-4;
  ASSERT_TRUE(window.VoltsAtFullScale()) << window.State->text().toStdString();
  EXPECT_NEAR(*window.VoltsAtFullScale(), expected, expected * 0.002);
  EXPECT_NE(Read(settings).find("[Output]"), std::string::npos);

  // What cannot give a calibration leaves the one there.
  struct Case {
    // One cause of refusal each: a unit that is not volts, a gain of 0 that leaves silence, and a
    // gain of 40, which is 32 dB and lifts even a sine at -30 dBFS over full scale.
    measure::ReadoutUnit unit;
    double gain;
    const char* says;
  } const cases[] = {{{0, 1.0, false}, 1.0, "reads counts"},
                     {{0, 1e-4, true}, 0.0, "no sine"},
                     {{0, 1e-4, true}, 40.0, "overloaded"}};
  for (const Case& c : cases) {
    window.MeasureFullScale->click();
    ASSERT_TRUE(window.Measuring());
    Loopback(outputs, window, c.unit, c.gain);
    EXPECT_FALSE(window.Measuring());
    EXPECT_TRUE(window.State->text().contains(c.says)) << window.State->text().toStdString();
    EXPECT_NEAR(*window.VoltsAtFullScale(), expected, expected * 0.002);
  }

  // A capture that stops under it ends the measurement at the output's next buffer.
  window.MeasureFullScale->click();
  ASSERT_TRUE(window.Measuring());
  capturing = false;
  // Nothing is handed to Captured and nobody tells the window of the stop: it finds out by asking
  // its capture function while it serves the output.
  Play(outputs, 4096);
  EXPECT_FALSE(window.Measuring());
  EXPECT_TRUE(window.State->text().contains("the capture on the front panel stopped"))
      << window.State->text().toStdString();
  EXPECT_TRUE(window.MeasureFullScale->isEnabled());
}

// The wire from the output to the inputs, as in the session's test: the card's latency, A the
// stimulus, B through the device under test; the window gets the capture a buffer at a time.
// It runs until the sweep ends, or until it has measured that many steps.
template <class Device>
void RunSweep(Outputs& outputs, app::ResponseWindow& window, Device& device, uint32_t rate,
              std::size_t steps = SIZE_MAX) {
  // 1500 frames of silence are the latency, 34 ms at 44100 Hz. Each round adds 4096 frames and
  // takes 4096 away, so the wire is back at 1500 frames after every round and is never too short
  // to cut a buffer from.
  std::deque<int16_t> wire(2 * 1500, 0);
  // 400 buffers are about 37 s at 44100 Hz, a limit for a sweep that hangs. The steps are counted
  // once a buffer; a step of 0.3 s is 13230 frames, over three buffers, so the loop does not run
  // past the number asked for.
  for (int buffer = 0; buffer < 400 && window.Running() && window.Shown().size() < steps;
       ++buffer) {
    const std::vector<int16_t> played = Play(outputs, 4096);
    for (std::size_t n = 0; n < played.size(); n += 2) {
      wire.push_back(played[n]);
      // One call a frame, in order and on the caller's own object, since a filter carries its
      // state from sample to sample. The result is not clamped: the device has to stay within 16
      // bits.
      wire.push_back(int16_t(std::lround(device(played[n + 1]))));
    }
    std::vector<int16_t> captured(wire.begin(), wire.begin() + 2 * 4096);
    wire.erase(wire.begin(), wire.begin() + 2 * 4096);
    window.Captured(captured, rate);
  }
}

// Each window gets its own Outputs, so the test can tell which of them opened a device and can let
// the generator play on alone.
TEST(ResponseWindow, TheSweepAndTheGeneratorStartNotOnTheOutputTheOtherPlaysOn) {
  Outputs generatorOutputs, sweepOutputs;
  ScriptedPrompts prompts;
  const ScratchFolder folder;
  app::GeneratorWindow generator(generatorOutputs.Make(), Capturing, folder.File("Kalvinta.ini"),
                                 "", '.');
  app::ResponseWindow window(
      sweepOutputs.Make(), []() -> std::optional<uint32_t> { return 44100; },
      folder.File("Kalvinta.ini"), prompts, '.');
  window.WatchGenerator([&](const QString& output) { return generator.PlaysOn(output); });
  generator.StartStop->click();
  ASSERT_TRUE(generator.Playing());
  const QString playing = generator.Output->currentText();
  window.Output->setCurrentIndex(window.Output->findText(playing));
  window.StartStop->click();
  EXPECT_FALSE(window.Running());
  EXPECT_EQ(window.State->text(), "The signal generator plays on " + playing +
                                      ": stop it first, or its signal spoils the sweep");
  // A refused start may come before any backend is made, so either no backend or one without an
  // open device will do.
  EXPECT_TRUE(sweepOutputs.last == nullptr || sweepOutputs.last->Opened() == nullptr)
      << "nothing played";

  // Fading out, it still plays.
  generator.StartStop->click();
  ASSERT_TRUE(generator.Stopping());
  window.StartStop->click();
  EXPECT_FALSE(window.Running());
  for (int i = 0; i < 20 && generator.Playing(); ++i) Play(generatorOutputs, 4800);
  ASSERT_FALSE(generator.Playing());
  window.StartStop->click();
  EXPECT_TRUE(window.Running()) << window.State->text().toStdString();

  // While the sweep runs, the generator does not start on its output.
  generator.WatchSweep([&](const QString& output) { return window.PlaysOn(output); });
  generator.StartStop->click();
  EXPECT_FALSE(generator.Playing());
  EXPECT_EQ(generator.State->text(), "A response sweep plays on " + playing +
                                         ": stop it first, or this signal spoils it");
  // Unlike the generator, which fades out first, the sweep has ended when the click returns, and
  // the output is free for the generator at once.
  window.StartStop->click();
  ASSERT_FALSE(window.Running());
  generator.StartStop->click();
  EXPECT_TRUE(generator.Playing()) << generator.State->text().toStdString();
}

// Two sweeps through the same filter: the second is shown against the first as its reference, then
// exported and recorded, and the command-line tool must get the same figures from the recording.
TEST(ResponseWindow, ASweepThroughAKnownFilterIsMeasuredExportedAndReadAgainByTheTool) {
  constexpr uint32_t Rate = 44100;
  Outputs outputs;
  ScriptedPrompts prompts;
  bool capturing = false;
  const ScratchFolder settings;
  app::ResponseWindow window(
      outputs.Make(),
      [&]() -> std::optional<uint32_t> {
        return capturing ? std::optional<uint32_t>(Rate) : std::nullopt;
      },
      settings.File("Kalvinta.ini"), prompts, '.');
  window.StartStop->click();
  EXPECT_TRUE(window.State->text().startsWith("Start the capture on the front panel first"));
  capturing = true;
  window.StartStop->click();
  ASSERT_TRUE(window.Running()) << window.State->text().toStdString();
  EXPECT_EQ(window.StepSeconds->value(), 0.3);  // chosen for 20 Hz
  // With a Q of 0.707 the gain at the corner is -3.0 dB, so the plot's one drop mark and its
  // readout are both expected at 1000 Hz.
  LowPass filter(1000, 0.707, Rate);
  RunSweep(outputs, window, filter, Rate);
  ASSERT_EQ(window.Sweep().Status(), session::ResponseSweep::State::Done)
      << window.State->text().toStdString();
  // 20 Hz to 20 kHz is three decades; at ten steps each that makes 30 intervals and so 31 steps.
  EXPECT_EQ(window.State->text(), "31 steps measured at 44100 Hz");
  const std::vector<double> drops = window.Plot->DropMarks();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NEAR(drops[0], 1000, 10);
  EXPECT_TRUE(window.Plot->Readout(1000).startsWith(QString::fromUtf8("1 kHz: gain \u22123.0")))
      << window.Plot->Readout(1000).toStdString();

  // The reference: the same filter again reads flat against it.
  window.StoreReference->click();
  window.Relative->setChecked(true);
  // A new filter starts from rest as the first did; going on with the old one would carry its
  // state into this sweep.
  LowPass again(1000, 0.707, Rate);
  window.StartStop->click();
  RunSweep(outputs, window, again, Rate);
  for (const measure::ResponsePoint& point : window.Shown()) {
    if (point.FrequencyHz > 15000) continue;  // B is a count or two there at -30 dBFS
    ASSERT_TRUE(point.GainDb) << point.FrequencyHz;
    EXPECT_NEAR(*point.GainDb, 0, 0.05) << point.FrequencyHz;
  }
  window.Relative->setChecked(false);

  const ScratchFolder folder;
  const std::string csv = folder.File("response.csv");
  const std::string wav = folder.File("sweep.wav");
  // Queued before the click, because the dialog asks for its answer while click is still running.
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(csv), 1});
  window.ExportCsv->click();
  EXPECT_EQ(Read(csv), measure::ResponseCsv(window.Sweep().Points(), '.'));
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(wav), 1});
  window.SaveRecording->click();
  const std::string sidecar = Read(wav + ".txt");
  EXPECT_NE(sidecar.find("kalvinta-measure --response 20:20000:10:0.3"), std::string::npos)
      << sidecar;

  // The tool reads the window's figures from the recording.
  std::FILE* pipe = ::popen((std::string(KALVINTA_MEASURE) + " --response 20:20000:10:0.3 '" +
                             wav + "'").c_str(),
                            "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char chunk[4096];
  // Reads until the tool closes its end. The pipe has to be emptied before pclose, which waits for
  // the tool, or the tool could not write the rest of its output.
  for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    out.append(chunk, read);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the header
  // The tool prints a line for each point in the order of the sweep, with tabs between frequency,
  // gain and phase.
  for (const measure::ResponsePoint& point : window.Sweep().Points()) {
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    std::string hertz, gain, phase;
    std::getline(fields, hertz, '\t');
    std::getline(fields, gain, '\t');
    std::getline(fields, phase, '\t');
    EXPECT_NEAR(std::stod(hertz), point.FrequencyHz, 1e-6 * point.FrequencyHz);
    // A step without a gain is an empty field, which std::stod would throw on, so it is compared
    // as text and its phase skipped.
    if (!point.GainDb) {
      EXPECT_EQ(gain, "") << hertz;
      continue;
    }
    // Relative for large values with an absolute part for those near 0: 4e-5 dB is allowed at -3
    // dB, 5.1e-4 dB at -50 dB.
    EXPECT_NEAR(std::stod(gain), *point.GainDb, 1e-5 * (1 + std::abs(*point.GainDb)));
    EXPECT_NEAR(std::stod(phase), *point.PhaseDeg, 1e-4 * (1 + std::abs(*point.PhaseDeg)));
  }
  EXPECT_TRUE(prompts.Calls().size() == 2u);  // the two save dialogs, and no error box
}

TEST(ResponseWindow, ALevelSweepThroughASoftClipperMarksWhereItPassesOnePercent) {
  constexpr uint32_t Rate = 44100;
  Outputs outputs;
  ScriptedPrompts prompts;
  const ScratchFolder folder;
  const std::string settings = folder.File("Kalvinta.ini");
  app::ResponseWindow window(
      outputs.Make(), [] { return std::optional<uint32_t>(44100); }, settings, prompts, '.');
  window.Mode->setCurrentIndex(1);
  EXPECT_EQ(window.windowTitle(), "Distortion against level");
  window.LevelFrom->setValue(-30);
  window.LevelTo->setValue(0);
  window.LevelStep->setValue(3);
  window.Frequency->setValue(1000);
  window.StartStop->click();
  ASSERT_TRUE(window.Running()) << window.State->text().toStdString();
  EXPECT_FALSE(window.Mode->isEnabled());
  // y = u - u³/4 in full-scale units: THD+N passes 1 % where the peak's square is 16 / 103.
  const auto softClip = [](double counts) {
    // For a sine of peak a, the cube leaves a fundamental of a - 3a³/16 and a third harmonic of
    // a³/16, a ratio of a² / (16 - 3a²). Setting that to 0.01 gives a² = 16 / 103.
    const double u = counts / 32767;
    return 32767 * (u - u * u * u / 4);
  };
  RunSweep(outputs, window, softClip, Rate);
  ASSERT_EQ(window.Sweep().Status(), session::ResponseSweep::State::Done)
      << window.State->text().toStdString();
  // -30 to 0 dBFS in steps of 3 dB, both ends included.
  ASSERT_EQ(window.Sweep().Points().size(), 11u);
  const std::optional<double> clip = window.Distortion->ClipMark();
  ASSERT_TRUE(clip);
  // -8.09 dBFS lies between the steps at -9 and -6, so the mark has to be interpolated to come
  // within 0.2 dB.
  EXPECT_NEAR(*clip, 10 * std::log10(16.0 / 103), 0.2);
  // At a = 1 the ratio is 1 / 13, which is 7.69 %.
  EXPECT_TRUE(window.Distortion->Readout(0).startsWith("0.0 dBFS: THD+N 7.69"))
      << window.Distortion->Readout(0).toStdString();

  const std::string csv = folder.File("levels.csv");
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(csv), 1});
  window.ExportCsv->click();
  EXPECT_EQ(Read(csv),
            measure::LevelSweepCsv(measure::SweepLevels(-30, 0, 3), window.Sweep().Points(), '.'));
  const std::string wav = folder.File("levels.wav");
  prompts.QueueSaveFile(ui::SaveFileAnswer{QString::fromStdString(wav), 1});
  window.SaveRecording->click();
  const std::string sidecar = Read(wav + ".txt");
  EXPECT_NE(sidecar.find("[LevelSweep]\nFrequency=1000\nL1Dbfs=-30\nL2Dbfs=0\nStepDb=3\n"),
            std::string::npos)
      << sidecar;
  EXPECT_TRUE(prompts.Calls().size() == 2u);

  // The next window starts from the choices the sweep ran with.
  app::ResponseWindow next(
      outputs.Make(), [] { return std::optional<uint32_t>(44100); }, settings, prompts, '.');
  EXPECT_EQ(next.Mode->currentIndex(), 1);
  EXPECT_EQ(next.LevelFrom->value(), -30);
  EXPECT_EQ(next.LevelTo->value(), 0);
  EXPECT_EQ(next.LevelStep->value(), 3);
  EXPECT_EQ(next.Frequency->value(), 1000);
  EXPECT_EQ(next.StepSeconds->value(), window.StepSeconds->value());
  EXPECT_NE(Read(settings).find("[Response]"), std::string::npos);
}

TEST(ResponseWindow, ACaptureThatStopsEndsTheSweepWithItsStepsSoFar) {
  constexpr uint32_t Rate = 44100;
  Outputs outputs;
  ScriptedPrompts prompts;
  bool capturing = true;
  const ScratchFolder settings;
  app::ResponseWindow window(
      outputs.Make(),
      [&]() -> std::optional<uint32_t> {
        return capturing ? std::optional<uint32_t>(Rate) : std::nullopt;
      },
      settings.File("Kalvinta.ini"), prompts, '.');
  window.StartStop->click();
  const auto wire = [](double sample) { return sample; };
  // The device hands B on unchanged, and the run is broken off after three steps with the sweep
  // still going.
  RunSweep(outputs, window, wire, Rate, 3);
  ASSERT_EQ(window.Shown().size(), 3u) << window.State->text().toStdString();

  capturing = false;
  // The output asks for more while the capture function now returns nothing; that alone has to end
  // the sweep, as no further capture is handed in.
  Play(outputs, 4096);
  EXPECT_FALSE(window.Running()) << "played on into a capture that has stopped";
  EXPECT_EQ(outputs.last->Opened(), nullptr) << "the output is closed";
  EXPECT_EQ(window.State->text(),
            "The capture on the front panel stopped: start it, then the sweep again (3 of 31 "
            "steps measured)");
  EXPECT_EQ(window.Shown().size(), 3u);
  EXPECT_TRUE(window.ExportCsv->isEnabled());
}

// At 16000 Hz the capture holds nothing above 8000 Hz, while the sweep goes up to 20 kHz unless
// changed, so the start is refused before anything plays.
TEST(ResponseWindow, ASweepBeyondHalfTheCapturesRateIsRefusedWithTheWayOut) {
  Outputs outputs;
  ScriptedPrompts prompts;
  const ScratchFolder settings;
  app::ResponseWindow window(
      outputs.Make(), [] { return std::optional<uint32_t>(16000); }, settings.File("Kalvinta.ini"),
      prompts, '.');
  window.StartStop->click();
  EXPECT_FALSE(window.Running());
  EXPECT_TRUE(window.State->text().contains("choose the fastest time base"))
      << window.State->text().toStdString();
}

}  // namespace
