/*
 * Checks prompts that log their calls in one list and answer from queues filled beforehand, one
 * for Confirm and one for SaveFile. A callback can run between the logging and the answer, and may
 * itself queue answers or open another prompt.
 */
#include "tests/support/ScriptedPrompts.h"

#include <gtest/gtest.h>

using namespace ui;
namespace {

using Kind = ScriptedPrompts::Kind;

TEST(ScriptedPrompts, RecordsCallsInOrderAndAnswersFromQueues) {
  ScriptedPrompts prompts;
  prompts.QueueConfirm(true);
  prompts.QueueSaveFile(SaveFileAnswer{"/x/scope.jpg", 2});
  const SaveFileRequest request{"Save", "scope", "GIF|*.gif|JPEG|*.jpg", 1, "bmp", false};

  prompts.Message("hello");
  EXPECT_TRUE(prompts.Confirm("sure?"));
  const auto saved = prompts.SaveFile(request);
  prompts.Error("Disk full");

  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->fileName, "/x/scope.jpg");
  EXPECT_EQ(saved->filterIndex, 2);

  const auto& calls = prompts.Calls();
  ASSERT_EQ(calls.size(), 4u);
  const Kind kinds[] = {Kind::Message, Kind::Confirm, Kind::SaveFile, Kind::Error};
  // A SaveFile call is logged under the title of its request, hence "Save" in third place.
  const char* texts[] = {"hello", "sure?", "Save", "Disk full"};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(calls[i].text, texts[i]) << i;
  }
  EXPECT_EQ(calls[2].request.fileName, "scope");
  EXPECT_EQ(calls[2].request.filter, "GIF|*.gif|JPEG|*.jpg");
  EXPECT_EQ(calls[2].request.defaultExtension, "bmp");
}

TEST(ScriptedPrompts, EmptyQueuesAnswerAsCancel) {
  ScriptedPrompts prompts;
  prompts.QueueConfirm(true);
  // A queued nullopt takes up a turn: the three SaveFile calls below give nothing, then a.bmp,
  // then nothing because the queue has run dry.
  prompts.QueueSaveFile(std::nullopt);
  prompts.QueueSaveFile(SaveFileAnswer{"/x/a.bmp", 3});

  EXPECT_TRUE(prompts.Confirm("first"));
  EXPECT_FALSE(prompts.Confirm("second"));
  EXPECT_FALSE(prompts.SaveFile({}).has_value());
  EXPECT_TRUE(prompts.SaveFile({}).has_value());
  EXPECT_FALSE(prompts.SaveFile({}).has_value());
}

TEST(ScriptedPrompts, WhileOpenRunsAfterRecordingAndBeforeTheAnswer) {
  ScriptedPrompts prompts;
  std::vector<size_t> recordedWhenOpen;
  prompts.SetWhileOpen([&](const ScriptedPrompts::Call& call) {
    recordedWhenOpen.push_back(prompts.Calls().size());
    // The nested Message runs this callback again; without this guard it would open another
    // Message without end.
    if (call.kind != Kind::Confirm) return;
    // Queued while the Confirm is already open and still its answer, so the queue must be read
    // after the callback.
    prompts.QueueConfirm(true);
    prompts.Message("nested");
  });

  EXPECT_TRUE(prompts.Confirm("outer"));
  // The list holds one call when the Confirm opens and two when the nested Message does.
  EXPECT_EQ(recordedWhenOpen, (std::vector<size_t>{1, 2}));
  ASSERT_EQ(prompts.Calls().size(), 2u);
  EXPECT_EQ(prompts.Calls()[1].text, "nested");
}

}  // namespace
