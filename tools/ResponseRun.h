#pragma once

#include <ostream>

#include "tools/MeasureRun.h"

namespace tools {

// --response: the stepped-sine sweep that a recording holds, measured step by step with channel
// A as the reference and B as the response: a header line, then a line per step.
ExitStatus RunResponse(const MeasureOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tools
