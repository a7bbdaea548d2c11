// The play queue that every playback device keeps: order, silence for a missing buffer, and
// the hand-back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/waveout/OutputList.h"
#include "platform/waveout/PlayQueue.h"
#include "platform/waveout/null/NullOutput.h"

using namespace waveout;
namespace {

// Five frames are read in takes of two and four, so that one take ends inside a buffer and the
// next crosses from one buffer to the other and past the end.
TEST(PlayQueue, PlaysBuffersInOrderAcrossTakesAndFillsTheRestWithCountedSilence) {
  const std::vector<int16_t> first{1, 2, 3, 4, 5, 6};  // three stereo frames
  const std::vector<int16_t> second{7, 8, 9, 10};
  PlayBuffer a{first.data(), 3};
  PlayBuffer b{second.data(), 2};
  PlayQueue queue(2);
  ASSERT_EQ(queue.Add(a), WaveOutResult::Ok);
  ASSERT_EQ(queue.Add(b), WaveOutResult::Ok);
  // A refused buffer must add nothing: the count stays at 3 + 2 = 5 frames.
  EXPECT_EQ(queue.Add(a), WaveOutResult::StillQueued);
  EXPECT_EQ(queue.QueuedFrames(), 5u);

  std::vector<int16_t> out(4);
  // Four samples are two stereo frames. The first buffer still has its third frame to play, so
  // none is handed back.
  EXPECT_EQ(queue.Take(out, true), 0u);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_FALSE(a.Done());
  // Filled with -1 so that the zeros expected at the end must have been written by Take.
  out.assign(8, -1);
  // Four frames are asked for and three are left, so the last is silence. Both buffers end in this
  // take, hence 2.
  EXPECT_EQ(queue.Take(out, true), 2u);
  EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 7, 8, 9, 10, 0, 0}));
  EXPECT_TRUE(a.Done() && b.Done());
  EXPECT_EQ(queue.UnderrunFrames(), 1u);
  // Silence while not playing is no underrun.
  EXPECT_EQ(queue.Take(out, false), 0u);
  EXPECT_EQ(queue.UnderrunFrames(), 1u);
}

TEST(PlayQueue, HandsBackEverythingOnResetAndRefusesAnEmptyBuffer) {
  const std::vector<int16_t> frames(8, 3);
  PlayBuffer a{frames.data(), 4};
  PlayBuffer b{frames.data(), 4};
  PlayBuffer empty{frames.data(), 0};
  PlayQueue queue(2);
  EXPECT_EQ(queue.Add(empty), WaveOutResult::InvalidBuffer);
  queue.Add(a);
  queue.Add(b);
  // One frame of the first buffer is played before the hand-back, so the count of 4 after it is
  // added again proves that its position was cleared.
  std::vector<int16_t> out(2);
  queue.Take(out, true);
  EXPECT_EQ(queue.HandBackAll(), 2u);
  EXPECT_TRUE(a.Done() && b.Done());
  EXPECT_TRUE(queue.Empty());
  // A buffer handed back can be written again, from its first frame.
  queue.Add(a);
  EXPECT_FALSE(a.Done());
  EXPECT_EQ(queue.QueuedFrames(), 4u);
}

TEST(OutputList, JoinsTheBackendsInTheOrderAdded) {
  OutputList list;
  list.Add(std::make_unique<NullOutputBackend>());
  list.Add(std::make_unique<NullOutputBackend>());
  EXPECT_EQ(list.DeviceCount(), 2u);
  EXPECT_EQ(list.DeviceName(1), "None");
  EXPECT_FALSE(list.DeviceName(2));
  // Both devices bear the same name, and the search gives the first.
  EXPECT_EQ(list.Find("None"), 0u);
  EXPECT_FALSE(list.Find("Speakers"));
  std::unique_ptr<WaveOutDevice> device;
  EXPECT_EQ(list.Open(2, {2, 48000}, [] {}, device), WaveOutResult::BadDevice);
  EXPECT_EQ(list.Open(1, {2, 48000}, [] {}, device), WaveOutResult::Ok);
  EXPECT_NE(device, nullptr);
}

}  // namespace
