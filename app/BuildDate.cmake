# Run by every build: writes the header that gives the About box the day of the build. The header
# is rewritten only when the day changed, so a build on the same day recompiles nothing.
# Usage: cmake -DOUTPUT=<header> -P BuildDate.cmake
string(TIMESTAMP day "%Y%m%d")
set(header "#pragma once\n\n// The day of the build, YYYYMMDD.\n")
string(APPEND header "inline constexpr char KalvintaBuildDate[] = \"${day}\";\n")
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${header}")
