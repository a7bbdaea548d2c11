#pragma once

#include <QFocusFrame>
#include <vector>

namespace ui {

// A ring in the highlight colour just outside whichever of the given controls has the keyboard
// focus. The style draws no focus mark of its own on a control as narrow as the front panel's
// 7-pixel scroll bars, so a keyboard user would not see where the arrows go. The ring lies in the
// margin around the control and shows only while one of them has the focus: with the focus
// elsewhere, the parent looks exactly as it does without the mark.
class FocusMark : public QFocusFrame {
 public:
  FocusMark(QWidget* parent, std::vector<QWidget*> controls);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FollowFocus(QWidget* now);

  std::vector<QWidget*> controls_;
};

}  // namespace ui
