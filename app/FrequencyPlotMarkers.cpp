// What the spectrum marks and reads out over its lines: the fundamentals and their harmonics,
// the two markers and the keys that move them, the readouts of the mouse and the markers, and
// the legend of a picture.
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/FrequencyPlot.h"
#include "app/AnalyserWindowText.h"
#include "scope/TraceColours.h"

namespace app {

namespace {

// Shared by the fundamentals' labels at the right and the readouts at the left, so their rows line
// up.
constexpr double LineHeight = 16.0;
// A click finds the peak this many pixels to either side.
constexpr double Reach = 5.0;
const QColor Text(200, 200, 200);
const QColor Marker(255, 128, 255);
const QRgb Colours[] = {scope::TraceColourA, scope::TraceColourB};
const char* const Names[] = {"A", "B"};
const char* const MarkerNames[] = {"M1", "M2"};

}  // namespace

// The caller has to make sure that the channel is Drawn and the bin lies within the spectrum;
// neither is checked here.
double FrequencyPlot::LevelOf(int channel, int32_t bin) const {
  const measure::AnalyserChannel& c = ChannelOf(*result_, channel);
  return measure::LevelDb(c.Spectrum[static_cast<size_t>(bin)]) + scale_.OffsetDb[channel];
}

// Each channel adds its own part with leading spaces, so the text can be appended straight to a
// frequency. With a bin to start from, the levels are differences and the channel's offset cancels
// out: -20 dB against -35 dB reads as 15.
QString FrequencyPlot::LevelsAt(int32_t bin, const QString& unit,
                                const std::optional<int32_t>& from) const {
  QString text;
  for (int c = 0; c < 2; ++c) {
    if (!Drawn(c)) continue;
    const double level = from ? LevelOf(c, bin) - LevelOf(c, *from) : LevelOf(c, bin);
    text += QString("   ") + Names[c] + ' ' + LevelText(level, from.has_value()) + ' ' + unit;
  }
  return text;
}

QString FrequencyPlot::ReadoutAt(double x) const {
  const QRectF plot = Plot(size());
  if (!result_ || x < plot.left() || x > plot.right()) return {};
  // Snaps to the nearest bin, so the frequency shown is the one the levels belong to, not the
  // pointer's exact place.
  const int32_t bin = BinOf(FrequencyAt(x, plot));
  return ReadoutHertzText(BinHertzOf(bin), BinHertzOf(1)) + LevelsAt(bin, scale_.Unit, {});
}

QString FrequencyPlot::MarkerReadout(int marker) const {
  if (!result_ || !markers_[marker]) return {};
  // The bin is looked up anew each time from the stored frequency, so a marker keeps its place on
  // the axis when the rate or the length of the transform changes.
  const int32_t bin = BinOf(*markers_[marker]);
  return MarkerNames[marker] + (' ' + ReadoutHertzText(BinHertzOf(bin), BinHertzOf(1))) +
         LevelsAt(bin, scale_.Unit, {});
}

QString FrequencyPlot::DeltaAt(double x) const {
  if (!result_) return {};
  // A difference of levels is in plain decibels whatever their reference.
  const auto delta = [&](const QString& name, int32_t from, int32_t to) {
    return name + ' ' + ReadoutHertzText(BinHertzOf(to) - BinHertzOf(from), BinHertzOf(1), true) +
           LevelsAt(to, "dB", from);
  };
  // With both markers set, x plays no part. With one, the difference runs from the marker to the
  // mouse, whichever of the two it is.
  if (markers_[0] && markers_[1]) {
    return delta(QString("M2") + QChar(0x2212) + "M1", BinOf(*markers_[0]), BinOf(*markers_[1]));
  }
  const std::optional<double>& marker = markers_[0] ? markers_[0] : markers_[1];
  const QRectF plot = Plot(size());
  if (!marker || x < plot.left() || x > plot.right()) return {};
  return delta(QString(QChar(0x0394)), BinOf(*marker), BinOf(FrequencyAt(x, plot)));
}

void FrequencyPlot::SetMarker(std::optional<double> hertz) {
  markers_[active_] = hertz;
  update();
}

void FrequencyPlot::SetActiveMarker(int marker) {
  active_ = std::clamp(marker, 0, MarkerCount - 1);
  update();
}

// Bin 0 is left out, so a constant offset in the signal does not win. On a tie the first one found
// stays, channel A before B and the lower bin before the higher; with no channel drawn the answer
// is bin 1.
int32_t FrequencyPlot::HighestPeak() const {
  int32_t peak = 1;
  double highest = -INFINITY;
  for (int c = 0; c < 2; ++c) {
    if (!Drawn(c)) continue;
    for (int32_t k = 1; k < Bins(); ++k) {
      if (LevelOf(c, k) > highest) highest = LevelOf(c, k), peak = k;
    }
  }
  return peak;
}

int32_t FrequencyPlot::MarkerBin() const {
  for (const std::optional<double>& marker : {markers_[active_], markers_[1 - active_]}) {
    if (marker) return BinOf(*marker);
  }
  return HighestPeak();
}

// The step is taken in pixels, so it is a fixed number of hertz on a linear axis and a fixed ratio
// on a logarithmic one. Where it rounds back to the same bin, one bin is taken instead; at either
// end that may lie outside the spectrum, so the caller has to clamp.
int32_t FrequencyPlot::PageFrom(int32_t bin, int direction) const {
  const QRectF plot = Plot(size());
  const int32_t paged = BinOf(FrequencyAt(XOf(BinHertzOf(bin), plot) + direction * plot.width() / 10, plot));
  return paged == bin ? bin + direction : paged;
}

void FrequencyPlot::keyPressEvent(QKeyEvent* event) {
  if (!result_) {
    QWidget::keyPressEvent(event);
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // On a logarithmic axis the DC bin lies off the plot.
  const int32_t lowest = logarithmic_ ? 1 : 0;
  std::optional<int32_t> bin;
  switch (event->key()) {
    case Qt::Key_Left:
      bin = shift ? PageFrom(MarkerBin(), -1) : MarkerBin() - 1;
      break;
    case Qt::Key_Right:
      bin = shift ? PageFrom(MarkerBin(), 1) : MarkerBin() + 1;
      break;
    case Qt::Key_PageDown:
      bin = PageFrom(MarkerBin(), -1);
      break;
    case Qt::Key_PageUp:
      bin = PageFrom(MarkerBin(), 1);
      break;
    case Qt::Key_Home:
      bin = lowest;
      break;
    case Qt::Key_End:
      bin = Bins() - 1;
      break;
    case Qt::Key_P:
      bin = HighestPeak();
      break;
    case Qt::Key_M:
      // Returns before the shared SetMarker at the end, so switching moves neither marker.
      SetActiveMarker(1 - active_);
      return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      SetMarker(std::nullopt);
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // The one place where the moves are bounded: stepping left from the lowest bin gives one below
  // it and comes back to it, and a step past the last bin stays on the last.
  SetMarker(BinHertzOf(std::clamp(*bin, lowest, Bins() - 1)));
}

int32_t FrequencyPlot::PeakNear(double x, const QRectF& plot) const {
  // FrequencyAt limits both ends to the plot, so a click near an edge searches a shorter stretch.
  // Where bins are wider apart than the reach, the stretch may be a single bin.
  const int32_t first = BinOf(FrequencyAt(x - Reach, plot));
  const int32_t last = BinOf(FrequencyAt(x + Reach, plot));
  int32_t peak = BinOf(FrequencyAt(x, plot));
  double highest = -INFINITY;
  for (int32_t k = first; k <= last; ++k) {
    for (int c = 0; c < 2; ++c) {
      // Both channels compete in one search, so the marker goes to the stronger one's peak, and
      // equal levels keep the bin found first.
      if (!Drawn(c) || LevelOf(c, k) <= highest) continue;
      highest = LevelOf(c, k);
      peak = k;
    }
  }
  return peak;
}

void FrequencyPlot::PaintMarkers(QPainter& painter, const QRectF& plot) const {
  const auto yOf = [&](double db) { return YOf(db, plot); };
  // A triangle over each fundamental, with its frequency and level; a small numbered one over
  // each of its harmonics below the Nyquist frequency, on the line where it peaks.
  int row = 0;
  for (int c = 0; c < 2; ++c) {
    const measure::AnalyserChannel& channel = ChannelOf(*result_, c);
    if (!Drawn(c) || !channel.Harmonics) continue;
    const QColor colour(Colours[c]);
    const measure::Distortion& d = *channel.Harmonics;
    const double level = measure::LevelDb(d.FundamentalPower) + scale_.OffsetDb[c];
    const QPointF tip(XOf(d.FundamentalHz, plot), yOf(level) - 3);
    QPainterPath marker;
    marker.moveTo(tip);
    marker.lineTo(tip + QPointF(-5, -9));
    marker.lineTo(tip + QPointF(5, -9));
    marker.closeSubpath();
    painter.fillPath(marker, colour);
    painter.setPen(colour);
    // Harmonics at or above the Nyquist frequency have no bin. At a rate of 48000 Hz a fundamental
    // of 9000 Hz gets a mark at 18000 Hz, but none at 27000 Hz.
    for (int32_t h = 2; h <= measure::HighestHarmonic && h * d.FundamentalHz < Nyquist(); ++h) {
      const int32_t bin = BinOf(h * d.FundamentalHz);
      // A harmonic seldom falls exactly on a bin, so the highest of the nearest bin and its two
      // neighbours sets the mark's height. The checks keep the neighbours inside the spectrum.
      double peak = LevelOf(c, bin);
      if (bin > 0) peak = std::max(peak, LevelOf(c, bin - 1));
      if (bin + 1 < Bins()) peak = std::max(peak, LevelOf(c, bin + 1));
      const QPointF at(XOf(h * d.FundamentalHz, plot), yOf(peak) - 3);
      painter.drawLine(at, at + QPointF(-3, -5));
      painter.drawLine(at, at + QPointF(3, -5));
      painter.drawText(QRectF(at.x() - 10, at.y() - 19, 20, 12), Qt::AlignCenter,
                       QString::number(h));
    }
    // Laid out again only when the text changes, which a steady signal's seldom does.
    const QString text = QString(Names[c]) + ' ' + ReadoutHertzText(d.FundamentalHz, 0.1) + "  " +
                         LevelText(level) + ' ' + scale_.Unit;
    // Rows count the labels drawn, not the channels: when A has none, B's label moves up to the
    // first row and uses the first slot.
    QStaticText& label = markerLabels_[static_cast<size_t>(row)];
    if (label.text() != text) {
      label.setText(text);
      label.setTextFormat(Qt::PlainText);
      label.prepare(QTransform(), painter.font());
    }
    painter.drawStaticText(
        QPointF(plot.right() - 4 - label.size().width(), plot.top() + 4 + LineHeight * row), label);
    ++row;
  }
  // The active marker bright, the other dimmed; each named at the foot of its line.
  for (int m = 0; m < MarkerCount; ++m) {
    if (!markers_[m]) continue;
    const QColor colour = m == active_ ? Marker : Marker.darker(170);
    // Drawn at the bin's frequency, not the stored one, so the line stands where its levels are
    // read.
    const double x = XOf(BinHertzOf(BinOf(*markers_[m])), plot);
    painter.setPen(QPen(colour, 0, Qt::DashLine));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    painter.setPen(colour);
    painter.drawText(QRectF(x + 2, plot.bottom() - 14, 20, 12), Qt::AlignLeft, MarkerNames[m]);
  }
}

void FrequencyPlot::PaintReadouts(QPainter& painter, const QRectF& plot) const {
  const QString readout = mouseX_ ? ReadoutAt(*mouseX_) : QString();
  // Even the difference between the two markers, which does not depend on the mouse, is shown only
  // while the pointer is over the widget.
  const QString delta = mouseX_ ? DeltaAt(*mouseX_) : QString();
  const QString first = MarkerReadout(0);
  const QString second = MarkerReadout(1);
  if (!readout.isEmpty()) {
    painter.setPen(QPen(Text, 0, Qt::DotLine));
    painter.drawLine(QPointF(*mouseX_, plot.top()), QPointF(*mouseX_, plot.bottom()));
  }
  double y = plot.top() + 4;
  for (const auto& [text, colour] :
       {std::pair{readout, Text}, std::pair{first, Marker}, std::pair{second, Marker},
        std::pair{delta, Marker}}) {
    // An empty text takes no row, so the ones after it move up.
    if (text.isEmpty()) continue;
    // On a dark band of its own, so that the lines and marks under it do not cross its digits.
    const QRectF box(plot.left() + 6, y, plot.width() - 12, LineHeight);
    // The band is as wide as the text plus a small margin, and the intersection keeps it from
    // running past the plot on a narrow widget.
    painter.fillRect(
        box.adjusted(-3, 0, 0, 0)
            .intersected(
                QRectF(box.topLeft(),
                       QSizeF(painter.fontMetrics().horizontalAdvance(text) + 6, LineHeight))),
        QColor(0, 0, 0, 170));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignLeft, text);
    y += LineHeight;
  }
}

QImage FrequencyPlot::PictureWithLegend(qreal pixelRatio) const {
  const int legendHeight = 22;
  // The legend gets a strip of its own under the plot, so a widget 420 high gives a picture 442
  // high and nothing in the plot is covered.
  QImage image(QSize(width(), height() + legendHeight) * pixelRatio, QImage::Format_RGB32);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::black);
  QPainter painter(&image);
  Paint(painter, size(), pixelRatio);
  // Set here again because Paint sets the font only when there is a result, and the widths below
  // are measured with it.
  painter.setFont(QFont(font().family(), 8));
  const QFontMetricsF metrics(painter.font());
  const QRectF band(0, height(), width(), legendHeight);
  double x = Plot(size()).left();
  // Each call moves x past its box, its name and a gap, so the next swatch or the choices follow
  // on without overlap.
  const auto swatch = [&](const QColor& colour, const QString& name) {
    painter.fillRect(QRectF(x, band.center().y() - 4, 14, 8), colour);
    x += 18;
    painter.setPen(Text);
    painter.drawText(QRectF(x, band.top(), metrics.horizontalAdvance(name) + 2, legendHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
    x += metrics.horizontalAdvance(name) + 12;
  };
  if (result_) {
    for (int c = 0; c < 2; ++c) {
      // Asks whether the channel is on, not whether it is Drawn, so a channel still waiting for
      // its spectrum is listed too.
      if (!ChannelOf(*result_, c).On) continue;
      swatch(QColor(Colours[c]), Names[c]);
      if (peakHold_) swatch(QColor(Colours[c]).darker(200), QString(Names[c]) + " peak hold");
    }
  }
  QString choices = legend_;
  if (result_ && result_->SampleRate != 0) {
    // "Hann, 4096 points" at 48000 Hz becomes "Hann, 4096 points, 48000 Hz"; without choices the
    // rate stands alone, with no leading comma.
    choices += (choices.isEmpty() ? "" : ", ") + QString::number(result_->SampleRate) + " Hz";
  }
  painter.setPen(Text);
  painter.drawText(QRectF(x, band.top(), band.right() - x - 4, legendHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, choices);
  return image;
}

}  // namespace app
