#include "tests/support/ScriptedPrompts.h"

void ScriptedPrompts::Message(const QString& text) { Record({Kind::Message, text, {}}); }

namespace {

bool Answer(std::deque<bool>& answers) {
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

bool ScriptedPrompts::Confirm(const QString& text) {
  Record({Kind::Confirm, text, {}});
  return Answer(confirmAnswers_);
}

bool ScriptedPrompts::Ask(const QString& text) {
  Record({Kind::Ask, text, {}});
  return Answer(askAnswers_);
}

void ScriptedPrompts::Error(const QString& text) { Record({Kind::Error, text, {}}); }

std::optional<ui::SaveFileAnswer> ScriptedPrompts::SaveFile(const ui::SaveFileRequest& request) {
  Record({Kind::SaveFile, request.title, request});
  if (saveFileAnswers_.empty()) return std::nullopt;
  // Taken apart and put together again: a plain copy of the optional makes GCC 12 at -O2 warn
  // of an uninitialised string that cannot be.
  const bool chosen = saveFileAnswers_.front().has_value();
  const ui::SaveFileAnswer answer = chosen ? *saveFileAnswers_.front() : ui::SaveFileAnswer{};
  saveFileAnswers_.pop_front();
  if (!chosen) return std::nullopt;
  return answer;
}

void ScriptedPrompts::Record(Call call) {
  calls_.push_back(std::move(call));
  // A copy, because the callback may itself prompt and so grow calls_.
  if (whileOpen_) whileOpen_(Call(calls_.back()));
}
