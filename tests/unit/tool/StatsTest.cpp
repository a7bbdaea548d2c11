// kalvinta-measure --stats against sox, a measuring program no one here wrote: the same WAV, the
// same RMS, DC and peak. And --spectrum beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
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
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, a, Square(12000, 100))));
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
  WriteFile(wav, Wav(2000, Frames(2 * audio::FramesPerBuffer, Constant(0), Constant(0))));
  const ToolRun run = RunTool(folder, {"--channel-b", "off", "--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = StatsLines(run.Out);
  ASSERT_EQ(rows.size(), 2u) << run.Out;  // two buffers of A
  EXPECT_EQ(rows[1].at("buffer"), "1");
  EXPECT_EQ(rows[1].at("rms"), "0");
  for (const char* empty : {"crest", "frequency_hz", "thd_percent", "thdn_percent",
                            "fundamental_hz", "sinad_db", "h2_dbc", "h10_dbc"}) {
    EXPECT_EQ(rows[1].at(empty), "") << empty;
  }
}

// The fields of old come first, in their order, so that a reader of them reads on as before.
TEST(StatsTest, NewFieldsFollowTheOldOnes) {
  const ScratchFolder folder;
  const std::string wav = folder.File("one.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(0), Constant(0))));
  const ToolRun run = RunTool(folder, {"--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')),
            "buffer\tchannel\tdc\tmean_rectified\trms\tac_rms\tmin\tmax\tpeak_to_peak\tcrest\t"
            "frequency_hz\tthd_percent\tthdn_percent\tfundamental_hz\tsinad_db\th2_dbc\th3_dbc\t"
            "h4_dbc\th5_dbc\th6_dbc\th7_dbc\th8_dbc\th9_dbc\th10_dbc");
}

// A clean full-scale 16-bit tone at bin offsets 0, 0.25 and 0.5, a buffer each, on A; on B a
// 12 kHz tone (no harmonic below the Nyquist frequency), single-bit dither and silence.
TEST(StatsTest, SinadOfACleanToneAndEmptyFiguresWhereNoneExist) {
  const ScratchFolder folder;
  const std::string wav = folder.File("tones.wav");
  const int64_t n = audio::FramesPerBuffer;
  const Signal a = [n](int64_t frame) {
    const double bins = 92.0 + 0.25 * double(frame / n);
    return int16_t(std::lround(32767 * std::sin(2 * std::numbers::pi * bins * double(frame % n) / double(n))));
  };
  uint32_t state = 1;
  const Signal b = [&state, n](int64_t frame) -> int16_t {
    state = state * 1664525u + 1013904223u;
    switch (frame / n) {
      case 0:
        return Sine(20000, 12000, 44100)(frame);
      case 1:
        return (state >> 31) != 0 ? 1 : -1;
      default:
        return 0;
    }
  };
  WriteFile(wav, Wav(44100, Frames(3 * n, a, b)));
  const ToolRun run = RunTool(folder, {"--channel-b", "on", "--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* bad : {"nan", "inf"}) EXPECT_EQ(run.Out.find(bad), std::string::npos) << run.Out;
  const auto rows = StatsLines(run.Out);
  ASSERT_EQ(rows.size(), 6u) << run.Out;
  for (int buffer = 0; buffer < 3; ++buffer) {
    const auto& tone = rows[2 * buffer];
    ASSERT_NE(tone.at("sinad_db"), "") << buffer;
    EXPECT_GE(std::stod(tone.at("sinad_db")), 97.0) << buffer;
    EXPECT_EQ(tone.at("fundamental_hz"), tone.at("frequency_hz"));
  }
  const auto& high = rows[1];
  EXPECT_NEAR(std::stod(high.at("frequency_hz")), 12000.0, 0.01);
  for (const auto& row : {rows[1], rows[3], rows[5]}) {
    for (const char* empty : {"thd_percent", "thdn_percent", "sinad_db", "h2_dbc", "h5_dbc",
                              "h10_dbc"}) {
      EXPECT_EQ(row.at(empty), "") << row.at("buffer") << " " << empty;
    }
  }
  EXPECT_EQ(rows[3].at("frequency_hz"), "");  // dither: no tone
  EXPECT_EQ(rows[5].at("frequency_hz"), "");  // silence
}

// 50 Hz with a 1 % third harmonic at 44.1 kHz: 4.6 bins up in one buffer, 74 bins in 65536
// frames, whose figures come once 16 buffers are in.
TEST(StatsTest, LongTransformGivesMainsItsDistortion) {
  const ScratchFolder folder;
  const std::string wav = folder.File("mains.wav");
  const Signal mains = [](int64_t frame) {
    const double t = double(frame) / 44100;
    return int16_t(std::lround(20000 * std::sin(2 * std::numbers::pi * 50 * t) +
                               200 * std::sin(2 * std::numbers::pi * 150 * t + 1.1)));
  };
  WriteFile(wav, Wav(44100, Frames(17 * audio::FramesPerBuffer, mains, Constant(0))));
  const ToolRun run = RunTool(folder, {"--channel-b", "off", "--fft", "65536", "--stats", wav});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = StatsLines(run.Out);
  ASSERT_EQ(rows.size(), 17u) << run.Out;
  EXPECT_EQ(rows[14].at("thd_percent"), "");
  EXPECT_EQ(rows[14].at("frequency_hz"), "");
  for (int buffer : {15, 16}) {
    ASSERT_NE(rows[buffer].at("thd_percent"), "") << buffer;
    EXPECT_NEAR(std::stod(rows[buffer].at("thd_percent")), 1.00, 0.03);
    EXPECT_NEAR(std::stod(rows[buffer].at("h3_dbc")), -40.0, 0.1);
    EXPECT_NEAR(std::stod(rows[buffer].at("frequency_hz")), 50.0, 1e-4);
  }
  // The analyser window's length, kept in the settings, is the tool's without --fft.
  WriteFile(folder.File("analyser.ini"), "[Analyser]\r\nPoints=65536\r\n");
  const ToolRun kept = RunTool(
      folder, {"--ini", folder.File("analyser.ini"), "--channel-b", "off", "--stats", wav});
  ASSERT_EQ(kept.Status, 0) << kept.Err;
  const auto keptRows = StatsLines(kept.Out);
  ASSERT_EQ(keptRows.size(), rows.size());
  for (std::size_t buffer = 0; buffer < rows.size(); ++buffer) {
    for (const char* field : {"frequency_hz", "thd_percent", "sinad_db"}) {
      EXPECT_EQ(keptRows[buffer].at(field), rows[buffer].at(field)) << buffer << " " << field;
    }
  }
  const ToolRun given = RunTool(folder, {"--ini", folder.File("analyser.ini"), "--channel-b",
                                         "off", "--fft", "4096", "--stats", wav});
  EXPECT_EQ(StatsLines(given.Out)[0].at("frequency_hz").empty(), false);
}

// Two threads, a channel each, write what one thread writes, to the byte: over batches of
// buffers and a part batch at the end, with figures that carry over from buffer to buffer (a
// longer transform, an average), on channels unlike each other and changing along the file.
TEST(StatsTest, TwoThreadsWriteWhatOneWrites) {
  const ScratchFolder folder;
  const std::string wav = folder.File("two.wav");
  constexpr int64_t buffers = 75;
  const Signal glide = [](int64_t frame) {  // 200 Hz rising to 8 kHz, with a DC
    const double t = double(frame) / 44100;
    return int16_t(std::lround(500 + 15000 * std::sin(2 * std::numbers::pi * (200 + 550 * t) * t)));
  };
  const Signal toneThenSilence = [](int64_t frame) {
    if (frame > 40 * audio::FramesPerBuffer) return int16_t{0};
    const double t = double(frame) / 44100;
    return int16_t(std::lround(9000 * std::sin(2 * std::numbers::pi * 997 * t) +
                               90 * std::sin(2 * std::numbers::pi * 2991 * t)));
  };
  WriteFile(wav, Wav(44100, Frames(buffers * audio::FramesPerBuffer, glide, toneThenSilence)));
  for (const std::vector<std::string>& choices : std::vector<std::vector<std::string>>{
           {}, {"--fft", "16384", "--average", "3"}, {"--raw", "on", "--weighting", "A"}}) {
    std::vector<std::string> arguments{"--channel-a", "on", "--channel-b", "on", "--stats", wav};
    arguments.insert(arguments.end(), choices.begin(), choices.end());
    std::vector<std::string> two = arguments;
    // And the picture of a buffer in the middle of a batch.
    arguments.insert(arguments.end(),
                     {"--threads", "1", "--picture", "37", folder.File("one.bmp")});
    two.insert(two.end(), {"--threads", "2", "--picture", "37", folder.File("two.bmp")});
    const ToolRun one = RunTool(folder, arguments);
    const ToolRun both = RunTool(folder, two);
    ASSERT_EQ(one.Status, 0) << one.Err;
    ASSERT_EQ(both.Status, 0) << both.Err;
    EXPECT_TRUE(ReadWholeFile(folder.File("one.bmp")) == ReadWholeFile(folder.File("two.bmp")));
    const auto rows = StatsLines(one.Out);
    ASSERT_EQ(rows.size(), std::size_t{2 * buffers}) << testing::PrintToString(choices);
    EXPECT_NE(rows.back().at("rms"), rows.front().at("rms"));
    EXPECT_TRUE(one.Out == both.Out) << testing::PrintToString(choices);
  }
}

// With an average of one, a buffer's spectrum is its own: a buffer 70 dB stronger before it
// leaves nothing in it.
TEST(StatsTest, SpectrumOfABufferIsItsOwnAfterAStrongerOne) {
  const ScratchFolder folder;
  const int64_t n = audio::FramesPerBuffer;
  const Signal loud = Sine(30000, 5000, 44100);
  const Signal quiet = Sine(10, 1000, 44100);
  const Signal pair = [&](int64_t frame) { return frame < n ? loud(frame) : quiet(frame - n); };
  WriteFile(folder.File("pair.wav"), Wav(44100, Frames(2 * n, pair, pair)));
  WriteFile(folder.File("second.wav"), Wav(44100, Frames(n, quiet, quiet)));
  ASSERT_EQ(RunTool(folder, {"--spectrum", "1", folder.File("pair.csv"), folder.File("pair.wav")})
                .Status,
            0);
  ASSERT_EQ(RunTool(folder, {"--spectrum", "0", folder.File("second.csv"),
                             folder.File("second.wav")})
                .Status,
            0);
  const std::string fromPair = ReadWholeFile(folder.File("pair.csv"));
  EXPECT_FALSE(fromPair.empty());
  EXPECT_EQ(fromPair, ReadWholeFile(folder.File("second.csv")));
}

TEST(StatsTest, SpectrumOfABufferTheFileDoesNotHoldIsRefused) {
  const ScratchFolder folder;
  const std::string wav = folder.File("one.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(0), Constant(0))));
  const ToolRun run = RunTool(folder, {"--spectrum", "1", folder.File("s.csv"), wav});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("no buffer 1 for the spectrum"), std::string::npos) << run.Err;
  EXPECT_EQ(RunTool(folder, {"--stats", "--csv", "1", "--seconds", "1", wav}).Status, 2);
}

}  // namespace
