#pragma once

#include <ostream>

#include "tools/MeasureOptions.h"
#include "tools/PictureModule.h"

namespace tools {

// The exit statuses of kalvinta-measure.
enum ExitStatus : int { Measured = 0, Failed = 1, BadCommandLine = 2 };

// One measurement of a parsed command line: the readouts or the CSV on out, warnings, errors and
// progress on err. writePicture writes the picture; it is needed only when one is asked for.
ExitStatus RunMeasure(const MeasureOptions& options, char decimalSeparator, std::ostream& out,
                      std::ostream& err, bool errIsTerminal, PictureWriter writePicture);

}  // namespace tools
