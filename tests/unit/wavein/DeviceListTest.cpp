/*
 * Builds a DeviceList from scripted backends and a signal generator and checks how one run of
 * indices maps onto them. A name lookup or an open goes in by list index, and the scripted
 * backends then show which of them was reached and with what index of its own. Results that the
 * list gives itself, such as BadDevice, are told apart from those a backend returns.
 */
#include <gtest/gtest.h>

#include "platform/wavein/DeviceList.h"
#include "platform/wavein/generator/GeneratorBackend.h"
#include "tests/support/ScriptedBackend.h"

namespace wavein {
namespace {

const WaveFormat Stereo16{1, 2, 44100, 176400, 4, 16, 0};

TEST(DeviceList, IndicesRunThroughTheBackendsInTheOrderAdded) {
  auto first = std::make_unique<ScriptedBackend>(
      std::vector<std::optional<std::string>>{"Line In", std::nullopt});
  auto second = std::make_unique<ScriptedBackend>(std::vector<std::optional<std::string>>{"USB"});
  // The list takes ownership of both backends below, so these references are the test's only way
  // to them afterwards.
  ScriptedBackend& firstRef = *first;
  ScriptedBackend& secondRef = *second;
  DeviceList list;
  list.Add(std::move(first));
  list.Add(std::move(second));
  list.Add(std::make_unique<GeneratorBackend>());

  ASSERT_EQ(list.DeviceCount(), 4u);
  EXPECT_EQ(list.DeviceName(0), "Line In");
  // A device without a name still takes up an index; the count of 4 tells it from index 4, which
  // also gives nullopt.
  EXPECT_EQ(list.DeviceName(1), std::nullopt);
  EXPECT_EQ(list.DeviceName(2), "USB");
  EXPECT_EQ(list.DeviceName(3), "Signal generator");
  EXPECT_EQ(list.DeviceName(4), std::nullopt);

  std::unique_ptr<WaveInDevice> device;
  ASSERT_EQ(list.Open(2, Stereo16, {}, device), WaveInResult::Ok);
  ASSERT_NE(secondRef.LastDevice(), nullptr);
  EXPECT_EQ(secondRef.LastDevice(), device.get());
  // The first backend holds list indices 0 and 1, so list index 2 is its neighbour's device 0.
  EXPECT_EQ(secondRef.LastDevice()->Index(), 0u);
  EXPECT_EQ(firstRef.OpenCount(), 0u);

  ASSERT_EQ(list.Open(1, Stereo16, {}, device), WaveInResult::Ok);
  EXPECT_EQ(firstRef.LastDevice()->Index(), 1u);

  ASSERT_EQ(list.Open(3, Stereo16, {}, device), WaveInResult::Ok);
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
  EXPECT_EQ(list.Open(1, Stereo16, {}, device), WaveInResult::BadDevice);
  EXPECT_EQ(device, nullptr);
}

TEST(DeviceList, OpenPassesTheBackendsRefusalOn) {
  auto backend = std::make_unique<ScriptedBackend>(std::vector<std::optional<std::string>>{"A"});
  // Index 0 is valid, so BadFormat can only have come from the backend.
  backend->FailCall(ScriptedCall::Open, 1, WaveInResult::BadFormat);
  DeviceList list;
  list.Add(std::move(backend));
  std::unique_ptr<WaveInDevice> device;
  EXPECT_EQ(list.Open(0, Stereo16, {}, device), WaveInResult::BadFormat);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace wavein
