// What pushing a recording to the disk costs the pass that does it: the fdatasync of 2 s of a
// 44100 Hz recording (22 buffers), beside the writes of those buffers themselves. A buffer lasts
// 93 ms at 44100 Hz; a sync that takes a good part of that would stall the pass.
//   sync_bench [--benchmark_...]   the file goes to $KALVINTA_BENCH_DIR, else the current folder
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BufferBytes = 16384;
constexpr int BuffersIn2s = 22;

std::string BenchFile() {
  const char* folder = std::getenv("KALVINTA_BENCH_DIR");
  return std::string(folder != nullptr ? folder : ".") + "/sync-bench.wav";
}

// The file grows as a recording's does, up to 64 MB, and then starts over, so that a long run
// does not fill the disk.
void WriteBuffers(int fd, const std::vector<char>& buffer) {
  if (::lseek(fd, 0, SEEK_CUR) > 64 * 1024 * 1024 && ::ftruncate(fd, 0) == 0) {
    ::lseek(fd, 0, SEEK_SET);
  }
  for (int i = 0; i < BuffersIn2s; ++i) {
    if (::write(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size())) std::abort();
  }
}

template <bool Sync>
void TwoSecondsOfRecording(benchmark::State& state) {
  const std::string path = BenchFile();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  const std::vector<char> buffer(BufferBytes, 'x');
  for (auto _ : state) {
    if (Sync) {
      state.PauseTiming();
      WriteBuffers(fd, buffer);
      state.ResumeTiming();
      if (::fdatasync(fd) != 0) std::abort();
    } else {
      WriteBuffers(fd, buffer);
    }
  }
  ::close(fd);
  ::unlink(path.c_str());
}

void FdatasyncOf2s(benchmark::State& state) { TwoSecondsOfRecording<true>(state); }
void WritesOf2s(benchmark::State& state) { TwoSecondsOfRecording<false>(state); }

}  // namespace

BENCHMARK(WritesOf2s)->Unit(benchmark::kMillisecond);
BENCHMARK(FdatasyncOf2s)->Unit(benchmark::kMillisecond)->Iterations(500);
