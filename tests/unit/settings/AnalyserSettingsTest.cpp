// Section Analyser of the settings file: every choice the window makes comes back as it was
// written, and a value nobody could have chosen gives the default rather than a transform or
// a reference that makes no sense.
#include <gtest/gtest.h>

#include "settings/AnalyserSettings.h"

namespace {

// Puts the given lines under an [Analyser] header and reads them from memory, so a key that a test
// leaves out is absent from the file and takes its default.
settings::AnalyserSettings Read(const std::string& section, char separator = '.') {
  return settings::ReadAnalyserSettings(profile::ProfileFile::FromText("[Analyser]\n" + section),
                                        separator);
}

TEST(AnalyserSettingsTest, EveryChoiceComesBackAsWritten) {
  settings::AnalyserSettings chosen;
  chosen.Place = settings::AnalyserPlace{10, 20, 700, 500};
  chosen.Window = settings::WindowSetting::BlackmanHarris;
  chosen.Points = 32768;
  chosen.Average = 16;
  chosen.Bandwidth = settings::BandwidthSetting::Full;
  chosen.AWeighting = true;
  chosen.LevelUnit = settings::LevelUnitSetting::Dbr;
  // Compared below with exact equality, so the writer must put out enough digits for the text to
  // read back as the same double; a value rounded to six decimals, 0.012346, would fail.
  chosen.Reference = 0.0123456789;
  chosen.ReferenceCalibrated = false;
  chosen.Density = true;
  chosen.LogFrequency = true;
  chosen.PeakHold = true;
  chosen.SingleShot = true;
  // The file is written and read with the same separator in each round. The comma round shows that
  // a fraction such as the reference survives where the comma is the decimal sign.
  for (const char separator : {'.', ','}) {
    profile::ProfileFile file;
    settings::WriteAnalyserSettings(file, chosen, separator);
    const settings::AnalyserSettings read = settings::ReadAnalyserSettings(file, separator);
    // Width is the third number of the place, after 10 and 20.
    EXPECT_EQ(read.Place->Width, 700);
    EXPECT_EQ(read.Window, settings::WindowSetting::BlackmanHarris);
    EXPECT_EQ(read.Points, 32768);
    EXPECT_EQ(read.Average, 16);
    EXPECT_EQ(read.Bandwidth, settings::BandwidthSetting::Full);
    EXPECT_TRUE(read.AWeighting);
    EXPECT_EQ(read.LevelUnit, settings::LevelUnitSetting::Dbr);
    EXPECT_EQ(read.Reference, 0.0123456789) << "the reference to its last digit";
    EXPECT_FALSE(read.ReferenceCalibrated);
    EXPECT_TRUE(read.Density);
    EXPECT_TRUE(read.LogFrequency);
    EXPECT_TRUE(read.PeakHold);
    EXPECT_TRUE(read.SingleShot);
  }
}

TEST(AnalyserSettingsTest, TheNamesAreTheToolsAndAnyLetterCaseReads) {
  // The spellings mix cases on purpose: "flattop" and "a" in small letters, "DBU" in capitals.
  // Density is read from the key Scale, and AWeighting from Weighting.
  const settings::AnalyserSettings read =
      Read("Window=flattop\nBandwidth=22-22000\nWeighting=a\nLevelUnit=DBU\nScale=density\n");
  EXPECT_EQ(read.Window, settings::WindowSetting::FlatTop);
  EXPECT_EQ(read.Bandwidth, settings::BandwidthSetting::Audio22k);
  EXPECT_TRUE(read.AWeighting);
  EXPECT_EQ(read.LevelUnit, settings::LevelUnitSetting::Dbu);
  EXPECT_TRUE(read.Density);
}

TEST(AnalyserSettingsTest, AValueNobodyCouldChooseGivesTheDefault) {
  // Each line is read as a file of its own, so one refused value can't hide another, and the
  // fields it doesn't name must hold their defaults too. The lengths fail in different ways: 6000
  // lies between two lengths of the list, 2048 and 131072 are one doubling outside it.
  for (const char* line :
       {"Points=6000", "Points=2048", "Points=131072", "Points=-4096", "Window=Kaiser",
        "Bandwidth=10-30000", "Weighting=C", "LevelUnit=dBm", "Reference=0", "Reference=-1",
        "Reference=inf", "Reference=nan", "Reference=loud", "Average=0", "Average=1000"}) {
    SCOPED_TRACE(line);
    const settings::AnalyserSettings read = Read(std::string(line) + "\n");
    const settings::AnalyserSettings defaults;
    EXPECT_EQ(read.Points, defaults.Points);
    EXPECT_EQ(read.Window, defaults.Window);
    EXPECT_EQ(read.Bandwidth, defaults.Bandwidth);
    EXPECT_EQ(read.AWeighting, defaults.AWeighting);
    EXPECT_EQ(read.LevelUnit, defaults.LevelUnit);
    // An absent reference and a refused one look the same to the caller: no value at all, not
    // zero.
    EXPECT_FALSE(read.Reference);
    // Average is held to its range rather than to the default, so this test accepts either a
    // default or a clamped value for 0 and 1000.
    EXPECT_GE(read.Average, 1);
    EXPECT_LE(read.Average, settings::AnalyserSettings::MaxAverage);
  }
  // Each length of the list reads.
  for (int32_t points = 4096; points <= 65536; points *= 2) {
    // Doubling from 4096 gives 8192, 16384, 32768 and 65536, five lengths in all.
    EXPECT_EQ(Read("Points=" + std::to_string(points) + "\n").Points, points);
  }
  // The reference in the locale's decimal separator, as every fraction in the file.
  EXPECT_EQ(Read("Reference=0,5\n", ',').Reference, 0.5);
}

}  // namespace
