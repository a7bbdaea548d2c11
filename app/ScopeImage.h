#pragma once

#include <memory>

#include <QWidget>

#include "app/ServerSurface.h"
#include "platform/canvas/Canvas.h"

namespace app {

// The scope screen: shows its 512 x 512 picture, reports a click of the left button and asks
// for its menu at the right.
// Its hint is shown as a tool tip only while hint display is on. On a screen of more than one
// device pixel per pixel it shows the picture's sharp screen copy, and tells when the screen's
// density differs from the one the picture is drawn for (a move to another screen, say).
// On an X server that shares memory with us it is a window of its own, whose changes go
// straight to the server as they are drawn; elsewhere it paints through Qt.
class ScopeImage : public QWidget {
  Q_OBJECT
 public:
  explicit ScopeImage(QWidget* parent = nullptr);

  // The picture to draw on.
  canvas::Canvas& Picture() { return picture_; }
  const canvas::Canvas& Picture() const { return picture_; }
  // Repaints what the picture changed since the last call.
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
  // None while the picture goes to the X server on its own.
  QPaintEngine* paintEngine() const override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  canvas::Canvas picture_;
  QString hint_;
  bool showHint_ = false;
  qreal reportedScale_ = 1;

  // The picture's rectangle on the screen image, in device pixels.
  QRect OnScreenImage(const QRect& pictureBox) const;
  // Has the X server show the box of the screen image (the picture at a screen scale of 1, its
  // sharp screen copy at any other), copied over.
  void ShowOnServer(const QRect& box);
  ServerSurface surface_;
};

}  // namespace app
