// The picture module of kalvinta-measure: the scope picture drawn with Qt and written by the
// screen export, in a process that has measured the file without either.
#include <iostream>
#include <type_traits>

#include <QGuiApplication>
#include <QString>

#include "export/PictureExport.h"
#include "export/PictureFormat.h"
#include "tools/PictureModule.h"
#include "tools/ScopePicture.h"

namespace tools {

namespace {

// Qt's notes about the desktop session (no runtime folder, no display) mean nothing to a
// command-line tool; only its real failures reach the user.
void QtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << ToolMessagePrefix << message.toStdString() << '\n';
  }
}

}  // namespace

extern "C" [[gnu::visibility("default")]] bool KalvintaWritePicture(const PictureRequest& request,
                                                                     std::ostream& err) {
  // The legend's text needs a font database, which comes with a GUI application; the tool shows
  // no window, so it never needs a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QtMessage);
  // Qt keeps the arguments for the application's life; the tool's own were parsed before.
  static int argc = 1;
  static char name[] = "kalvinta-measure";
  static char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);

  const ScopePicture picture = DrawScopePicture(request.Frames, request.Choice, request.Cal,
                                                request.SampleRate, request.DecimalSeparator);
  if (picture.Failure) {
    err << ToolMessagePrefix << "warning: range label '" << picture.Failure->Label
        << "': " << picture.Failure->Message.toStdString() << "; the picture has no graticule\n";
  }
  const picture::ExportResult saved =
      picture::ExportPicture(picture.Image, QString::fromLocal8Bit(request.Path),
                             static_cast<int>(picture::PictureFormat::Gif));
  if (!saved.ok) {
    err << ToolMessagePrefix << request.Path << ": " << saved.error.toStdString() << '\n';
  }
  return saved.ok;
}

static_assert(std::is_same_v<decltype(&KalvintaWritePicture), PictureWriter>);

}  // namespace tools
