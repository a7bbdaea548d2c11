#pragma once

#include <string>

#include "measure/PanelSnapshot.h"

namespace tools {

// The front panel as the options set it, each unset choice in its start-up state: a header
// alone, which the picture module reads without the options' code.
struct PanelChoice {
  measure::PanelSnapshot Panel;
  bool RawDataDown = false;
  std::string Error;  // a choice the panel could not make
};

}  // namespace tools
