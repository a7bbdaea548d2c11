#include "PulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr auto StartLimit = 10s;
constexpr auto StopLimit = 5s;
constexpr auto PollInterval = 50ms;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// True once the child has ended, reaped.
bool Exited(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

PulseServer::PulseServer() { Start(); }

PulseServer::~PulseServer() { Stop(); }

void PulseServer::Start() {
  const std::string socket = folder_.File("native");
  for (const char* sub : {"runtime", "xdg", "config"}) ::mkdir(folder_.File(sub).c_str(), 0700);
  environment_.Set("HOME", folder_.Path().string());
  environment_.Set("PULSE_COOKIE", folder_.File("cookie"));
  environment_.Set("PULSE_RUNTIME_PATH", folder_.File("runtime"));
  environment_.Set("XDG_RUNTIME_DIR", folder_.File("xdg"));
  environment_.Set("XDG_CONFIG_HOME", folder_.File("config"));
  environment_.Set("PULSE_SERVER", "unix:" + socket);
  // A bus that is not there, so that neither the server nor a client starts a session bus.
  environment_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_.File("no-bus"));

  const std::string script = folder_.File("server.pa");
  std::ofstream(script) << "load-module module-native-protocol-unix socket=" << socket
                        << " auth-anonymous=1\n"
                        << "load-module module-null-sink sink_name=kd_sink "
                        << "sink_properties=device.description=\"Kalvinta\\ Output\"\n"
                        << "load-module module-pipe-source source_name=kd_source file="
                        << SourceFifo() << " format=s16le rate=44100 channels=2 "
                        << "source_properties=device.description=\"Kalvinta\\ Line\\ In\"\n"
                        << "load-module module-sine-source source_name=kd_sine rate=44100 "
                        << "frequency=440\n"
                        << "set-default-sink kd_sink\n"
                        << "set-default-source kd_source\n";

  const std::string log = folder_.File("server.log");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> arguments = {"pulseaudio",         "-n",
                                        "-F",                 script,
                                        "--daemonize=no",     "--exit-idle-time=-1",
                                        "--system=false",     "--use-pid-file=false",
                                        "--realtime=false",   "--high-priority=false",
                                        // The crudest conversion, which lets every alias
                                        // through, so that a test can tell the program's own.
                                        "--resample-method=trivial"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "pulseaudio", &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    missing_ = spawned == ENOENT;
    failure_ = "pulseaudio cannot be run (" + std::string(std::strerror(spawned)) + ")";
    return;
  }

  const auto limit = std::chrono::steady_clock::now() + StartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (Exited(pid)) {
      failure_ = "pulseaudio ended at start-up:\n" + ReadFile(log);
      return;
    }
    if (std::system("pactl info >/dev/null 2>&1") == 0) {
      pid_ = pid;
      return;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  pid_ = pid;
  Stop();
  failure_ = "pulseaudio did not answer in time:\n" + ReadFile(log);
}

void PulseServer::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void PulseServer::Pause() {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PulseServer::Resume() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PulseServer::Stop() {
  if (pid_ <= 0) return;
  Resume();  // a frozen server would not see the end
  ::kill(pid_, SIGTERM);
  const auto limit = std::chrono::steady_clock::now() + StopLimit;
  while (!Exited(pid_)) {
    if (std::chrono::steady_clock::now() >= limit) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  pid_ = -1;
}

std::string PulseServer::Pactl(const std::string& arguments) const {
  std::string output;
  FILE* pipe = ::popen(("pactl " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
  ::pclose(pipe);
  return output;
}

std::optional<ListedDevice> FindListedDevice(const std::string& listing,
                                             const std::string& name) {
  const std::regex nameLine("^\\s*Name: (.*)$");
  const std::regex muteLine("^\\s*Mute: (yes|no)$");
  const std::regex volumeLine("^\\s*Volume: (.*)$");
  const std::regex channelVolume("[\\w-]+: (\\d+) /");
  std::istringstream lines(listing);
  std::optional<ListedDevice> found;
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, nameLine)) {
      if (found) break;
      if (match[1] == name) found.emplace();
    } else if (!found) {
      continue;
    } else if (std::regex_match(line, match, muteLine)) {
      found->Mute = match[1] == "yes";
    } else if (std::regex_match(line, match, volumeLine) && found->Volumes.empty()) {
      const std::string volumes = match[1];
      for (std::sregex_iterator it(volumes.begin(), volumes.end(), channelVolume), end;
           it != end; ++it) {
        found->Volumes.push_back(std::stol((*it)[1]));
      }
    }
  }
  return found;
}
