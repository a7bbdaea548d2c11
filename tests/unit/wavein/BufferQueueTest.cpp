// The ring between a device and its buffers: order, loss only past the ring, the stop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wavein/BufferQueue.h"
#include "tests/unit/wavein/DeviceBuffer.h"

using namespace wavein;
namespace {

// Stereo frames numbered on from next: left n, right -n.
class Numbered {
 public:
  std::vector<int16_t> Take(size_t count) {
    std::vector<int16_t> frames;
    for (size_t i = 0; i < count; ++i, ++next_) {
      frames.push_back(static_cast<int16_t>(next_));
      frames.push_back(static_cast<int16_t>(-next_));
    }
    return frames;
  }

 private:
  int next_ = 0;
};

// The frame numbers a buffer holds, after checking that each right sample matches its left.
std::vector<int> Numbers(const DeviceBuffer& buffer) {
  std::vector<int> numbers;
  for (size_t i = 0; i < buffer.FramesRecorded(); ++i) {
    EXPECT_EQ(buffer.Sample(2 * i + 1), -buffer.Sample(2 * i));
    numbers.push_back(buffer.Sample(2 * i));
  }
  return numbers;
}

std::vector<int> Range(int first, int count) {
  std::vector<int> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(first + i);
  return numbers;
}

class BufferQueueTest : public testing::Test {
 protected:
  void Queue(DeviceBuffer& buffer) {
    ASSERT_EQ(queue.Prepare(buffer.header), WaveInResult::Ok);
    ASSERT_EQ(queue.Add(buffer.header), WaveInResult::Ok);
  }
  size_t Push(size_t count) {
    const std::vector<int16_t> frames = source.Take(count);
    return queue.Push(frames.data(), count);
  }

  BufferQueue queue{2, 250};
  Numbered source;
  std::deque<DeviceBuffer> buffers = MakeDeviceBuffers(2, 100);
};

TEST_F(BufferQueueTest, ABurstBiggerThanBothBuffersWaitsInTheRingAndComesOutInOrder) {
  Queue(buffers[0]);
  Queue(buffers[1]);
  EXPECT_EQ(Push(330), 2u) << "both buffers full, 130 frames waiting";
  EXPECT_EQ(queue.RingFrames(), 130u);
  EXPECT_EQ(Numbers(buffers[0]), Range(0, 100));
  EXPECT_EQ(Numbers(buffers[1]), Range(100, 100));

  // The window hands the buffers back one at a time; newer frames arrive meanwhile.
  std::vector<int> received;
  for (int round = 0; round < 4; ++round) {
    DeviceBuffer& buffer = buffers[static_cast<size_t>(round % 2)];
    Queue(buffer);
    EXPECT_EQ(queue.Drain(), 1u);
    const std::vector<int> numbers = Numbers(buffer);
    received.insert(received.end(), numbers.begin(), numbers.end());
    Push(90);  // fewer than a buffer, so the ring empties slowly
  }
  EXPECT_EQ(received, Range(200, 400)) << "ring frames before newer ones, none twice";
  EXPECT_EQ(queue.RingFrames(), 130u + 4 * 90 - 400);
  EXPECT_EQ(queue.LostFrames(), 0u);
}

TEST_F(BufferQueueTest, OnlyFramesPastAFullRingAreLostAndCounted) {
  EXPECT_EQ(queue.Room(), 250u);
  EXPECT_EQ(Push(200), 0u);
  EXPECT_EQ(queue.LostFrames(), 0u);
  EXPECT_EQ(Push(80), 0u);
  EXPECT_EQ(queue.LostFrames(), 30u) << "the ring holds 250";
  EXPECT_EQ(Push(5), 0u);
  EXPECT_EQ(queue.LostFrames(), 35u);
  EXPECT_EQ(queue.Room(), 0u);

  // The frames kept are the oldest; the newest were lost.
  Queue(buffers[0]);
  Queue(buffers[1]);
  EXPECT_EQ(queue.Room(), 200u);
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(Numbers(buffers[0]), Range(0, 100));
  EXPECT_EQ(Numbers(buffers[1]), Range(100, 100));
  EXPECT_EQ(queue.RingFrames(), 50u);

  // The ring wraps round: what goes in after the drain comes out behind what waited, past the
  // frames lost.
  Push(100);
  Queue(buffers[0]);
  Queue(buffers[1]);
  EXPECT_EQ(queue.Drain(), 1u);
  std::vector<int> expected = Range(200, 50);
  for (const int n : Range(285, 50)) expected.push_back(n);
  EXPECT_EQ(Numbers(buffers[0]), expected);
  EXPECT_EQ(queue.RingFrames(), 0u);
  EXPECT_EQ(queue.FrontSpace(), 50u) << "the rest went into the second buffer";
}

TEST_F(BufferQueueTest, StopFillsTheFrontBufferFromTheRingAndDropsTheRest) {
  Push(240);  // waiting from 0 on; a wrap follows
  Queue(buffers[0]);
  Queue(buffers[1]);
  EXPECT_EQ(queue.Drain(), 2u);
  Push(60);  // 40..239 left the ring for the buffers; 200..299 wait, across the ring's end
  EXPECT_EQ(queue.RingFrames(), 100u);

  std::deque<DeviceBuffer> large = MakeDeviceBuffers(1, 150);
  Queue(large[0]);
  ASSERT_TRUE(queue.HandBackFront());
  EXPECT_TRUE(large[0].header.Done());
  EXPECT_EQ(Numbers(large[0]), Range(200, 100)) << "part-filled, both runs of the ring";
  EXPECT_EQ(queue.RingFrames(), 0u);

  Push(120);
  std::deque<DeviceBuffer> small = MakeDeviceBuffers(2, 50);
  Queue(small[0]);
  Queue(small[1]);
  EXPECT_EQ(queue.HandBackAll(), 2u) << "the reset";
  EXPECT_EQ(Numbers(small[0]), Range(300, 50));
  EXPECT_EQ(small[1].FramesRecorded(), 0u) << "the ring is dropped, not spread over the queue";
  EXPECT_EQ(queue.RingFrames(), 0u);
  EXPECT_EQ(queue.LostFrames(), 0u);

  Push(10);
  queue.ClearRing();
  EXPECT_EQ(queue.RingFrames(), 0u);
  EXPECT_FALSE(queue.HandBackFront()) << "nothing queued";
}

}  // namespace
