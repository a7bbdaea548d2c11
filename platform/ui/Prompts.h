#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace ui {

// What a save dialog is asked for. The filter is written as description|pattern pairs joined by
// vertical bars, for example "Bitmaps (*.bmp)|*.bmp|Text (*.txt)|*.txt".
struct SaveFileRequest {
  QString title;
  QString fileName;          // the initial name, with or without a folder
  QString filter;
  int filterIndex = 1;       // 1-based entry selected when the dialog opens
  QString defaultExtension;  // added to a name typed without one, without the dot ("bmp")
  bool overwritePrompt = false;
};

struct SaveFileAnswer {
  QString fileName;  // absolute path as the user chose it
  int filterIndex = 1;
};

// Every modal question the program asks reaches it through this seam, so that tests can
// answer without a modal box ever waiting.
class Prompts {
 public:
  virtual ~Prompts() = default;
  // An information box with one OK button.
  virtual void Message(const QString& text) = 0;
  // An OK/Cancel confirmation; true when the user chose OK.
  virtual bool Confirm(const QString& text) = 0;
  // A Yes/No question whose default answer (Enter, Escape, closing the box) is No; true only
  // when the user chose Yes. For a step that cannot be undone, such as replacing a file.
  virtual bool Ask(const QString& text) = 0;
  // The error box (a critical icon and OK).
  virtual void Error(const QString& text) = 0;
  // A save dialog; nothing when the user cancels.
  virtual std::optional<SaveFileAnswer> SaveFile(const SaveFileRequest& request) = 0;
};

}  // namespace ui
