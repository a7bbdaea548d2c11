/*
 * Checks the two stages that turn a command line into the state of the measuring panel.
 * ParseMeasureOptions looks at the arguments alone: spelling, form of the values and which options
 * belong together. ChoosePanel then combines the options with the settings, fills in the start
 * state for what was not chosen, and refuses what the calibration or the slider's reach rules out.
 * Either stage reports a failure as text in Error, which is empty on success.
 */
#include "tools/MeasureOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the arguments without the program's name.
tools::ParsedOptions Parse(const std::vector<std::string>& arguments) {
  return tools::ParseMeasureOptions(arguments);
}

TEST(MeasureOptions, RefusesWhatThePanelCannotTake) {
  // Each row breaks one rule and meets the others, so the expected message is the one that
  // applies. A bad --fft comes with --stats, for instance, since without it the complaint would be
  // about the missing partner. Messages quote the value as typed, even an empty one after
  // "--ini=". Letter case counts here: "--weighting a" is refused, unlike Weighting=a in the
  // settings file.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{}, "no WAV file given"},
      {{"a.wav", "b.wav"}, "one WAV file only, not also 'b.wav'"},
      {{"--frobnicate", "a.wav"}, "unknown option '--frobnicate'"},
      {{"a.wav", "--range-a"}, "--range-a needs a value: 1, 2, 3 or 4"},
      {{"a.wav", "--range-a", "5"}, "--range-a takes 1, 2, 3 or 4, not '5'"},
      {{"a.wav", "--range-b=0"}, "--range-b takes 1, 2, 3 or 4, not '0'"},
      {{"a.wav", "--channel-b=yes"}, "--channel-b takes on or off, not 'yes'"},
      {{"a.wav", "--raw", "1"}, "--raw takes on or off, not '1'"},
      {{"a.wav", "--trigger", "c"}, "--trigger takes off, a or b, not 'c'"},
      {{"a.wav", "--trigger-level-a", "1.5"},
       "--trigger-level-a takes a whole number of counts, not '1.5'"},
      {{"a.wav", "--csv", "2", "--seconds", "4"},
       "--csv takes a period of 0.25, 0.5, 1, 15, 60, 300, 900 or 3600 seconds, not '2'"},
      {{"a.wav", "--csv", "1", "--seconds", "0"},
       "--seconds takes a whole number of seconds from 1 to 599940, not '0'"},
      {{"a.wav", "--csv", "1", "--seconds", "599941"},
       "--seconds takes a whole number of seconds from 1 to 599940, not '599941'"},
      {{"a.wav", "--csv", "1"}, "--csv and --seconds go together"},
      {{"a.wav", "--seconds", "10"}, "--csv and --seconds go together"},
      {{"a.wav", "--picture", "x", "p.png"}, "--picture takes a buffer number and a file name"},
      {{"a.wav", "--picture", "3"}, "--picture takes a buffer number and a file name"},
      {{"a.wav", "--ini="}, "--ini takes a settings file, not ''"},
      {{"a.wav", "--stats", "--fft", "5000"},
       "--fft takes 4096, 8192, 16384, 32768 or 65536 points, not '5000'"},
      {{"a.wav", "--stats", "--average", "0"},
       "--average takes a whole number of buffers from 1 to 100, not '0'"},
      {{"a.wav", "--stats", "--bandwidth", "20-22000"},
       "--bandwidth takes 20-20000, 22-22000 or full, not '20-22000'"},
      {{"a.wav", "--stats", "--weighting", "a"}, "--weighting takes none or A, not 'a'"},
      {{"a.wav", "--stats", "--window", "hamming"},
       "--window takes hann, flattop, blackman-harris or rectangular, not 'hamming'"},
      {{"a.wav", "--fft", "8192"},
       "--fft, --average, --bandwidth, --weighting and --window go with --stats or --spectrum"},
      {{"a.wav", "--stats", "--threads", "3"}, "--threads takes 1 or 2, not '3'"},
      {{"a.wav", "--spectrum", "0", "s.csv", "--threads", "2"}, "--threads goes with --stats"},
  };
  // The arguments are printed on failure, as the rows have no names.
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments).Error, c.error) << testing::PrintToString(c.arguments);
  }
}

TEST(MeasureOptions, AnalyserChoices) {
  // The file name comes last here, after options in both forms, "--fft=65536" and "--average 8";
  // its place among them is free.
  const tools::ParsedOptions parsed =
      Parse({"--stats", "--fft=65536", "--average", "8", "--bandwidth", "full", "--weighting", "A",
             "--window", "blackman-harris", "a.wav"});
  ASSERT_EQ(parsed.Error, "");
  EXPECT_EQ(parsed.Options.FftPoints, 65536);
  EXPECT_EQ(parsed.Options.Average, 8);
  EXPECT_EQ(parsed.Options.Band, measure::Bandwidth::Full);
  EXPECT_EQ(parsed.Options.Weight, measure::Weighting::A);
  EXPECT_EQ(parsed.Options.Window, measure::SpectrumWindow::BlackmanHarris);
  const tools::ParsedOptions unset = Parse({"--stats", "a.wav"});
  // Options that were not given stay unset instead of being filled with a default, so later code
  // can tell "not chosen" from a choice.
  EXPECT_FALSE(unset.Options.FftPoints || unset.Options.Average || unset.Options.Band ||
               unset.Options.Weight || unset.Options.Window);
}

// "-" is standard input; after "--" every argument is the file, whatever it begins with.
TEST(MeasureOptions, DashIsStandardInputAndDoubleDashEndsTheOptions) {
  // The rows pair up: "-dash.wav" is an unknown option by itself but a file after "--", and a
  // second "--" is a file name as well. The one-file rule still holds after "--", so "--raw" there
  // counts as a second file.
  const struct {
    std::vector<std::string> arguments;
    std::string wav;
    std::string error;
  } cases[] = {
      {{"-"}, "-", ""},
      {{"--raw", "on", "-"}, "-", ""},
      {{"--", "-"}, "-", ""},
      {{"--range-a", "2", "--", "-dash.wav"}, "-dash.wav", ""},
      {{"--", "--help"}, "--help", ""},
      {{"--", "--"}, "--", ""},
      {{"-dash.wav"}, "", "unknown option '-dash.wav'"},
      {{"--", "a.wav", "--raw"}, "a.wav", "one WAV file only, not also '--raw'"},
      {{"--raw", "on", "--"}, "", "no WAV file given"},
  };
  for (const auto& c : cases) {
    const tools::ParsedOptions parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.Error, c.error) << testing::PrintToString(c.arguments);
    // The path is compared just for rows without an error; the wav text in a failing row is not
    // checked.
    if (c.error.empty()) {
      EXPECT_EQ(parsed.Options.WavPath, c.wav);
    }
    // Guards the row with "--help" after "--", which must name a file and not ask for help.
    EXPECT_FALSE(parsed.Options.Help);
  }
}

TEST(MeasureOptions, ReadsValuesInBothFormsAndTheLastCounts) {
  // --range-a is given twice, first as 2 and then as 3, with the file name between them, and the
  // later value wins.
  const tools::ParsedOptions parsed = Parse(
      {"--range-a=2", "in.wav", "--range-a", "3", "--csv", "0.25", "--seconds=60", "--picture", "4",
       "p.png", "--trigger", "b", "--trigger-level-b=-20", "--ac-b", "off"});
  ASSERT_EQ(parsed.Error, "");
  const tools::MeasureOptions& o = parsed.Options;
  EXPECT_EQ(o.WavPath, "in.wav");
  EXPECT_EQ(o.RangeA, 3);
  // The period is given in seconds and kept in milliseconds: 0.25 becomes 250, and 3600 becomes
  // 3,600,000 further down.
  EXPECT_EQ(o.CsvIntervalMs, 250u);
  EXPECT_EQ(o.CsvSeconds, 60u);
  EXPECT_EQ(o.PictureBuffer, 4u);
  EXPECT_EQ(o.PicturePath, "p.png");
  EXPECT_EQ(o.Trigger, tools::TriggerSource::B);
  // The parser accepts a negative level, as it is a whole number. Whether the slider can reach it
  // depends on MaxLevel, which is known first in ChoosePanel.
  EXPECT_EQ(o.TriggerLevelB, -20);
  EXPECT_EQ(o.AcB, false);
  // Holding no value is different from being switched off.
  EXPECT_FALSE(o.ChannelA.has_value());
  EXPECT_EQ(Parse({"x.wav", "--csv", "3600", "--seconds", "1"}).Options.CsvIntervalMs, 3'600'000u);
  EXPECT_TRUE(Parse({"--help"}).Options.Help);
  // Neither --help nor --version needs a WAV file.
  const tools::ParsedOptions version = Parse({"--version"});
  EXPECT_TRUE(version.Options.Version);
  EXPECT_EQ(version.Error, "");
}

// Settings with a single factor of 0, on the right side of range 3. That one is enough for the
// whole panel to count as uncalibrated, even when it stands on range 1.
settings::Settings Uncalibrated() {
  settings::Settings settings;
  settings.Cal.RangeTable[3].Right = 0.0;
  return settings;
}

// Right after start-up: A on, B as [Program] ChannelL, both "Hz" down, the first ranges, the
// trigger off with both sliders at 0.9 x MaxLevel, raw data exactly when uncalibrated.
TEST(MeasureOptions, UnsetChoicesAreThePanelsStartState) {
  const tools::MeasureOptions none;
  const tools::PanelChoice plain = tools::ChoosePanel(none, settings::Settings{});
  ASSERT_EQ(plain.Error, "");
  const measure::PanelSnapshot& p = plain.Panel;
  EXPECT_TRUE(p.A.SwitchDown);
  EXPECT_FALSE(p.B.SwitchDown);
  EXPECT_TRUE(p.A.HzDown && p.B.HzDown);
  EXPECT_EQ(p.A.Range, 1);
  EXPECT_EQ(p.B.Range, 1);
  EXPECT_FALSE(p.A.TriggerEnabled || p.B.TriggerEnabled || p.Hold || p.RawMode);
  // 0.9 x 16000 = 14400, with the default MaxLevel.
  EXPECT_EQ(p.A.TrigLevelPosition, 14400);
  EXPECT_EQ(p.B.TrigLevelPosition, 14400);
  EXPECT_FALSE(plain.RawDataDown);

  settings::Settings channelL;
  channelL.ChannelL = true;
  EXPECT_TRUE(tools::ChoosePanel(none, channelL).Panel.B.SwitchDown);

  // Raw mode is forced by the missing calibration, not by the button, so RawMode is on while
  // RawDataDown stays false. The two must be kept apart.
  const tools::PanelChoice raw = tools::ChoosePanel(none, Uncalibrated());
  EXPECT_TRUE(raw.Panel.RawMode);
  EXPECT_FALSE(raw.RawDataDown);
}

// The button toggles in any case; only a calibrated panel leaves raw mode with it.
TEST(MeasureOptions, RawDataButton) {
  // Two explicit choices, each tried with calibrated and uncalibrated settings. With off, the mode
  // follows the calibration; with on, it is raw in both.
  tools::MeasureOptions off;
  off.Raw = false;
  tools::MeasureOptions on;
  on.Raw = true;
  EXPECT_FALSE(tools::ChoosePanel(off, settings::Settings{}).Panel.RawMode);
  EXPECT_TRUE(tools::ChoosePanel(on, settings::Settings{}).Panel.RawMode);
  EXPECT_TRUE(tools::ChoosePanel(off, Uncalibrated()).Panel.RawMode);
  const tools::PanelChoice uncalibratedOn = tools::ChoosePanel(on, Uncalibrated());
  EXPECT_TRUE(uncalibratedOn.Panel.RawMode);
  // The button's own state follows the option even where it makes no difference to the mode.
  EXPECT_TRUE(uncalibratedOn.RawDataDown);
}

TEST(MeasureOptions, RangesOnlyWhereTheirButtonsWork) {
  tools::MeasureOptions options;
  // The factor of 0 belongs to range 3, yet asking for range 4 is refused too: one missing factor
  // disables the buttons as a group.
  options.RangeB = 4;
  EXPECT_EQ(tools::ChoosePanel(options, settings::Settings{}).Panel.B.Range, 4);
  EXPECT_EQ(tools::ChoosePanel(options, Uncalibrated()).Error,
            "the range buttons are disabled: the settings have a calibration factor of 0");
}

TEST(MeasureOptions, StartPositionOfTheTriggerSliders) {
  // The position is 0.9 x MaxLevel, rounded to a whole number and capped at 16000. Halves go to
  // the even neighbour: 5 gives 4.5 and so 4, 15 gives 13.5 and so 14. 17777 gives 15999.3, just
  // under the cap, and 65535 gives 58981.5, which is cut to 16000.
  struct Case {
    uint16_t maxLevel;
    int32_t position;
  } cases[] = {{16000, 14400}, {5, 4}, {15, 14}, {1, 1}, {17777, 15999}, {65535, 16000}};
  for (const Case& c : cases) {
    EXPECT_EQ(tools::StartTrigLevelPosition(c.maxLevel), c.position) << c.maxLevel;
  }
}

TEST(MeasureOptions, TriggerSourceAndLevels) {
  tools::MeasureOptions options;
  options.Trigger = tools::TriggerSource::A;
  options.TriggerLevelA = 1000;
  const measure::PanelSnapshot onA = tools::ChoosePanel(options, settings::Settings{}).Panel;
  // Choosing a source enables the trigger on both channels, but presses the button of the chosen
  // one alone.
  EXPECT_TRUE(onA.A.TriggerEnabled && onA.B.TriggerEnabled && onA.A.TriggerDown);
  EXPECT_FALSE(onA.B.TriggerDown);
  // The slider runs against the level: position = MaxLevel - level, here 16000 - 1000 = 15000. B
  // had no level given and keeps its start position.
  EXPECT_EQ(onA.A.TrigLevelPosition, 15000);
  EXPECT_EQ(onA.B.TrigLevelPosition, 14400);

  // The same options are used again with the other source, so the button must move from A to B and
  // not stay down on both.
  options.Trigger = tools::TriggerSource::B;
  const measure::PanelSnapshot onB = tools::ChoosePanel(options, settings::Settings{}).Panel;
  EXPECT_TRUE(onB.B.TriggerDown);
  EXPECT_FALSE(onB.A.TriggerDown);
}

TEST(MeasureOptions, TriggerLevelsWithinTheSlidersReach) {
  const settings::Settings plain;
  // A MaxLevel above 16000 raises the lowest level in reach. Positions end at 16000, so with 20000
  // the level can't go below 20000 - 16000 = 4000, while position 0 still gives the full 20000.
  settings::Settings high;
  high.Cal.MaxLevel = 20000;
  struct Case {
    // A reference, so the two settings objects above must outlive the table.
    const settings::Settings& settings;
    int32_t level;
    std::string error;
  } cases[] = {
      {plain, 0, ""},
      {plain, 16000, ""},
      {plain, -1,
       "--trigger-level-b -1 is out of the slider's reach: with MaxLevel 16000 it runs from 0 "
       "to 16000"},
      {plain, 16001,
       "--trigger-level-b 16001 is out of the slider's reach: with MaxLevel 16000 it runs from 0 "
       "to 16000"},
      {high, 4000, ""},
      {high, 3999,
       "--trigger-level-b 3999 is out of the slider's reach: with MaxLevel 20000 it runs from "
       "4000 to 20000"},
  };
  for (const Case& c : cases) {
    tools::MeasureOptions options;
    options.TriggerLevelB = c.level;
    const tools::PanelChoice choice = tools::ChoosePanel(options, c.settings);
    EXPECT_EQ(choice.Error, c.error) << c.level;
    if (c.error.empty()) {
      // The limits land on the ends of the slider: level 0 with MaxLevel 16000 gives position
      // 16000, level 16000 gives 0, and level 4000 with MaxLevel 20000 gives 16000 again.
      EXPECT_EQ(choice.Panel.B.TrigLevelPosition, c.settings.Cal.MaxLevel - c.level);
    }
  }
}

}  // namespace
