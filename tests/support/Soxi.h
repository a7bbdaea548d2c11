#pragma once

#include <cstdio>
#include <string>

// What sox's soxi, a WAV reader no one here wrote, finds in a file's header for one option
// ("-r" rate, "-c" channels, "-b" bits, "-s" samples per channel).
inline std::string Soxi(const std::string& option, const std::string& path) {
  const std::string command = "soxi " + option + " '" + path + "' 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "popen failed";
  std::string output;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
  const int status = ::pclose(pipe);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return status == 0 ? output : "soxi failed: " + output;
}
