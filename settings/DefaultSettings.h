#pragma once

#include <string_view>

namespace settings {

// The default settings built into the programs: the same text that is installed as the default
// file, set up for the signal generator so that a first start shows a working instrument. The
// program writes it as the per-user file on its first start; the offline tool reads it when it
// finds no settings file, so that both start alike.
std::string_view DefaultSettingsText();

}  // namespace settings
