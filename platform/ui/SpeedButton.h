#pragma once

#include <QColor>
#include <QPalette>
#include <QToolButton>

namespace ui {

// A flat toggle button with a group index. Buttons of the same non-zero group that share a
// parent are mutually exclusive: putting one down releases the others. A click on a button that
// is up puts it down; a click on a down button releases it only when the button is releasable,
// otherwise it stays down. Every click emits clicked(), whatever the state change. Group 0 makes
// an ordinary push button that never stays down.
class SpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit SpeedButton(QWidget* parent = nullptr);

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int group);
  bool Releasable() const { return releasable_; }
  void SetReleasable(bool releasable) { releasable_ = releasable; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  bool Down() const { return isChecked(); }
  // Putting a button down releases the other members of its group; no clicked() is emitted.
  void SetDown(bool down);

  QColor FontColor() const { return fontColor_; }
  void SetFontColor(const QColor& color);

 protected:
  void nextCheckState() override;

 private:
  void ReleaseSiblings();

  int groupIndex_ = 0;
  bool releasable_ = false;
  int tag_ = 0;
  QPalette face_;  // the colours of the panel it stands on
  QColor fontColor_;
};

}  // namespace ui
