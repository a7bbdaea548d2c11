#include "platform/ui/LightPalette.h"

#include <QStyle>
#include <QStyleFactory>
#include <memory>

namespace ui {

QPalette LightPalette() {
  // Fusion's own palette is light and fixed, the same on every desktop, and it is the palette
  // that the panel was drawn in on a desktop without a theme.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  const QPalette standard = fusion ? fusion->standardPalette() : QPalette(QColor(239, 239, 239));
  // Every colour set, so that a widget given it takes none from the desktop's palette.
  QPalette light;
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto colourRole = static_cast<QPalette::ColorRole>(role);
      light.setBrush(group, colourRole, standard.brush(group, colourRole));
    }
  }
  return light;
}

}  // namespace ui
