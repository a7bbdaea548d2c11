/*
 * Gives a test one settings path that it can fill, hand to the code under test and read back.
 */
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>
#include <string_view>

// A fresh folder for one test's settings file, removed with everything in it.
class SettingsFolder {
 public:
  std::string Path() const { return dir_.filePath("Kalvinta.ini").toStdString(); }

  // Opening for writing truncates the file, so a second call replaces the earlier text.
  void Write(std::string_view text) const {
    QFile file(QString::fromStdString(Path()));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("settings file not written");
    file.write(text.data(), qint64(text.size()));
  }

  // A file that cannot be opened reads as empty text.
  std::string Read() const {
    QFile file(QString::fromStdString(Path()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }

 private:
  QTemporaryDir dir_;
};
