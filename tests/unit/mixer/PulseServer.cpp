#include "PulseServer.h"

#include <alsa/asoundlib.h>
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

// The configuration files of a private PipeWire, beside this file.
const std::string ConfigFolder = KD_PULSE_SERVER_CONFIG_DIR;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A module's properties argument that gives its device a description with spaces, as the shell
// and both servers read it.
std::string Described(const std::string& properties, const std::string& description) {
  return "\"" + properties + "=\\\"device.description='" + description + "'\\\"\"";
}

void Copy(const std::string& from, const std::string& to) { std::ofstream(to) << ReadFile(from); }

}  // namespace

PulseServer::PulseServer() {
  for (const char* sub : {"runtime", "xdg", "config", "state"}) {
    ::mkdir(folder_.File(sub).c_str(), 0700);
  }
  environment_.Set("HOME", folder_.Path().string());
  environment_.Set("PULSE_COOKIE", folder_.File("cookie"));
  environment_.Set("PULSE_RUNTIME_PATH", folder_.File("runtime"));
  environment_.Set("PULSE_SERVER", "unix:" + folder_.File("runtime/native"));
  environment_.Set("XDG_RUNTIME_DIR", folder_.File("xdg"));
  environment_.Set("XDG_CONFIG_HOME", folder_.File("config"));
  environment_.Set("XDG_STATE_HOME", folder_.File("state"));
  // Where PipeWire's programs meet, whatever a desktop's session has set.
  environment_.Set("PIPEWIRE_RUNTIME_DIR", folder_.File("xdg"));
  environment_.Set("PIPEWIRE_REMOTE", "pipewire-0");
  environment_.Set("PIPEWIRE_CORE", "pipewire-0");
  // A bus that is not there, so that neither the server nor a client starts a session bus.
  environment_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_.File("no-bus"));

  if (OnPath("pulseaudio")) {
    if (!StartPulseAudio() || !Answers() || !AddDevices()) Stop();
  } else if (OnPath("pipewire") && OnPath("pipewire-pulse") && OnPath("wireplumber")) {
    pipeWire_ = true;
    if (!StartPipeWire() || !Answers() || !AddDevices()) Stop();
  } else {
    missing_ = true;
    failure_ =
        "neither pulseaudio nor pipewire with pipewire-pulse and "
        "wireplumber is installed";
  }
}

PulseServer::~PulseServer() { Stop(); }

bool PulseServer::StartPulseAudio() {
  const std::string script = folder_.File("server.pa");
  std::ofstream(script) << "load-module module-native-protocol-unix socket="
                        << folder_.File("runtime/native") << " auth-anonymous=1\n";
  return Spawn(
      {"pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--system=false",
       "--use-pid-file=false", "--realtime=false", "--high-priority=false",
       // On a machine busy with a parallel test run it would abort itself for the CPU time it
       // spent.
       "--no-cpu-limit",
       // The crudest conversion, which lets every alias through, so that a test can tell the
       // program's own.
       "--resample-method=trivial"},
      folder_.File("server.log"));
}

bool PulseServer::StartPipeWire() {
  const std::string wireplumber = folder_.File("config/wireplumber");
  ::mkdir(wireplumber.c_str(), 0700);
  ::mkdir((wireplumber + "/main.lua.d").c_str(), 0700);
  Copy(ConfigFolder + "/PulseServer.wireplumber.conf", wireplumber + "/wireplumber.conf");
  Copy(ConfigFolder + "/PulseServer.wireplumber.lua", wireplumber + "/main.lua.d/60-test.lua");
  // PulseAudio's package makes ALSA's default devices its clients; with PipeWire they are not,
  // or PipeWire's own plugin's: here they go through the pulse plugin, as on PulseAudio. The
  // user's asoundrc is read last, after what PipeWire's package sets.
  ::mkdir(folder_.File("config/alsa").c_str(), 0700);
  std::ofstream(folder_.File("config/alsa/asoundrc"))
      << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
  environment_.Set("ALSA_CONFIG_PATH", std::string(snd_config_topdir()) + "/alsa.conf");

  if (!Spawn({"pipewire", "-c", ConfigFolder + "/PulseServer.pipewire.conf"},
             folder_.File("pipewire.log"))) {
    return false;
  }
  // The session manager and the pulse server give up at once when the graph is not there yet.
  const auto limit = std::chrono::steady_clock::now() + StartLimit;
  while (::access(folder_.File("xdg/pipewire-0").c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() >= limit) {
      failure_ = "pipewire did not start:\n" + ReadFile(folder_.File("pipewire.log"));
      return false;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  return Spawn({"wireplumber"}, folder_.File("wireplumber.log")) &&
         Spawn({"pipewire-pulse", "-c", ConfigFolder + "/PulseServer.pipewire-pulse.conf"},
               folder_.File("server.log"));
}

bool PulseServer::AddDevices() {
  const bool added =
      // At the graph's rate: PipeWire's pulse server would make it 48000 Hz, and the two
      // conversions on the way through it take 30 dB off a 20 kHz tone.
      Configure("load-module module-null-sink sink_name=kd_sink rate=44100 channels=2 " +
                Described("sink_properties", "Kalvinta Output")) &&
      Configure("load-module module-pipe-source source_name=kd_source file=" + SourceFifo() +
                " format=s16le rate=44100 channels=2 " +
                Described("source_properties", PipeDescription)) &&
      (!HasSine() || Configure("load-module module-sine-source "
                               "source_name=kd_sine rate=44100 frequency=440"));
  // On PipeWire the defaults are the session manager's to keep, refused until it is ready.
  return added && Configure("set-default-sink kd_sink") &&
         Configure("set-default-source kd_source");
}

bool PulseServer::Spawn(std::vector<std::string> arguments, const std::string& log) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    failure_ = arguments[0] + " cannot be run (" + std::strerror(spawned) + ")";
    return false;
  }
  pids_.push_back(pid);
  pulse_ = pid;
  return true;
}

bool PulseServer::Answers() {
  const auto limit = std::chrono::steady_clock::now() + StartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (Exited(pulse_)) {
      pids_.pop_back();
      pulse_ = -1;
      failure_ = "the sound server ended at start-up:\n" + ReadFile(folder_.File("server.log"));
      return false;
    }
    if (std::system("pactl info >/dev/null 2>&1") == 0) return true;
    std::this_thread::sleep_for(PollInterval);
  }
  failure_ = "the sound server did not answer in time:\n" + ReadFile(folder_.File("server.log"));
  return false;
}

bool PulseServer::Configure(const std::string& arguments) {
  const std::string command = "pactl " + arguments + " >>" + folder_.File("pactl.log") + " 2>&1";
  const auto limit = std::chrono::steady_clock::now() + StartLimit;
  while (std::system(command.c_str()) != 0) {
    if (std::chrono::steady_clock::now() >= limit) {
      failure_ = "pactl " + arguments + " failed:\n" + ReadFile(folder_.File("pactl.log"));
      return false;
    }
    std::this_thread::sleep_for(PollInterval);
  }
  return true;
}

void PulseServer::Kill() {
  if (pulse_ <= 0) return;
  ::kill(pulse_, SIGKILL);
  ::waitpid(pulse_, nullptr, 0);
  pids_.pop_back();
  pulse_ = -1;
}

bool PulseServer::Restart() {
  if (pulse_ > 0) return true;
  const bool started =
      pipeWire_ ? Spawn({"pipewire-pulse", "-c", ConfigFolder + "/PulseServer.pipewire-pulse.conf"},
                        folder_.File("server.log"))
                : StartPulseAudio();
  return started && Answers() && AddDevices();
}

// Returns once every thread of the server has stopped: a signal is only queued by kill(), and
// a loaded machine can let the server answer a call made just after it.
void PulseServer::Pause() {
  if (pulse_ <= 0 || ::kill(pulse_, SIGSTOP) != 0) return;
  int status = 0;
  while (::waitpid(pulse_, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
}

void PulseServer::Resume() {
  if (pulse_ > 0) ::kill(pulse_, SIGCONT);
}

void PulseServer::Stop() {
  Resume();  // a frozen server would not see the end
  // The last started first: the programs that lean on the graph before the graph.
  for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
    const pid_t pid = *it;
    ::kill(pid, SIGTERM);
    const auto limit = std::chrono::steady_clock::now() + StopLimit;
    while (!Exited(pid)) {
      if (std::chrono::steady_clock::now() >= limit) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(PollInterval);
    }
  }
  pids_.clear();
  pulse_ = -1;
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

std::optional<ListedDevice> FindListedDevice(const std::string& listing, const std::string& name) {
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
      for (std::sregex_iterator it(volumes.begin(), volumes.end(), channelVolume), end; it != end;
           ++it) {
        found->Volumes.push_back(std::stol((*it)[1]));
      }
    }
  }
  return found;
}
