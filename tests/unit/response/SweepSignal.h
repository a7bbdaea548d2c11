#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "measure/StepResponse.h"

// What the tests play through a device under test: a stepped-sine sweep and a filter whose
// response is known in closed form.

// A second-order low-pass (the audio EQ cookbook's), run sample by sample.
class LowPass {
 public:
  LowPass(double cornerHz, double q, uint32_t sampleRate) {
    const double w0 = 2 * std::numbers::pi * cornerHz / sampleRate;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    b0_ = (1 - std::cos(w0)) / 2 / a0;
    b1_ = (1 - std::cos(w0)) / a0;
    b2_ = b0_;
    a1_ = -2 * std::cos(w0) / a0;
    a2_ = (1 - alpha) / a0;
    rate_ = sampleRate;
  }

  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

  // The filter's response at a frequency: H(e^{jω}).
  std::complex<double> Response(double hertz) const {
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hertz / rate_);
    return (b0_ + b1_ * z1 + b2_ * z1 * z1) / (1.0 + a1_ * z1 + a2_ * z1 * z1);
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  uint32_t rate_;
};

inline double GainDb(std::complex<double> response) { return 20 * std::log10(std::abs(response)); }
inline double PhaseDeg(std::complex<double> response) {
  return std::arg(response) * 180 / std::numbers::pi;
}

// The sweep of plan as 16-bit frames: A the stimulus at amplitude counts, its phase running on
// unbroken from step to step, B that stimulus through the filter when one is given (else the
// same), both rounded to whole counts.
inline std::vector<int16_t> SweepFramesThrough(const measure::SweepPlan& plan, double amplitude,
                                               uint32_t rate, LowPass* filter) {
  const std::vector<double> steps =
      measure::SweepFrequencies(plan.F1, plan.F2, plan.PointsPerDecade);
  std::vector<int16_t> frames;
  double phase = 0.0;  // in turns
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const measure::StepFrames span = measure::SweepStepFrames(plan, step, rate);
    for (int64_t n = span.Start; n < span.End; ++n) {
      const double a = amplitude * std::sin(2 * std::numbers::pi * phase);
      phase += steps[step] / rate;
      phase -= std::floor(phase);
      frames.push_back(int16_t(std::lround(a)));
      frames.push_back(int16_t(std::lround(filter != nullptr ? (*filter)(a) : a)));
    }
  }
  return frames;
}
