// kalvinta-e2e-signal: the signals that the end-to-end tests feed to the program through an ALSA
// test device, the feeding itself at the pace of a sound card, and the search for where a
// recording starts in the signal fed.
//   kalvinta-e2e-signal write meter|scope SECONDS FILE
//   kalvinta-e2e-signal feed FILE FIFO
//   kalvinta-e2e-signal locate RECORDING SKIP FILE
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t Rate = 44100;
constexpr size_t FrameBytes = 4;
// One period of the test device: what the program reads at a time.
constexpr size_t PeriodFrames = 4096;
// A stretch this long is unique in the meter signal, so it tells where a recording began.
constexpr size_t LocateBytes = 64 * FrameBytes;

struct Frame {
  int16_t A;
  int16_t B;
};

int16_t Round(double value) { return static_cast<int16_t>(std::lround(value)); }

// A 12000-count sine of 64 frames (689 Hz) on A and a square wave of +-5000 counts and 128
// frames (344 Hz) on B: both periods divide a buffer of 4096 frames, so every buffer reads the
// same whatever frame it starts at. The lowest bit of every sample is a pseudo-random bit, which
// makes each stretch of the signal unique and moves a readout by one count at most: 6.25 uV,
// far below the readouts' last digit.
std::vector<Frame> MeterSignal(size_t frames) {
  std::vector<Frame> signal(frames);
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto randomBit = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int16_t>(state >> 63);
  };
  for (size_t n = 0; n < frames; ++n) {
    const int16_t a = Round(12000 * std::sin(2 * std::numbers::pi * double(n % 64) / 64));
    const int16_t b = n % 128 < 64 ? 5000 : -5000;
    signal[n].A = static_cast<int16_t>((a & ~1) | randomBit());
    signal[n].B = static_cast<int16_t>((b & ~1) | randomBit());
  }
  return signal;
}

// A 16000-count sine of 100 Hz on A, which rises through the start-up trigger level of 1600
// counts once a period, and an 8000-count triangle of 300 Hz on B. Both repeat every 441
// frames, which a conversion to 16000 Hz turns into exactly 160 frames: every triggered buffer
// at that rate then shows the same picture.
std::vector<Frame> ScopeSignal(size_t frames) {
  std::vector<Frame> signal(frames);
  for (size_t n = 0; n < frames; ++n) {
    const double phase = double(n % 147) / 147;
    const double triangle = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    signal[n].A = Round(16000 * std::sin(2 * std::numbers::pi * double(n % 441) / 441));
    signal[n].B = Round(8000 * triangle);
  }
  return signal;
}

// Little-endian 16-bit samples, A before B, as the device delivers them.
std::vector<char> Bytes(const std::vector<Frame>& signal) {
  std::vector<char> bytes;
  bytes.reserve(signal.size() * FrameBytes);
  for (const Frame& frame : signal) {
    for (const int16_t sample : {frame.A, frame.B}) {
      const auto bits = static_cast<uint16_t>(sample);
      bytes.push_back(static_cast<char>(bits & 0xFF));
      bytes.push_back(static_cast<char>(bits >> 8));
    }
  }
  return bytes;
}

std::optional<std::vector<char>> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

int Write(const std::string& kind, const std::string& seconds, const std::string& path) {
  const size_t frames = std::stoul(seconds) * Rate;
  std::vector<Frame> signal;
  if (kind == "meter") {
    signal = MeterSignal(frames);
  } else if (kind == "scope") {
    signal = ScopeSignal(frames);
  } else {
    std::cerr << "kalvinta-e2e-signal: no signal " << kind << '\n';
    return 2;
  }
  const std::vector<char> bytes = Bytes(signal);
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    std::cerr << "kalvinta-e2e-signal: cannot write " << path << '\n';
    return 1;
  }
  return 0;
}

// The FIFO is held open for reading too, so that the program can close and reopen the device
// (a change of time base) without the feed seeing a broken pipe, and no frame is lost
// meanwhile. Whole periods go in one write each, so the pipe always holds whole periods and the
// device never reads a short one: it would fill the missing frames with silence. A feed that fell
// behind (the program stopped, the machine busy) catches up by one period at most, never by a
// burst of more periods than the program has buffers queued.
int Feed(const std::string& path, const std::string& fifo) {
  const std::optional<std::vector<char>> bytes = ReadFile(path);
  const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  if (!bytes || fd < 0) {
    std::cerr << "kalvinta-e2e-signal: cannot feed " << path << " into " << fifo << '\n';
    return 1;
  }
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(PeriodFrames) / Rate));
  const size_t periodBytes = PeriodFrames * FrameBytes;
  Clock::time_point next = Clock::now();
  for (size_t at = 0; at + periodBytes <= bytes->size(); at += periodBytes) {
    if (::write(fd, bytes->data() + at, periodBytes) != static_cast<ssize_t>(periodBytes)) {
      std::cerr << "kalvinta-e2e-signal: the feed broke off\n";
      return 1;
    }
    next = std::max(next + period, Clock::now());
    std::this_thread::sleep_until(next);
  }
  ::close(fd);
  return 0;
}

// Prints the byte offset in FILE at which the bytes of RECORDING from SKIP on begin.
int Locate(const std::string& recordingPath, const std::string& skip, const std::string& path) {
  const std::optional<std::vector<char>> recording = ReadFile(recordingPath);
  const std::optional<std::vector<char>> signal = ReadFile(path);
  const size_t start = std::stoul(skip);
  if (!recording || !signal || recording->size() < start + LocateBytes) {
    std::cerr << "kalvinta-e2e-signal: nothing to locate\n";
    return 1;
  }
  const char* needle = recording->data() + start;
  for (size_t at = 0; at + LocateBytes <= signal->size(); at += FrameBytes) {
    if (std::memcmp(signal->data() + at, needle, LocateBytes) == 0) {
      std::cout << at << '\n';
      return 0;
    }
  }
  std::cerr << "kalvinta-e2e-signal: the recording's start is nowhere in " << path << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "write") return Write(args[1], args[2], args[3]);
  if (args.size() == 3 && args[0] == "feed") return Feed(args[1], args[2]);
  if (args.size() == 4 && args[0] == "locate") return Locate(args[1], args[2], args[3]);
  std::cerr << "Usage: kalvinta-e2e-signal write meter|scope SECONDS FILE\n"
               "       kalvinta-e2e-signal feed FILE FIFO\n"
               "       kalvinta-e2e-signal locate RECORDING SKIP FILE\n";
  return 2;
}
