// kalvinta-measure --stats against sox, a measuring program no one here wrote: the same WAV, the
// same RMS, DC and peak. And --spectrum beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "tests/unit/tool/ToolProcess.h"
#include "tests/unit/tool/WavFixture.h"

namespace {

// sox's stats of one channel of a file, by the name of each line ("RMS lev dB" and so on); its
// levels are fractions of full scale.
std::map<std::string, double> SoxStats(const std::string& path, int channel) {
  const std::string command =
      "sox '" + path + "' -n remix " + std::to_string(channel) + " stats 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::map<std::string, double> stats;
  char line[256];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    const std::size_t last = text.find_last_of(' ');
    if (last == std::string::npos) continue;
    const std::string name = text.substr(0, text.find_last_not_of(' ', last) + 1);
    try {
      stats[name] = std::stod(text.substr(last + 1));
    } catch (const std::exception&) {
    }
  }
  if (pipe != nullptr) ::pclose(pipe);
  return stats;
}

// The fields of a --stats line by the header's names.
std::vector<std::map<std::string, std::string>> StatsLines(const std::string& out) {
  std::istringstream lines(out);
  std::string header, line;
  std::getline(lines, header);
  std::vector<std::string> names;
  std::istringstream headerFields(header);
  for (std::string name; std::getline(headerFields, name, '\t');) names.push_back(name);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(lines, line)) {
    std::map<std::string, std::string> row;
    std::istringstream fields(line);
    std::string field;
    for (const std::string& name : names) {
      std::getline(fields, field, '\t');
      row[name] = field;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(StatsTest, RmsDcAndPeakAgreeWithSox) {
  const ScratchFolder folder;
  const std::string wav = folder.File("sine.wav");
  // One buffer exactly: sox then measures what the buffer holds. A: a sine of 20000 counts over
  // a DC of 3000; B: a square of 12000.
  const auto a = [](int64_t frame) {
    return int16_t(3000 + Sine(20000, 1000, 44100)(frame));
  };
  WriteFile(wav, Wav(44100, Frames(capture::FramesPerBuffer, a, Square(12000, 100))));
  const ToolRun run = RunTool(folder, {"--raw", "on", "--channel-b", "on", "--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = StatsLines(run.Out);
  ASSERT_EQ(rows.size(), 2u) << run.Out;
  for (int channel = 0; channel < 2; ++channel) {
    const auto& row = rows[channel];
    EXPECT_EQ(row.at("channel"), channel == 0 ? "A" : "B");
    const std::map<std::string, double> sox = SoxStats(wav, channel + 1);
    ASSERT_TRUE(sox.count("RMS lev dB")) << "sox gave no stats";
    const double rms = std::stod(row.at("rms")) / 32768;
    EXPECT_NEAR(20 * std::log10(rms), sox.at("RMS lev dB"), 0.01);
    EXPECT_NEAR(std::stod(row.at("dc")) / 32768, sox.at("DC offset"), 1e-6);
    EXPECT_NEAR(std::stod(row.at("min")) / 32768, sox.at("Min level"), 1e-6);
    EXPECT_NEAR(std::stod(row.at("max")) / 32768, sox.at("Max level"), 1e-6);
    const double peak =
        std::max(std::abs(std::stod(row.at("min"))), std::abs(std::stod(row.at("max")))) / 32768;
    EXPECT_NEAR(20 * std::log10(peak), sox.at("Pk lev dB"), 0.01);
  }
  EXPECT_NEAR(std::stod(rows[0].at("frequency_hz")), 1000.0, 0.02);
  EXPECT_NEAR(std::stod(rows[1].at("frequency_hz")), 441.0, 0.02);
}

TEST(StatsTest, EmptyFieldsWithoutASignalAndNoLineForAChannelSwitchedOff) {
  const ScratchFolder folder;
  const std::string wav = folder.File("silent.wav");
  WriteFile(wav, Wav(2000, Frames(2 * capture::FramesPerBuffer, Constant(0), Constant(0))));
  const ToolRun run = RunTool(folder, {"--channel-b", "off", "--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = StatsLines(run.Out);
  ASSERT_EQ(rows.size(), 2u) << run.Out;  // two buffers of A
  EXPECT_EQ(rows[1].at("buffer"), "1");
  EXPECT_EQ(rows[1].at("rms"), "0");
  for (const char* empty : {"crest", "frequency_hz", "thd_percent", "thdn_percent"}) {
    EXPECT_EQ(rows[1].at(empty), "") << empty;
  }
}

TEST(StatsTest, SpectrumOfABufferTheFileDoesNotHoldIsRefused) {
  const ScratchFolder folder;
  const std::string wav = folder.File("one.wav");
  WriteFile(wav, Wav(44100, Frames(capture::FramesPerBuffer, Constant(0), Constant(0))));
  const ToolRun run = RunTool(folder, {"--spectrum", "1", folder.File("s.csv"), wav});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("no buffer 1 for the spectrum"), std::string::npos) << run.Err;
  EXPECT_EQ(RunTool(folder, {"--stats", "--csv", "1", "--seconds", "1", wav}).Status, 2);
}

}  // namespace
