/*
 * Asks each question in a modal Qt box over parent_ and turns the button or file chosen into a
 * plain answer. SaveFile parses the request's filter text into Qt name filters, sets the dialog
 * up, runs it, and maps the filter left selected back to a 1-based index.
 */
#include "platform/ui/QtPrompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/ui/FileFilter.h"

namespace ui {

namespace {

QString AppTitle() { return QGuiApplication::applicationDisplayName(); }

}  // namespace

void QtPrompts::Message(const QString& text) {
  QMessageBox::information(parent_, AppTitle(), text, QMessageBox::Ok);
}

bool QtPrompts::Confirm(const QString& text) {
  // Enter accepts here, unlike in Ask; Escape or closing the box counts as Cancel and gives false.
  const auto answer = QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                                            QMessageBox::Ok | QMessageBox::Cancel,
                                            QMessageBox::Ok);
  return answer == QMessageBox::Ok;
}

bool QtPrompts::Ask(const QString& text) {
  const auto answer = QMessageBox::question(parent_, AppTitle(), text,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

void QtPrompts::Error(const QString& text) {
  QMessageBox::critical(parent_, AppTitle(), text, QMessageBox::Ok);
}

std::optional<SaveFileAnswer> QtPrompts::SaveFile(const SaveFileRequest& request) {
  QFileDialog dialog(parent_, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Qt's option turns the question off, hence the negation.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  dialog.setDefaultSuffix(DefaultSuffix(request.defaultExtension));

  QStringList nameFilters;
  for (const FileFilter& entry : ParseFilter(request.filter)) nameFilters << QtNameFilter(entry);
  if (!nameFilters.isEmpty()) {
    dialog.setNameFilters(nameFilters);
    // With three filters, index 3 selects the last, while 0 or 4 falls back to the first.
    const bool inRange = request.filterIndex >= 1 && request.filterIndex <= nameFilters.size();
    dialog.selectNameFilter(nameFilters[inRange ? request.filterIndex - 1 : 0]);
  }

  if (!request.fileName.isEmpty()) {
    const QFileInfo initial(request.fileName);
    // A bare "a.bmp" has the path ".", so the dialog keeps its own starting folder; "out/a.bmp"
    // opens it in out.
    if (initial.path() != QStringLiteral(".")) dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
  }

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The search gives -1 when there were no filters, which is reported as 1; of two identical
  // filters the first is reported.
  const qsizetype chosen = nameFilters.indexOf(dialog.selectedNameFilter());
  return SaveFileAnswer{dialog.selectedFiles().constFirst(), chosen < 0 ? 1 : int(chosen) + 1};
}

}  // namespace ui
