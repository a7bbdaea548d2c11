/*
 * Set stacks up the value each variable had, or its absence, and the destructor works the stack
 * off.
 */
#include "AlsaEnvironment.h"

#include <alsa/asoundlib.h>
#include <stdlib.h>

AlsaEnvironment::~AlsaEnvironment() {
  // Newest first, so a variable set twice ends with the value it had before the first Set.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  snd_config_update_free_global();
}

void AlsaEnvironment::Set(const std::string& name, const std::string& value) {
  const char* old = ::getenv(name.c_str());
  saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  ::setenv(name.c_str(), value.c_str(), 1);
  snd_config_update_free_global();
}
