/*
 * Draws a live two-channel spectrum and keeps repaints cheap by layering cached pictures. Show
 * takes a result, updates the held powers and the top of the scale, and asks for a repaint;
 * painting then goes through Paint to Traces and on to Graticule, each of which rebuilds its image
 * only when its inputs have changed. Graticule also fills the table of pixel columns that
 * DrawSpectrum reads, so it has to run first. Markers and readouts are painted over the finished
 * image every time. The mappings between hertz, bins, decibels and pixels are shared by painting,
 * mouse and keys.
 */
#include "app/FrequencyPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/AnalyserWindowText.h"
#include "scope/TraceColours.h"

namespace app {

namespace {

constexpr double RangeDb = 160.0;
// Eight steps of this fill the range, which gives nine level lines.
constexpr double GridDb = 20.0;
const QColor Background(0, 0, 0);
const QColor Grid(60, 60, 60);
const QColor Text(200, 200, 200);

}  // namespace

FrequencyPlot::FrequencyPlot(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background before a paint, so each paint has to cover the whole widget;
  // the opaque image that Paint draws first does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, mouse moves arrive only while a button is down, and the readout would not
  // follow the pointer.
  setMouseTracking(true);
  setMinimumSize(320, 200);
  // A click or Tab gives it the keys of the markers.
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(
      "Click: the active marker on the peak there; right button: takes it away.\n"
      "Left, Right: the marker one bin; Shift+Left, Shift+Right or Page Down, Page Up: a "
      "tenth of the width.\nHome, End: the first, the last bin; P: the highest peak; "
      "M: switches between markers M1 and M2; Delete: takes the active one away.");
}

void FrequencyPlot::Show(const measure::AnalyserResult& result) {
  // Only the address is kept. The result has to stay alive and in place until another one is
  // shown, because painting, the keys and the mouse read it later.
  result_ = &result;
  // What is held belongs to one rate and one length of transform.
  if (result.SampleRate != heldRate_ || result.Points != heldPoints_) ClearPeakHold();
  heldRate_ = result.SampleRate;
  heldPoints_ = result.Points;
  // The top of the scale moves in whole grid steps, and only when the strongest bin leaves it.
  double strongest = measure::LevelFloorDb;
  for (int c = 0; c < 2; ++c) {
    const measure::AnalyserChannel& channel = ChannelOf(result, c);
    if (!Drawn(c)) {
      // A channel switched off, or a longer transform still gathering its frames.
      if (!channel.On) held_[c].clear();
      continue;
    }
    const auto* bins = channel.Spectrum.data();
    const size_t count = channel.Spectrum.size();
    const auto peak = std::max_element(bins, bins + count);
    strongest = std::max(strongest, measure::LevelDb(*peak) + scale_.OffsetDb[c]);
    if (!peakHold_) continue;
    // An empty or differently sized store starts from this spectrum as it is, which is also how
    // peak hold begins anew after ClearPeakHold.
    if (held_[c].size() != count) {
      held_[c].assign(bins, bins + count);
    } else {
      for (size_t k = 0; k < count; ++k) held_[c][k] = std::max(held_[c][k], bins[k]);
    }
  }
  // At least 1 dB stays free above the strongest bin: -3 dB gives ceil(-2 / 20) * 20 = 0, while
  // -0.5 dB gives 20.
  const double wanted = std::ceil((strongest + 1.0) / GridDb) * GridDb;
  // Rising is immediate, falling waits until the wanted top is more than two grid steps lower, so
  // a level that wavers does not make the scale jump. From a top of 0, a wanted -40 changes
  // nothing and -60 moves it.
  if (wanted > topDb_ || wanted < topDb_ - 2 * GridDb) topDb_ = wanted;
  tracesStale_ = true;
  // Compares with what Graticule last drew. If the top, the rate or the number of bins differs,
  // the labels beside the plot change too, and the whole widget has to be repainted instead of the
  // plot's part alone.
  const bool sameGraticule = !graticule_.isNull() && graticuleKey_.TopDb == topDb_ &&
                             graticuleKey_.SampleRate == result.SampleRate &&
                             columns_.size() == static_cast<size_t>(Bins());
  if (sameGraticule) {
    update(Changing());
  } else {
    update();
  }
}

QRect FrequencyPlot::Changing() const {
  // The markers reach a few pixels beside the plot and up to the widget's top.
  const QRect plot = Plot(size()).toAlignedRect();
  return QRect(plot.left() - 6, 0, plot.width() + 12, plot.bottom() + 2);
}

// The traces need no stale mark here: the axis is part of the graticule's key, and a redrawn
// graticule marks them itself.
void FrequencyPlot::SetLogFrequency(bool logarithmic) {
  logarithmic_ = logarithmic;
  update();
}

void FrequencyPlot::SetScale(const Scale& scale) {
  if (scale == scale_) return;
  // Held powers stay right on any scale: the offset is added when they are drawn.
  scale_ = scale;
  // The graticule's key holds the caption but not the offsets, so a change of offset alone would
  // otherwise leave the old lines standing.
  tracesStale_ = true;
  update();
}

// No repaint, since the legend appears only in PictureWithLegend.
void FrequencyPlot::SetLegend(const QString& choices) { legend_ = choices; }

// Switching either way drops what was held; asking for the state already in force keeps it.
void FrequencyPlot::SetPeakHold(bool on) {
  if (on == peakHold_) return;
  peakHold_ = on;
  ClearPeakHold();
}

void FrequencyPlot::ClearPeakHold() {
  for (auto& held : held_) held.clear();
  tracesStale_ = true;
  update();
}

// Before the first result a rate of 44100 Hz is assumed, so that an empty grid can be drawn.
double FrequencyPlot::Nyquist() const { return result_ ? result_->SampleRate / 2.0 : 22050.0; }

int32_t FrequencyPlot::Bins() const {
  return measure::BinsOf(result_ ? result_->Points : measure::ShortestTransform);
}

// Needs a result. The size check is what lets callers index the spectrum, and the column table
// beside it, with any bin below Bins().
bool FrequencyPlot::Drawn(int channel) const {
  const measure::AnalyserChannel& c = ChannelOf(*result_, channel);
  return c.On && c.Spectrum.size() == static_cast<size_t>(Bins());
}

// The bins run from 0 Hz to the Nyquist frequency inclusive, hence the division by one less than
// their number. With 1025 bins at 48000 Hz, one step is 24000 / 1024 = 23.4375 Hz.
double FrequencyPlot::BinHertzOf(int32_t bin) const { return bin * Nyquist() / (Bins() - 1); }

double FrequencyPlot::LowestHertz() const { return BinHertzOf(1); }

// The margins hold the labels: 48 on the left, 8 at the top and right, 22 below. A 720 by 420
// widget gets a plot of 664 by 390. The minimum of 10 keeps the divisions by width and height
// valid in a tiny widget.
QRectF FrequencyPlot::Plot(QSize size) const {
  return QRectF(48, 8, std::max(10, size.width() - 56), std::max(10, size.height() - 30));
}

// On the logarithmic axis anything below the first bin is lifted to it, so DC lands on the left
// edge and the logarithm of zero is not taken. With a first bin at 20 Hz and a Nyquist frequency
// of 20000 Hz, 200 Hz lies a third of the way across.
double FrequencyPlot::XOf(double hertz, const QRectF& plot) const {
  if (!logarithmic_) return plot.left() + plot.width() * hertz / Nyquist();
  const double low = std::log10(LowestHertz());
  const double share =
      (std::log10(std::max(hertz, LowestHertz())) - low) / (std::log10(Nyquist()) - low);
  return plot.left() + plot.width() * share;
}

// Levels off the scale are held at its edges. With the top at 0 dB, -40 dB lies a quarter of the
// way down.
double FrequencyPlot::YOf(double db, const QRectF& plot) const {
  const double bottomDb = topDb_ - RangeDb;
  return plot.top() + plot.height() * (topDb_ - std::clamp(db, bottomDb, topDb_)) / RangeDb;
}

// The inverse of XOf. Positions beside the plot count as its nearest edge, so callers may pass any
// x.
double FrequencyPlot::FrequencyAt(double x, const QRectF& plot) const {
  const double share = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
  if (!logarithmic_) return share * Nyquist();
  const double low = std::log10(LowestHertz());
  return std::pow(10.0, low + share * (std::log10(Nyquist()) - low));
}

int32_t FrequencyPlot::BinOf(double hertz) const {
  return static_cast<int32_t>(std::clamp(std::lround(hertz / BinHertzOf(1)), 0L, long{Bins() - 1}));
}

const QImage& FrequencyPlot::Graticule(QSize size, qreal pixelRatio) const {
  const GraticuleKey key{
      size, pixelRatio, topDb_, logarithmic_, result_ ? result_->SampleRate : 0, scale_.Caption};
  // The key does not hold the transform's length; the size of the column table stands in for it,
  // so a new number of bins also rebuilds the columns.
  if (key == graticuleKey_ && !graticule_.isNull() &&
      columns_.size() == static_cast<size_t>(Bins())) {
    return graticule_;
  }
  graticuleKey_ = key;
  // The image has the screen's pixels, while its pixel ratio lets the painter go on in the
  // widget's coordinates.
  graticule_ = QImage(size * pixelRatio, QImage::Format_RGB32);
  graticule_.setDevicePixelRatio(pixelRatio);
  QPainter painter(&graticule_);
  PaintGraticule(painter, size);
  // The columns in the screen's pixels: at 2x the lines have twice the detail.
  const QRectF plot = Plot(size);
  const QRect pixels = PlotPixels(size, pixelRatio);
  columns_.resize(static_cast<size_t>(Bins()));
  for (int32_t k = 0; k < Bins(); ++k) {
    const auto x = static_cast<int32_t>(std::floor(XOf(BinHertzOf(k), plot) * pixelRatio));
    // The last bin falls exactly on the plot's right edge, one pixel past its last column, and is
    // pulled back in. The inner maximum keeps the upper bound from falling below the lower one
    // when the plot has no pixels, which std::clamp does not allow.
    columns_[k] = std::clamp(x, pixels.left(), std::max(pixels.left(), pixels.right()));
  }
  tracesStale_ = true;
  return graticule_;
}

QRect FrequencyPlot::PlotPixels(QSize size, qreal pixelRatio) const {
  // Within the picture: a widget too small for its margins has a plot that overhangs it.
  const QRectF plot = Plot(size);
  // QRect's corners are inclusive, hence the subtracted 1: a plot from 48 to 712 at ratio 2 covers
  // columns 96 to 1423.
  const QRect pixels(
      QPoint(static_cast<int>(plot.left() * pixelRatio), static_cast<int>(plot.top() * pixelRatio)),
      QPoint(static_cast<int>(plot.right() * pixelRatio) - 1,
             static_cast<int>(plot.bottom() * pixelRatio) - 1));
  return pixels.intersected(QRect(QPoint(0, 0), size * pixelRatio));
}

const QImage& FrequencyPlot::Traces(QSize size, qreal pixelRatio) const {
  // Comes before the stale check, because a rebuilt graticule marks the traces stale.
  const QImage& grid = Graticule(size, pixelRatio);
  if (!result_) return grid;
  if (!tracesStale_ && traces_.size() == grid.size() &&
      traces_.devicePixelRatio() == grid.devicePixelRatio()) {
    return traces_;
  }
  if (traces_.size() != grid.size()) {
    traces_ = QImage(grid.size(), QImage::Format_RGB32);
  }
  traces_.setDevicePixelRatio(pixelRatio);
  // Both images have the same size and format, so their rows are laid out alike and one copy both
  // erases the old lines and restores the grid.
  std::memcpy(traces_.bits(), grid.constBits(), static_cast<size_t>(grid.sizeInBytes()));
  const QRgb colours[] = {scope::TraceColourA, scope::TraceColourB};
  // What is held lies under the live lines, in the channel's colour dimmed.
  for (int c = 0; c < 2; ++c) {
    if (Drawn(c) && held_[c].size() == static_cast<size_t>(Bins())) {
      DrawSpectrum(held_[c].data(), scale_.OffsetDb[c], QColor(colours[c]).darker(200).rgb(), size,
                   pixelRatio);
    }
  }
  for (int c = 0; c < 2; ++c) {
    if (Drawn(c)) {
      DrawSpectrum(ChannelOf(*result_, c).Spectrum.data(), scale_.OffsetDb[c], colours[c], size,
                   pixelRatio);
    }
  }
  tracesStale_ = false;
  return traces_;
}

void FrequencyPlot::DrawSpectrum(const measure::PowerSpectrum::value_type* spectrum,
                                 double offsetDb, QRgb colour, QSize size, qreal pixelRatio) const {
  // The line is set straight into the picture's pixels, a run of rows in each column: through a
  // painter every step of it would be clipped and blended on its own.
  const QRectF plot = Plot(size);
  const QRect area = PlotPixels(size, pixelRatio);
  if (area.isEmpty()) return;
  const int32_t top = area.top();
  const int32_t bottom = area.bottom();
  const auto stride = static_cast<int32_t>(traces_.bytesPerLine() / sizeof(QRgb));
  auto* pixels = reinterpret_cast<QRgb*>(traces_.bits());
  // Rows are clipped to the plot here; x needs no check because the column table is already
  // clamped to it. A level at the bottom of the scale maps to the row just below the plot and
  // leaves no pixel.
  const auto fill = [&](int32_t x, double from, double to) {
    auto first = static_cast<int32_t>(std::floor(std::min(from, to)));
    auto last = static_cast<int32_t>(std::floor(std::max(from, to)));
    first = std::max(first, top);
    last = std::min(last, bottom);
    for (int32_t y = first; y <= last; ++y) pixels[y * stride + x] = colour;
  };
  using Power = measure::PowerSpectrum::value_type;
  const auto rowOf = [&](Power power) {
    return YOf(measure::LevelDb(power) + offsetDb, plot) * pixelRatio;
  };
  // The bins that fall in one pixel column are drawn as its highest and lowest level, joined
  // to the next column's highest: the same picture as a line through every bin.
  int32_t column = -1;
  Power highest = 0;
  Power lowest = 0;
  int32_t previousColumn = -1;
  double previousRow = 0.0;
  const auto flush = [&] {
    if (column < 0) return;
    const double high = rowOf(highest);
    const double low = rowOf(lowest);
    if (previousColumn >= 0) {
      // Each column the join crosses takes its share of the rows, as a drawn line would.
      const double span = column - previousColumn;
      // From row 100 in column 10 to row 130 in column 13 the slope is 10: column 10 takes rows
      // 100 to 105, column 11 takes 105 to 115, column 12 takes 115 to 125 and column 13 the rest.
      const double slope = (high - previousRow) / span;
      for (int32_t x = previousColumn; x <= column; ++x) {
        const double from = std::max(x - previousColumn - 0.5, 0.0);
        const double to = std::min(x - previousColumn + 0.5, span);
        fill(x, previousRow + slope * from, previousRow + slope * to);
      }
    }
    fill(column, high, low);
    previousColumn = column;
    previousRow = low;
  };
  for (int32_t k = logarithmic_ ? 1 : 0; k < Bins(); ++k) {
    const int32_t x = columns_[k];
    const Power power = spectrum[k];
    // Columns do not decrease as the bins go up, so a new x means the previous column is complete
    // and can be drawn.
    if (x != column) {
      flush();
      column = x;
      highest = lowest = power;
    } else {
      highest = std::max(highest, power);
      lowest = std::min(lowest, power);
    }
  }
  // The loop draws a column only when the next one begins, so the last is still pending here.
  flush();
}

void FrequencyPlot::PaintGraticule(QPainter& painter, QSize size) const {
  painter.fillRect(QRect(QPoint(0, 0), size), Background);
  const QRectF plot = Plot(size);
  const auto yOf = [&](double db) { return YOf(db, plot); };
  painter.setFont(QFont(font().family(), 8));
  for (double db = topDb_ - RangeDb; db <= topDb_; db += GridDb) {
    // A pen of width 0 is one pixel wide at any pixel ratio.
    painter.setPen(QPen(Grid, 0));
    painter.drawLine(QPointF(plot.left(), yOf(db)), QPointF(plot.right(), yOf(db)));
    painter.setPen(Text);
    painter.drawText(QRectF(14, yOf(db) - 8, plot.left() - 18, 16),
                     Qt::AlignRight | Qt::AlignVCenter, AxisLevelText(db));
  }
  for (const double hertz : Marks()) {
    const double x = XOf(hertz, plot);
    painter.setPen(QPen(Labelled(hertz) ? Grid : Grid.darker(150), 0));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }
  painter.setPen(Text);
  for (const AxisLabel& label : AxisLabels(size)) {
    painter.drawText(label.Box, Qt::AlignHCenter | Qt::AlignTop, label.Text);
  }
  // The scale's name up the left edge.
  painter.save();
  painter.setPen(Text);
  // With the origin at the middle of the left edge and a quarter turn, the box's width runs along
  // the plot's height and the text reads upwards.
  painter.translate(2, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), 12), Qt::AlignCenter,
                   scale_.Caption);
  painter.restore();
}

std::vector<double> FrequencyPlot::Marks() const {
  std::vector<double> marks;
  if (logarithmic_) {
    for (double decade = 1; decade <= Nyquist(); decade *= 10) {
      for (int step = 1; step < 10 && decade * step <= Nyquist(); ++step) {
        // The first decade starts at 1 Hz, so lines below the first bin are skipped. With that bin
        // at 23.4 Hz the lines begin at 30, 40 and 50 Hz.
        if (decade * step >= LowestHertz()) marks.push_back(decade * step);
      }
    }
  } else {
    // The step is the largest power of ten that fits at least four times into the axis, then
    // widened by 2 or 5 so that the labels do not crowd. For 24000 Hz it is 1000, which fits 24
    // times and becomes 5000; for 48000 Hz it stays 10000.
    const double step = std::pow(10.0, std::floor(std::log10(Nyquist() / 4)));
    const double nice = Nyquist() / step > 20 ? step * 5 : Nyquist() / step > 8 ? step * 2 : step;
    for (double hertz = 0; hertz <= Nyquist(); hertz += nice) marks.push_back(hertz);
  }
  return marks;
}

bool FrequencyPlot::Labelled(double hertz) const {
  // On the logarithmic axis only whole powers of ten get a label, with a tolerance for rounding in
  // the logarithm. The linear case returns first, so its mark at 0 Hz does not reach log10.
  return !logarithmic_ || std::abs(std::log10(hertz) - std::round(std::log10(hertz))) < 1e-9;
}

std::vector<FrequencyPlot::AxisLabel> FrequencyPlot::AxisLabels(QSize size) const {
  const QRectF plot = Plot(size);
  // Has to be the font PaintGraticule draws with, or the measured widths would not fit the text.
  const QFontMetricsF metrics(QFont(font().family(), 8));
  std::vector<AxisLabel> labels;
  for (const double hertz : Marks()) {
    if (!Labelled(hertz)) continue;
    // Centred under its line, but moved in whole where it would run off the picture or under
    // the level labels: the last one stands at the plot's right edge, the first at its left.
    const QString text = AxisHertzText(hertz);
    const double width = metrics.horizontalAdvance(text) + 2;
    const double left =
        std::clamp(XOf(hertz, plot) - width / 2, plot.left() - 2, size.width() - width);
    labels.push_back({QRectF(left, plot.bottom() + 2, width, 18), text});
  }
  return labels;
}

// Markers and readouts stay out of the cached image, so a mouse move costs one image copy and a
// few strokes, not new spectrum lines. Both read the result, hence the return without one.
void FrequencyPlot::Paint(QPainter& painter, QSize size, qreal pixelRatio) const {
  painter.drawImage(0, 0, Traces(size, pixelRatio));
  if (!result_) return;
  painter.setFont(QFont(font().family(), 8));
  const QRectF plot = Plot(size);
  PaintMarkers(painter, plot);
  PaintReadouts(painter, plot);
}

void FrequencyPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, size(), devicePixelRatioF());
  // With the focus the keys move the markers: a frame says so, on the screen alone.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 0));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void FrequencyPlot::focusInEvent(QFocusEvent*) { update(); }

void FrequencyPlot::focusOutEvent(QFocusEvent*) { update(); }

// Uses the same caches as the screen: a picture at another pixel ratio rebuilds them, and the next
// paint on the screen rebuilds them again.
QImage FrequencyPlot::Picture(qreal pixelRatio) const {
  QImage image(size() * pixelRatio, QImage::Format_RGB32);
  image.setDevicePixelRatio(pixelRatio);
  QPainter painter(&image);
  Paint(painter, size(), pixelRatio);
  return image;
}

void FrequencyPlot::mouseMoveEvent(QMouseEvent* event) {
  mouseX_ = event->position().x();
  update();
}

// The right button works anywhere in the widget. The left one needs a result and an x within the
// plot, while its height does not matter.
void FrequencyPlot::mousePressEvent(QMouseEvent* event) {
  const QRectF plot = Plot(size());
  if (event->button() == Qt::RightButton) {
    SetMarker(std::nullopt);
  } else if (event->button() == Qt::LeftButton && result_ && event->position().x() >= plot.left() &&
             event->position().x() <= plot.right()) {
    SetMarker(BinHertzOf(PeakNear(event->position().x(), plot)));
  }
}

void FrequencyPlot::leaveEvent(QEvent*) {
  mouseX_.reset();
  update();
}

}  // namespace app
