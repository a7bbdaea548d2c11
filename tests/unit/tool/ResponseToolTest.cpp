// kalvinta-measure --response: a recorded stepped-sine sweep, measured as the response window
// measures it, by the same functions.
#include <gtest/gtest.h>

#include <sstream>

#include "measure/StepResponse.h"
#include "tests/unit/response/SweepSignal.h"
#include "tests/unit/tool/ToolProcess.h"
#include "tests/unit/tool/WavFixture.h"

namespace {

// Builds stepped sweeps in memory, saves them as WAV files in a scratch folder, runs the tool on
// them and checks its exit status, its messages and the tab-separated table it prints. Rows splits
// that table and Number reads a field that may be empty. The expected figures come from measuring
// the same frames in process and from the filter's own response. Bad arguments are tried as well.
constexpr uint32_t Rate = 48000;

// The tab added to each line keeps a last empty field: getline gives nothing after a final
// separator, so "1000" and four tabs would otherwise split into four fields, not five.
std::vector<std::vector<std::string>> Rows(const std::string& out) {
  std::istringstream lines(out);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream text(line + '\t');
    for (std::string field; std::getline(text, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// An empty field means no figure; std::stod would throw on it.
std::optional<double> Number(const std::string& field) {
  return field.empty() ? std::nullopt : std::optional(std::stod(field));
}

TEST(ResponseTool, ASweepThroughAKnownFilterReadsAsTheSweepsOwnMeasurement) {
  ScratchFolder folder;
  const measure::SweepPlan plan{20, 20000, 3, 0.25};
  LowPass filter(1000, 0.707, Rate);
  // The filter that shapes these frames also gives the known response below, so both must come
  // from one object.
  const std::vector<int16_t> frames = SweepFramesThrough(plan, 20000, Rate, &filter);
  WriteFile(folder.File("sweep.wav"), Wav(Rate, frames));

  const ToolRun run = RunTool(folder, {"--response", "20:20000:3:0.25", folder.File("sweep.wav")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const auto rows = Rows(run.Out);
  ASSERT_EQ(rows.size(), 11u) << run.Out;  // the header, then 20 Hz .. 20 kHz at 3 a decade
  EXPECT_EQ(rows[0], (std::vector<std::string>{"frequency_hz", "gain_db", "phase_deg",
                                               "thd_b_percent", "thdn_b_percent"}));

  const std::vector<measure::ResponsePoint> expected = measure::MeasureSweep(frames, plan, Rate);
  ASSERT_EQ(expected.size(), 10u);
  for (std::size_t step = 0; step < expected.size(); ++step) {
    const std::vector<std::string>& row = rows[step + 1];
    ASSERT_EQ(row.size(), 5u);
    const measure::ResponsePoint& point = expected[step];
    EXPECT_NEAR(std::stod(row[0]), point.FrequencyHz, 1e-6 * point.FrequencyHz);
    // The second harmonic's figure is left out here, as the highest step has none.
    ASSERT_TRUE(point.GainDb && point.PhaseDeg && point.ThdnB);
    EXPECT_NEAR(*Number(row[1]), *point.GainDb, 1e-5);
    EXPECT_NEAR(*Number(row[2]), *point.PhaseDeg, 1e-4);
    // ThdnB is a fraction and the column a percentage. The tolerance grows with the value but
    // stays at least 1e-6 when it is near zero.
    EXPECT_NEAR(*Number(row[4]), 100 * *point.ThdnB, 1e-6 * (1 + 100 * *point.ThdnB));
    // A quarter of 48 kHz and more: the second harmonic lies beyond half the rate.
    EXPECT_EQ(row[3].empty(), point.FrequencyHz >= Rate / 4.0) << row[0];
    // Agreement with MeasureSweep alone would miss an error in the shared functions; the filter's
    // response does not depend on them. The 20 kHz step is above this limit.
    if (point.FrequencyHz <= 15000) {
      const std::complex<double> known = filter.Response(point.FrequencyHz);
      EXPECT_NEAR(*point.GainDb, GainDb(known), 0.1) << row[0];
      EXPECT_NEAR(*point.PhaseDeg, PhaseDeg(known), 1.0) << row[0];
    }
  }
}

TEST(ResponseTool, ARecordingThatEndsEarlyLeavesItsLastStepsEmptyWithAWarning) {
  ScratchFolder folder;
  const measure::SweepPlan plan{100, 1000, 1, 0.5};
  std::vector<int16_t> frames = SweepFramesThrough(plan, 10000, Rate, nullptr);
  frames.resize(frames.size() / 2 + 2 * 100);  // the first step and a hundred frames more
  WriteFile(folder.File("short.wav"), Wav(Rate, frames));
  const ToolRun run = RunTool(folder, {"--response=100:1000:1:0.5", folder.File("short.wav")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto rows = Rows(run.Out);
  ASSERT_EQ(rows.size(), 3u) << run.Out;
  // No filter was applied, so the complete step reads 0 dB.
  EXPECT_NEAR(*Number(rows[1][1]), 0.0, 1e-3);
  // A step without enough frames keeps its row and frequency.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"1000", "", "", "", ""}));
  EXPECT_NE(run.Err.find("warning: the recording ends within step 1 of 2"), std::string::npos)
      << run.Err;
}

TEST(ResponseTool, CommandLineFaults) {
  ScratchFolder folder;
  // A valid file, so that the status 2 comes from the arguments.
  WriteFile(folder.File("in.wav"), Wav(Rate, Frames(10, Constant(5), Constant(6))));
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--response", "2000:20:10:1"},
           {"--response", "20:2000:0:1"},
           {"--response", "20:2000:10"},
           {"--response", "20:2000:10:1:5"},
           {"--response", "20:2000:10:0"},
           {"--response", "20,5:2000:10:1"},
           {"--response", "20:2000:10:1", "--stats"},
       }) {
    std::vector<std::string> full = arguments;
    full.push_back(folder.File("in.wav"));
    const ToolRun run = RunTool(folder, full);
    // The sweep text labels a failure with its case.
    EXPECT_EQ(run.Status, 2) << arguments[1];
    EXPECT_NE(run.Err.find("--response"), std::string::npos) << run.Err;
  }
}

}  // namespace
