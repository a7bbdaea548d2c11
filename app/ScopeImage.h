#pragma once

#include <QWidget>

#include "platform/canvas/Canvas.h"

// The scope screen: shows its 512 x 512 picture, reports a click of the left button and asks
// for its menu at the right.
// Its hint is shown as a tool tip only while hint display is on. On a screen of more than one
// device pixel per pixel it shows the picture's sharp screen copy, and tells when the screen's
// density differs from the one the picture is drawn for (a move to another screen, say).
class ScopeImage : public QWidget {
  Q_OBJECT
 public:
  explicit ScopeImage(QWidget* parent = nullptr);

  Canvas& Picture() { return picture_; }
  const Canvas& Picture() const { return picture_; }
  // Repaints what the picture changed since the last call; on a screen copy, whose lines reach
  // past the picture's pixels, the whole picture.
  void ShowChanges();

  QString Hint() const { return hint_; }
  void SetHint(const QString& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);

 signals:
  void Clicked();
  void MenuRequested(const QPoint& globalPosition);
  void ScreenScaleChanged(qreal scale);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Canvas picture_;
  QString hint_;
  bool showHint_ = false;
  qreal reportedScale_ = 1;
};
