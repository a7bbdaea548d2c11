/*
 * Measures a stepped-sine sweep held in a WAV file and writes one tab-separated line per step.
 * RunResponse opens the input, reads only the frames the sweep spans into memory, passes them to
 * measure::MeasureSweep and prints the points it returns. The table goes to out and messages to
 * err. An error found on opening ends the run before the header, while one met during reading is
 * reported after the table.
 */
#include "tools/ResponseRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "measure/StepResponse.h"
#include "tools/NumberField.h"
#include "tools/WavInput.h"
#include "tools/WavReader.h"

namespace tools {

namespace {

constexpr const char* ResponseHeader =
    "frequency_hz\tgain_db\tphase_deg\tthd_b_percent\tthdn_b_percent\n";

void WritePoint(std::ostream& out, const measure::ResponsePoint& point) {
  WriteNumber(out, point.FrequencyHz);
  WriteNumberField(out, point.GainDb);
  WriteNumberField(out, point.PhaseDeg);
  // An absent ratio stays absent instead of turning into 0, and 0.0123 becomes 1.23.
  const auto percent = [](std::optional<double> ratio) {
    return ratio ? std::optional(100.0 * *ratio) : std::nullopt;
  };
  WriteNumberField(out, percent(point.ThdB));
  WriteNumberField(out, percent(point.ThdnB));
  out << '\n';
}

// Reads up to frames frames into keep (A and B in turn); the frames read.
int64_t ReadFrames(WavReader& reader, int64_t frames, std::vector<int16_t>& keep) {
  constexpr int64_t Chunk = 65536;
  int64_t read = 0;
  while (read < frames) {
    const std::span<const int16_t> samples =
        reader.Next(static_cast<std::size_t>(std::min(Chunk, frames - read)));
    // An empty span is the end of the data or a failure; the caller tells them apart by the error
    // texts and the frame count.
    if (samples.empty()) break;
    keep.insert(keep.end(), samples.begin(), samples.end());
    // Two samples make a frame, so 131072 samples count as 65536 frames.
    read += static_cast<int64_t>(samples.size() / 2);
  }
  return read;
}

}  // namespace

ExitStatus RunResponse(const MeasureOptions& options, std::ostream& out, std::ostream& err) {
  WavInput input(options.WavPath);
  const std::string& name = input.Name();
  const auto failed = [&](const std::string& why) {
    err << ToolMessagePrefix << name << ": " << why << '\n';
    return Failed;
  };
  if (!input.Error().empty()) return failed(input.Error());
  WavReader reader(input.Stream(), input.Size());
  // A failing read looks like the end of the file to the reader, so its cause is reported ahead of
  // the reader's own complaint.
  if (!input.ReadError().empty()) return failed("cannot read: " + input.ReadError());
  if (!reader.Error().empty()) return failed(reader.Error());
  if (!reader.Warning().empty()) {
    err << ToolMessagePrefix << name << ": warning: " << reader.Warning() << '\n';
  }
  const uint32_t rate = reader.SampleRate();
  const measure::SweepPlan& plan = *options.Response;
  const std::vector<double> frequencies =
      measure::SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade);

  // The sweep's frames and no more: a stream may run on past it.
  const int64_t sweepEnd =
      frequencies.empty() ? 0 : measure::SweepStepFrames(plan, frequencies.size() - 1, rate).End;
  std::vector<int16_t> recording;
  const int64_t held = ReadFrames(reader, sweepEnd, recording);
  std::size_t cut = frequencies.size();  // the first step that the recording ends within
  for (std::size_t step = 0; step < frequencies.size() && cut == frequencies.size(); ++step) {
    // With steps ending at 1000, 2000 and 3000 frames and 2500 held, cut becomes 2, counted from
    // 0.
    if (held < measure::SweepStepFrames(plan, step, rate).End) cut = step;
  }
  out << ResponseHeader;
  for (const measure::ResponsePoint& point : measure::MeasureSweep(recording, plan, rate))
    WritePoint(out, point);

  if (!input.ReadError().empty()) return failed("cannot read: " + input.ReadError());
  if (!reader.Error().empty()) return failed(reader.Error());
  if (cut < frequencies.size()) {
    err << ToolMessagePrefix << name << ": warning: the recording ends within step " << cut
        << " of " << frequencies.size() << "; the steps from there on are measured over what "
        << "it holds of them, or left empty\n";
  }
  // Buffered text may fail to reach its target only here, so the stream's state is tested after
  // the flush.
  out.flush();
  if (!out) {
    err << ToolMessagePrefix << "cannot write the output: " << std::strerror(errno) << '\n';
    return Failed;
  }
  return Measured;
}

}  // namespace tools
