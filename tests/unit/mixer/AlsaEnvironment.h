#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Environment variables set for one test and put back as they were when it ends. ALSA reads its
// configuration once and keeps it, and the pulse plugin's hook decides at that reading whether
// a server is there; so the configuration is dropped at every change, to be read again under
// the variables then in force.
class AlsaEnvironment {
 public:
  AlsaEnvironment() = default;
  ~AlsaEnvironment();
  AlsaEnvironment(const AlsaEnvironment&) = delete;
  AlsaEnvironment& operator=(const AlsaEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
