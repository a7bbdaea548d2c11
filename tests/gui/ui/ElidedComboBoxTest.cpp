// The closed device box: a long name elided in its middle, so that two names that differ at
// their end look different; the tool tip gives the name in full.
#include <gtest/gtest.h>

#include "platform/ui/ElidedComboBox.h"
#include "platform/ui/WindowFont.h"

namespace {

TEST(ElidedComboBox, ShowsTheEndOfALongNameAndTheWholeNameInItsTip) {
  ui::ElidedComboBox box;
  box.setFont(ui::WindowFont());
  box.resize(155, 21);
  const QString name = "Monitor of Built-in Audio Analog Stereo";
  box.addItems({name, name + " (2)", "Card"});
  box.setToolTip("The input (I)");

  box.setCurrentIndex(0);
  const QString first = box.ShownText();
  box.setCurrentIndex(1);
  const QString second = box.ShownText();
  EXPECT_NE(first, second);
  EXPECT_TRUE(second.endsWith("(2)")) << second.toStdString();
  EXPECT_TRUE(second.contains(QChar(0x2026))) << "elided: " << second.toStdString();
  EXPECT_EQ(box.FullToolTip(), name + " (2)\nThe input (I)");

  box.setCurrentIndex(2);
  EXPECT_EQ(box.ShownText(), "Card") << "a short name is shown as it is";
}

}  // namespace
