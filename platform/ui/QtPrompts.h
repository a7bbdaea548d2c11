#pragma once

#include "platform/ui/Prompts.h"

namespace ui {

// The prompts as the user sees them: Qt message boxes and Qt's own (non-native) file dialog,
// which looks and behaves the same on every desktop and can be driven from the keyboard.
class QtPrompts : public Prompts {
 public:
  // parent may be null, as before the main window exists.
  explicit QtPrompts(QWidget* parent) : parent_(parent) {}

  void Message(const QString& text) override;
  bool Confirm(const QString& text) override;
  bool Ask(const QString& text) override;
  void Error(const QString& text) override;
  std::optional<SaveFileAnswer> SaveFile(const SaveFileRequest& request) override;

 private:
  QWidget* parent_;
};

}  // namespace ui
