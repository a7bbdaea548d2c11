/*
 * Checks that MixerList joins the mixers of its backends into one run of indices and follows a
 * backend that changes size. Shelf is a backend with as many mixers as a test wants, while a
 * GeneratorMixer is a backend of one, itself. The list takes ownership, so the tests take
 * references before the move and use them to resize and compare.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/mixer/MixerList.h"
#include "platform/mixer/generator/GeneratorMixer.h"

using namespace mixer;
namespace {

// A backend whose number of mixers the test changes at will.
class Shelf : public MixerBackend {
 public:
  explicit Shelf(unsigned count) : mixers_(count) {}
  // Growing the vector can move its mixers, so pointers from At or Mixer must be fetched again
  // afterwards.
  void Resize(unsigned count) { mixers_.resize(count); }
  MixerDevice* At(unsigned index) { return &mixers_[index]; }

  unsigned MixerCount() override { return static_cast<unsigned>(mixers_.size()); }
  MixerDevice* Mixer(unsigned index) override {
    return index < mixers_.size() ? &mixers_[index] : nullptr;
  }

 private:
  std::vector<GeneratorMixer> mixers_;
};

TEST(MixerList, IndicesRunThroughTheBackendsInTheOrderAdded) {
  auto first = std::make_unique<Shelf>(2);
  auto empty = std::make_unique<Shelf>(0);
  auto last = std::make_unique<GeneratorMixer>();
  Shelf& firstRef = *first;
  GeneratorMixer& lastRef = *last;
  MixerList list;
  list.Add(std::move(first));
  list.Add(std::move(empty));
  list.Add(std::move(last));

  // Two, none and one: the empty backend takes up no index, so the last one follows at 2.
  ASSERT_EQ(list.MixerCount(), 3u);
  EXPECT_EQ(list.Mixer(0), firstRef.At(0));
  EXPECT_EQ(list.Mixer(1), firstRef.At(1));
  EXPECT_EQ(list.Mixer(2), &lastRef);
  EXPECT_EQ(list.Mixer(3), nullptr);
}

TEST(MixerList, ABackendThatChangesShiftsTheLaterIndices) {
  auto first = std::make_unique<Shelf>(1);
  auto last = std::make_unique<GeneratorMixer>();
  Shelf& firstRef = *first;
  GeneratorMixer& lastRef = *last;
  MixerList list;
  list.Add(std::move(first));
  list.Add(std::move(last));

  firstRef.Resize(0);
  EXPECT_EQ(list.MixerCount(), 1u);
  EXPECT_EQ(list.Mixer(0), &lastRef);
  // The first backend now fills 0 to 2, which moves the last mixer from 0 to 3.
  firstRef.Resize(3);
  EXPECT_EQ(list.MixerCount(), 4u);
  EXPECT_EQ(list.Mixer(2), firstRef.At(2));
  EXPECT_EQ(list.Mixer(3), &lastRef);
}

TEST(MixerList, AnEmptyListHasNoMixer) {
  MixerList list;
  EXPECT_EQ(list.MixerCount(), 0u);
  EXPECT_EQ(list.Mixer(0), nullptr);
}

}  // namespace
