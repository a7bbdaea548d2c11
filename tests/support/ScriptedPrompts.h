#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Prompts.h"

// Prompts for tests: shows nothing, records every call in order and answers from queues that
// the test fills beforehand. An empty queue answers as a user who backs out would: Confirm
// gives false (Cancel), Ask gives false (No) and SaveFile gives nothing (cancelled).
class ScriptedPrompts : public ui::Prompts {
 public:
  enum class Kind { Message, Confirm, Ask, Error, SaveFile };
  struct Call {
    Kind kind;
    QString text;             // the box's text; the dialog's title for SaveFile
    ui::SaveFileRequest request;  // SaveFile only
  };

  void QueueConfirm(bool answer) { confirmAnswers_.push_back(answer); }
  void QueueAsk(bool answer) { askAnswers_.push_back(answer); }
  void QueueSaveFile(std::optional<ui::SaveFileAnswer> answer) {
    saveFileAnswers_.push_back(std::move(answer));
  }
  // Runs inside every call, after it is recorded and before it answers: the moment at which a
  // real modal box would be open and running the event loop.
  void SetWhileOpen(std::function<void(const Call&)> whileOpen) {
    whileOpen_ = std::move(whileOpen);
  }

  const std::vector<Call>& Calls() const { return calls_; }

  void Message(const QString& text) override;
  bool Confirm(const QString& text) override;
  bool Ask(const QString& text) override;
  void Error(const QString& text) override;
  std::optional<ui::SaveFileAnswer> SaveFile(const ui::SaveFileRequest& request) override;

 private:
  void Record(Call call);

  std::deque<bool> confirmAnswers_;
  std::deque<bool> askAnswers_;
  std::deque<std::optional<ui::SaveFileAnswer>> saveFileAnswers_;
  std::function<void(const Call&)> whileOpen_;
  std::vector<Call> calls_;
};
