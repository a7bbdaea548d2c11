#pragma once

#include <QGuiApplication>

// Text drawing needs the font database of a running QGuiApplication. Every test of this
// executable that draws text shares the one instance.
inline void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static char name[] = "measure_tests";
  static char* arguments[] = {name, nullptr};
  static int count = 1;
  static QGuiApplication application(count, arguments);
}
