#include "platform/ui/SpeedButton.h"

#include <QPalette>

namespace ui {

namespace {

// Drawn by the style sheet rather than the platform style so that a down button looks pressed
// on every desktop: a flat face when up, a darker sunken face when down.
constexpr char kLook[] =
    "QToolButton { border: 1px solid palette(mid); border-radius: 2px;"
    " background-color: palette(button); padding: 0px; }"
    "QToolButton:hover { border-color: palette(dark); }"
    "QToolButton:pressed, QToolButton:checked { background-color: palette(mid);"
    " border-color: palette(shadow); border-top-width: 2px; border-left-width: 2px; }"
    "QToolButton:checked:disabled { color: palette(light); }"
    "QToolButton:focus { border-color: palette(highlight); }";

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Tab reaches it and Space presses it; a click leaves the focus where it was, as the panel's
  // flat buttons always did.
  setFocusPolicy(Qt::TabFocus);
  setStyleSheet(kLook);
}

void SpeedButton::SetGroupIndex(int group) {
  groupIndex_ = group;
  // A group-0 button is a plain push button; Qt drops the checked state with the flag.
  setCheckable(group != 0);
  if (Down()) ReleaseSiblings();
}

void SpeedButton::SetDown(bool down) {
  setChecked(down);
  if (Down()) ReleaseSiblings();
}

QColor SpeedButton::FontColor() const {
  return palette().color(QPalette::Active, QPalette::ButtonText);
}

void SpeedButton::SetFontColor(const QColor& color) {
  // Only the enabled groups: a disabled button keeps the style's greyed text.
  QPalette pal = palette();
  pal.setColor(QPalette::Active, QPalette::ButtonText, color);
  pal.setColor(QPalette::Inactive, QPalette::ButtonText, color);
  setPalette(pal);
}

void SpeedButton::nextCheckState() {
  if (!Down()) {
    SetDown(true);
  } else if (releasable_) {
    SetDown(false);
  }
}

void SpeedButton::ReleaseSiblings() {
  if (parentWidget() == nullptr) return;
  const auto siblings =
      parentWidget()->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly);
  for (SpeedButton* sibling : siblings) {
    if (sibling != this && sibling->groupIndex_ == groupIndex_) sibling->setChecked(false);
  }
}

}  // namespace ui
