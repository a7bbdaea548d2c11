#include "measure/StepResponse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "measure/ToneFit.h"

namespace measure {

int64_t WholePeriodFrames(int64_t count, double frequencyHz, uint32_t sampleRate) {
  if (count <= 0 || !(frequencyHz > 0.0) || sampleRate == 0) return 0;
  const double framesPerPeriod = sampleRate / frequencyHz;
  const double periods = std::floor(static_cast<double>(count) / framesPerPeriod);
  if (periods < 1.0) return 0;
  const auto frames = static_cast<int64_t>(std::llround(periods * framesPerPeriod));
  return frames > count ? count : frames;
}

ResponsePoint MeasureResponse(std::span<const int16_t> frames, double frequencyHz,
                              uint32_t sampleRate) {
  ResponsePoint point;
  point.FrequencyHz = frequencyHz;
  const int64_t count = WholePeriodFrames(static_cast<int64_t>(frames.size() / 2), frequencyHz,
                                          sampleRate);
  const double cyclesPerSample = frequencyHz / sampleRate;
  if (count < 3 || !(cyclesPerSample < 0.5)) return point;
  std::vector<double> a(static_cast<std::size_t>(count));
  std::vector<double> b(a.size());
  for (std::size_t n = 0; n < a.size(); ++n) {
    a[n] = frames[2 * n];
    b[n] = frames[2 * n + 1];
  }
  const ToneFit reference = FitTone(a, cyclesPerSample);
  const ToneFit response = FitTone(b, cyclesPerSample);
  if (!response.Detected()) return point;
  point.ThdnB = response.ResidualRms / response.Rms();
  if (response.HarmonicsRms) point.ThdB = *response.HarmonicsRms / response.Rms();
  if (!reference.Detected()) return point;
  const std::complex<double> ratio = response.Phasor / reference.Phasor;
  point.GainDb = 20.0 * std::log10(std::abs(ratio));
  point.PhaseDeg = std::arg(ratio) * 180.0 / std::numbers::pi;
  if (*point.PhaseDeg <= -180.0) *point.PhaseDeg += 360.0;
  return point;
}

std::vector<double> SweepFrequencies(double f1, double f2, int32_t pointsPerDecade) {
  std::vector<double> steps;
  if (!(f1 > 0.0) || !(f2 >= f1) || pointsPerDecade <= 0) return steps;
  // The end counts when a step lands on it to within rounding of the exponent.
  const double lastStep = std::floor(pointsPerDecade * std::log10(f2 / f1) + 1e-9);
  for (int64_t k = 0; k <= static_cast<int64_t>(lastStep); ++k) {
    steps.push_back(f1 * std::pow(10.0, static_cast<double>(k) / pointsPerDecade));
  }
  return steps;
}

std::optional<int64_t> SweepOnset(std::span<const int16_t> frames, int32_t level) {
  for (std::size_t n = 0; 2 * n < frames.size(); ++n) {
    if (std::abs(int32_t{frames[2 * n]}) > level) return static_cast<int64_t>(n);
  }
  return std::nullopt;
}

StepFrames SweepStepFrames(const SweepPlan& plan, std::size_t step, uint32_t sampleRate) {
  const double stepFrames = plan.StepSeconds * sampleRate;
  const auto at = [stepFrames](double steps) {
    return static_cast<int64_t>(std::llround(steps * stepFrames));
  };
  const auto k = static_cast<double>(step);
  return {at(k), at(k + 0.25), at(k + 0.9375), at(k + 1.0)};
}

std::span<const int16_t> MeasuredFrames(std::span<const int16_t> recording,
                                        const StepFrames& step) {
  const auto held = static_cast<int64_t>(recording.size() / 2);
  const int64_t from = std::min(step.Settled, held);
  const int64_t to = std::min(step.Measured, held);
  return recording.subspan(static_cast<std::size_t>(2 * from),
                           static_cast<std::size_t>(2 * (to - from)));
}

std::vector<ResponsePoint> MeasureSweep(std::span<const int16_t> recording, const SweepPlan& plan,
                                        uint32_t sampleRate) {
  const std::vector<double> steps = SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade);
  std::vector<ResponsePoint> points;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    points.push_back(MeasureResponse(
        MeasuredFrames(recording, SweepStepFrames(plan, step, sampleRate)), steps[step],
        sampleRate));
  }
  UnwrapPhases(points);
  return points;
}

std::vector<double> GainDropFrequencies(std::span<const ResponsePoint> points, double dropDb) {
  std::vector<double> crossings;
  std::optional<double> highest;
  for (const ResponsePoint& point : points) {
    if (point.GainDb && (!highest || *point.GainDb > *highest)) highest = point.GainDb;
  }
  if (!highest) return crossings;
  const double level = *highest - dropDb;
  const ResponsePoint* before = nullptr;
  for (const ResponsePoint& point : points) {
    if (!point.GainDb) continue;
    if (before != nullptr && (*before->GainDb - level) * (*point.GainDb - level) < 0.0) {
      const double share = (level - *before->GainDb) / (*point.GainDb - *before->GainDb);
      crossings.push_back(before->FrequencyHz *
                          std::pow(point.FrequencyHz / before->FrequencyHz, share));
    }
    before = &point;
  }
  return crossings;
}

std::vector<ResponsePoint> RelativeTo(std::span<const ResponsePoint> points,
                                      std::span<const ResponsePoint> reference) {
  // The reference's value at a frequency, between the two steps around it that have one.
  const auto at = [&reference](double hertz, auto member) -> std::optional<double> {
    const ResponsePoint* below = nullptr;
    for (const ResponsePoint& step : reference) {
      if (!(step.*member)) continue;
      if (step.FrequencyHz == hertz) return *(step.*member);
      if (step.FrequencyHz < hertz) {
        below = &step;
      } else if (below != nullptr) {
        const double share = std::log(hertz / below->FrequencyHz) /
                             std::log(step.FrequencyHz / below->FrequencyHz);
        return *(below->*member) + share * (*(step.*member) - *(below->*member));
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;
  };
  std::vector<ResponsePoint> relative(points.begin(), points.end());
  for (ResponsePoint& point : relative) {
    const std::optional<double> gain = at(point.FrequencyHz, &ResponsePoint::GainDb);
    const std::optional<double> phase = at(point.FrequencyHz, &ResponsePoint::PhaseDeg);
    point.GainDb = point.GainDb && gain ? std::optional(*point.GainDb - *gain) : std::nullopt;
    point.PhaseDeg =
        point.PhaseDeg && phase ? std::optional(*point.PhaseDeg - *phase) : std::nullopt;
  }
  return relative;
}

void UnwrapPhases(std::span<ResponsePoint> points) {
  std::optional<double> previous;
  for (ResponsePoint& point : points) {
    if (!point.PhaseDeg) continue;
    if (previous) *point.PhaseDeg -= 360.0 * std::round((*point.PhaseDeg - *previous) / 360.0);
    previous = point.PhaseDeg;
  }
}

}  // namespace measure
