#include "tests/unit/alsa/AlsaTestConfig.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/FullDevice.h"
#include "tests/support/ScratchFolder.h"
#include "tests/unit/alsa/SineFit.h"

namespace alsatest {
namespace {

namespace fs = std::filesystem;

// The run's folder, made when the environment sets up and removed when it tears down.
std::unique_ptr<ScratchFolder>& Scratch() {
  static std::unique_ptr<ScratchFolder> scratch;
  return scratch;
}
const fs::path& Folder() { return Scratch()->Path(); }

// The writer held open on each FIFO, by path.
std::map<std::string, int>& Writers() {
  static std::map<std::string, int> writers;
  return writers;
}

void WriteRaw(const fs::path& path, const std::vector<int16_t>& frames) {
  std::ofstream out(path, std::ios::binary);
  for (const int16_t sample : frames) {
    const auto bits = static_cast<uint16_t>(sample);
    // Low byte first, whatever the machine's own order: -2 is 0xFFFE and goes out as FE FF.
    out.put(static_cast<char>(bits & 0xFF));
    out.put(static_cast<char>(bits >> 8));
  }
}

// With the null PCM as slave, the samples come from infile, and output receives a copy of what is
// read. An empty description leaves out the whole hint.
std::string FilePcm(const std::string& name, const std::string& output, const fs::path& input,
                    const std::string& description) {
  std::string text = "pcm." + name + " {\n  type file\n  slave.pcm null\n  file \"" + output +
                     "\"\n  infile \"" + input.string() + "\"\n  format raw\n";
  if (!description.empty()) text += "  hint { show on; description \"" + description + "\" }\n";
  return text + "}\n";
}

// The pinned slave rate is what makes the device a single-rate one; the file PCM beneath takes any
// rate.
std::string OnlyRatePcm(const std::string& name, const std::string& slave, unsigned rate,
                        const std::string& description) {
  return "pcm." + name + " {\n  type plug\n  slave { pcm \"" + slave + "\"; rate " +
         std::to_string(rate) + " }\n  hint { show on; description \"" + description + "\" }\n}\n";
}

class AlsaTestEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    Scratch() = std::make_unique<ScratchFolder>();
    const fs::path folder = Folder();

    std::vector<int16_t> counting(2 * CountingFrames);
    for (size_t i = 0; i < counting.size(); ++i) counting[i] = CountingSample(i / 2, i % 2);
    WriteRaw(folder / "counting.raw", counting);
    for (const unsigned rate : {44100u, 48000u}) {
      WriteRaw(folder / ("sines" + std::to_string(rate) + ".raw"),
               TwoSines(LowTone, HighTone, ToneAmplitude, rate, 3 * rate));
    }
    for (const std::string& fifo : {FeedPath(), SilentPath(), StalePath()}) {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      HoldWriter(fifo);
    }

    // Read after the stock configuration and what it loads (a desktop's sound server makes
    // itself ALSA's default there), so that these definitions hold on every machine.
    const std::string config =
        // The default device opens on any machine, sound card or none.
        FilePcm("!default", "/dev/null", folder / "counting.raw", "") +
        // A description's first line names the device; the second must not show.
        FilePcm("kalvinta_counting", "/dev/null", folder / "counting.raw",
                std::string(CountingName) + "\nframe numbers, as fast as they are read") +
        "pcm.kalvinta_twin { type null; hint { show on; description \"" + CountingName +
        "\" } }\n" + FilePcm("kalvinta_feed", "/dev/null", FeedPath(), FeedName) +
        FilePcm("kalvinta_sines44100", "/dev/null", folder / "sines44100.raw", "") +
        OnlyRatePcm("kalvinta_only44100", "kalvinta_sines44100", 44100, Only44100Name) +
        FilePcm("kalvinta_sines48000", "/dev/null", folder / "sines48000.raw", "") +
        OnlyRatePcm("kalvinta_only48000", "kalvinta_sines48000", 48000, Only48000Name) +
        // Writing the copy of the capture to a full disk fails after a few periods.
        FilePcm("kalvinta_failing", FullDevice(folder), folder / "counting.raw", FailingName) +
        FilePcm("kalvinta_missing", "/dev/null", folder / "missing.raw", MissingName) +
        FilePcm("kalvinta_silent", "/dev/null", SilentPath(), SilentName) +
        FilePcm("kalvinta_stale", "/dev/null", StalePath(), StaleName) +
        // Without a direction in its hint: only opening it shows that it cannot capture.
        "pcm.kalvinta_playonly { type dmix; ipc_key 5678293; slave.pcm null; hint { show on; "
        "description \"" + PlayOnlyName + "\" } }\n" +
        "pcm.kalvinta_playback { type null; hint { show on; description "
        "\"Kalvinta playback only|IOIDOutput\" } }\n"
        "pcm.kalvinta_undescribed { type null; hint { show on } }\n" +
        // The sound server's plugins: left out without being opened.
        "pcm.kalvinta_pulse { type pulse; hint { show on; description \"" + PulseName +
        "\" } }\n" + "pcm.kalvinta_pipewire { type pipewire; hint { show on; description \"" +
        PipeWireName + "\" } }\n";
    fs::create_directories(folder / "config/alsa");
    std::ofstream(folder / "config/alsa/asoundrc") << config;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    unsetenv("ALSA_CONFIG_PATH");
  }

  void TearDown() override {
    for (const auto& [path, fd] : Writers()) close(fd);
    Writers().clear();
    Scratch().reset();
  }
};

// Initialising this constant registers the environment before the tests are run; GoogleTest owns
// the object and deletes it.
const testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new AlsaTestEnvironment);

}  // namespace

std::string FeedPath() { return (Folder() / "feed.fifo").string(); }
std::string SilentPath() { return (Folder() / "silent.fifo").string(); }
std::string StalePath() { return (Folder() / "stale.fifo").string(); }

void ReleaseWriter(const std::string& path) {
  const auto held = Writers().find(path);
  if (held == Writers().end()) return;
  close(held->second);
  // Forgotten as well as closed, or HoldWriter would take the path as still held and open nothing.
  Writers().erase(held);
}

// Read and write: the open does not wait for a reader.
void HoldWriter(const std::string& path) {
  // A second open for a held path would lose the first descriptor, and the FIFO would keep a
  // writer that ReleaseWriter cannot close. O_CLOEXEC keeps programs started by the tests from
  // inheriting one.
  if (!Writers().contains(path)) Writers()[path] = open(path.c_str(), O_RDWR | O_CLOEXEC);
}

}  // namespace alsatest
