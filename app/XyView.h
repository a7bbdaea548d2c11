#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <vector>

#include "measure/BufferFrames.h"
#include "scope/TraceDrawing.h"

namespace app {

// Channel B against channel A, every frame of the buffer a dot, on the scope's 512 x 512 grid
// with each channel's gain and zero as its trace has them: B up as on the scope, A across with
// positive counts to the right. Painted at the screen's pixel ratio.
class XyView : public QWidget {
  Q_OBJECT
 public:
  explicit XyView(QWidget* parent = nullptr);

  void Show(measure::BufferFrames frames, const scope::TraceView& view);
  int heightForWidth(int width) const override { return width; }
  bool hasHeightForWidth() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The grid, drawn again only when the size or the pixel ratio change.
  const QImage& Grid();
  // The picture brought up to the frames held; the widget's rectangle that changed.
  QRect Redraw();

  QImage grid_;
  QImage picture_;               // the grid with the dots, in the screen's pixels
  std::vector<int32_t> dotted_;  // the pixels of picture_ that the dots cover
  QRect dottedBox_;              // the box they lie in, in picture_'s pixels
  std::array<int16_t, 2 * audio::FramesPerBuffer> frames_{};
  scope::TraceView view_;
  bool shown_ = false;
  bool stale_ = false;  // frames came while the view was not on the screen
};

}  // namespace app
