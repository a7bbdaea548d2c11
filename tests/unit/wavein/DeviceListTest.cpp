/*
 * Joins several capture backends into one numbered list and checks counting, naming and opening by
 * index, passing a refusal on, and explaining a device that has gone. The list takes ownership of
 * its backends, so the tests keep plain references to the scripted ones and read through them
 * which backend was opened and under which index of its own. No device is started here and no
 * buffer is queued.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wavein/DeviceList.h"
#include "platform/wavein/generator/GeneratorBackend.h"
#include "tests/support/ScriptedBackend.h"

using namespace wavein;
namespace {

// The sizes must agree with each other: 2 channels of 16 bits make a 4-byte frame, and 44100
// frames of 4 bytes make 176400 bytes a second.
const WaveFormat Stereo16{1, 2, 44100, 176400, 4, 16, 0};

TEST(DeviceList, IndicesRunThroughTheBackendsInTheOrderAdded) {
  auto first = std::make_unique<ScriptedBackend>(
      std::vector<std::optional<std::string>>{"Line In", std::nullopt});
  auto second = std::make_unique<ScriptedBackend>(std::vector<std::optional<std::string>>{"USB"});
  // Taken before the pointers are moved into the list; they stay good as long as the list keeps
  // the backends.
  ScriptedBackend& firstRef = *first;
  ScriptedBackend& secondRef = *second;
  DeviceList list;
  list.Add(std::move(first));
  list.Add(std::move(second));
  list.Add(std::make_unique<GeneratorBackend>());

  ASSERT_EQ(list.DeviceCount(), 4u);
  EXPECT_EQ(list.DeviceName(0), "Line In");
  // A device without a name still takes up an index, so "USB" comes at 2. Index 4 gives the same
  // empty answer for another reason: it is past the end.
  EXPECT_EQ(list.DeviceName(1), std::nullopt);
  EXPECT_EQ(list.DeviceName(2), "USB");
  EXPECT_EQ(list.DeviceName(3), "Signal generator");
  EXPECT_EQ(list.DeviceName(4), std::nullopt);

  std::unique_ptr<WaveInDevice> device;
  // Index 2 less the first backend's two devices is index 0 of the second.
  ASSERT_EQ(list.Open(2, Stereo16, {}, device), WaveInResult::Ok);
  ASSERT_NE(secondRef.LastDevice(), nullptr);
  EXPECT_EQ(secondRef.LastDevice(), device.get());
  EXPECT_EQ(secondRef.LastDevice()->Index(), 0u);
  EXPECT_EQ(firstRef.OpenCount(), 0u);

  ASSERT_EQ(list.Open(1, Stereo16, {}, device), WaveInResult::Ok);
  EXPECT_EQ(firstRef.LastDevice()->Index(), 1u);

  ASSERT_EQ(list.Open(3, Stereo16, {}, device), WaveInResult::Ok);
  // Opening into a pointer that still holds a device destroys that device, which the scripted
  // backend shows by having no last device.
  EXPECT_EQ(firstRef.LastDevice(), nullptr) << "the device replaced was closed";
  EXPECT_EQ(dynamic_cast<ScriptedDevice*>(device.get()), nullptr);
}

TEST(DeviceList, IndexPastTheEndIsNoDevice) {
  DeviceList empty;
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(empty.DeviceCount(), 0u);
  EXPECT_EQ(empty.DeviceName(0), std::nullopt);
  EXPECT_EQ(empty.Open(0, Stereo16, {}, device), WaveInResult::BadDevice);

  DeviceList list;
  list.Add(std::make_unique<GeneratorBackend>());
  // With one device, 1 is the first index past the end.
  EXPECT_EQ(list.Open(1, Stereo16, {}, device), WaveInResult::BadDevice);
  EXPECT_EQ(device, nullptr);
}

TEST(DeviceList, OpenPassesTheBackendsRefusalOn) {
  auto backend = std::make_unique<ScriptedBackend>(std::vector<std::optional<std::string>>{"A"});
  // The format is one the scripted backend opens in the test above, so BadFormat can come only
  // from this script.
  backend->FailCall(ScriptedCall::Open, 1, WaveInResult::BadFormat);
  DeviceList list;
  list.Add(std::move(backend));
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(list.Open(0, Stereo16, {}, device), WaveInResult::BadFormat);
  EXPECT_EQ(device, nullptr);
}

// A backend that knows why its devices are gone (a sound server that stopped).
class ServerBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  std::string Missing(const std::string& name) const override { return "no server for " + name; }
};

// Asked why a device is not listed, the list passes the question to the backend that listed it
// last, however many listings ago; the others' devices it knows nothing of.
TEST(DeviceList, MissingAsksTheBackendThatListedTheDeviceLast) {
  DeviceList list;
  auto server = std::make_unique<ServerBackend>(std::vector<std::optional<std::string>>{"Line"});
  ServerBackend& backend = *server;
  list.Add(std::move(server));
  list.Add(std::make_unique<ScriptedBackend>(std::vector<std::optional<std::string>>{"Card"}));
  // The empty listing takes effect at the refresh, which leaves "Card" as the one device.
  backend.ListAtNextRefresh({});
  list.Refresh();
  EXPECT_EQ(list.DeviceCount(), 1u);
  EXPECT_EQ(list.Missing("Line"), "no server for Line");
  // The listing before this one lacked "Line" too, so comparing only the last two listings would
  // not find its backend.
  list.Refresh();
  EXPECT_EQ(list.Missing("Line"), "no server for Line") << "still, a listing later";
  // The server backend would answer for whatever name it is given, so an empty answer shows that
  // it was not asked.
  EXPECT_EQ(list.Missing("Card"), "");
  EXPECT_EQ(list.Missing("Never listed"), "");
}

}  // namespace
