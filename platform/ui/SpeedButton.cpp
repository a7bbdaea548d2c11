#include "platform/ui/SpeedButton.h"

#include <QPalette>

namespace ui {

namespace {

// Drawn by the style sheet rather than the platform style so that a down button looks pressed
// on every desktop: a flat face when up, a darker sunken face when down. Every colour is named in
// the sheet, from the palette of the panel the button stands on: a widget with a style sheet
// would otherwise take the application's palette, the desktop theme's, whatever its parent has.
QString Look(const QPalette& face, const QColor& text) {
  const auto colour = [&face](QPalette::ColorGroup group, QPalette::ColorRole role) {
    return face.color(group, role).name();
  };
  const QPalette::ColorGroup on = QPalette::Active;
  return QString("QToolButton { color: %7; border: 1px solid %1; border-radius: 2px;"
                 " background-color: %2; padding: 0px; }"
                 "QToolButton:hover { border-color: %3; }"
                 "QToolButton:pressed, QToolButton:checked { background-color: %1;"
                 " border-color: %4; border-top-width: 2px; border-left-width: 2px; }"
                 "QToolButton:disabled { color: %8; }"
                 "QToolButton:checked:disabled { color: %5; }"
                 "QToolButton:focus { border-color: %6; }")
      .arg(colour(on, QPalette::Mid), colour(on, QPalette::Button), colour(on, QPalette::Dark),
           colour(on, QPalette::Shadow), colour(on, QPalette::Light),
           colour(on, QPalette::Highlight), text.name(),
           colour(QPalette::Disabled, QPalette::ButtonText));
}

}  // namespace

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Tab reaches it and Space presses it; a click leaves the focus where it was, as the panel's
  // flat buttons always did.
  setFocusPolicy(Qt::TabFocus);
  if (parent != nullptr) face_ = parent->palette();
  fontColor_ = face_.color(QPalette::Active, QPalette::ButtonText);
  setStyleSheet(Look(face_, fontColor_));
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

void SpeedButton::SetFontColor(const QColor& color) {
  // Only while enabled: a disabled button keeps the greyed text.
  if (color == fontColor_) return;
  fontColor_ = color;
  setStyleSheet(Look(face_, fontColor_));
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
