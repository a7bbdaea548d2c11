#include "app/FrequencyPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "scope/TraceColours.h"

namespace {

constexpr double RangeDb = 160.0;
constexpr double GridDb = 20.0;
const QColor Background(0, 0, 0);
const QColor Grid(60, 60, 60);
const QColor Text(200, 200, 200);

QString Hertz(double hertz) {
  return hertz >= 1000 ? QString::number(hertz / 1000, 'g', 4) + " kHz"
                       : QString::number(hertz, 'g', 4) + " Hz";
}

}  // namespace

FrequencyPlot::FrequencyPlot(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setMinimumSize(320, 200);
}

void FrequencyPlot::Show(const AnalyserResult& result) {
  result_ = &result;
  // The top of the scale moves in whole grid steps, and only when the strongest bin leaves it.
  double strongest = LevelFloorDb;
  for (const AnalyserChannel* channel : {&result.A, &result.B}) {
    if (!channel->On || channel->Spectrum.empty()) continue;
    const auto peak = std::max_element(channel->Spectrum.begin(), channel->Spectrum.end());
    strongest = std::max(strongest, LevelDb(*peak));
  }
  const double wanted = std::ceil((strongest + 1.0) / GridDb) * GridDb;
  if (wanted > topDb_ || wanted < topDb_ - 2 * GridDb) topDb_ = wanted;
  tracesStale_ = true;
  const bool sameGraticule = !graticule_.isNull() && graticuleKey_.TopDb == topDb_ &&
                             graticuleKey_.SampleRate == result.SampleRate &&
                             graticuleKey_.Calibrated == result.Calibrated;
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

void FrequencyPlot::SetLogFrequency(bool logarithmic) {
  logarithmic_ = logarithmic;
  update();
}

double FrequencyPlot::Nyquist() const { return result_ ? result_->SampleRate / 2.0 : 22050.0; }

double FrequencyPlot::LowestHertz() const {
  return Nyquist() * 2 / (result_ ? result_->Points : ShortestTransform);
}

QRectF FrequencyPlot::Plot(QSize size) const {
  return QRectF(48, 8, std::max(10, size.width() - 56), std::max(10, size.height() - 30));
}

double FrequencyPlot::XOf(double hertz, const QRectF& plot) const {
  if (!logarithmic_) return plot.left() + plot.width() * hertz / Nyquist();
  const double low = std::log10(LowestHertz());
  const double share = (std::log10(std::max(hertz, LowestHertz())) - low) /
                       (std::log10(Nyquist()) - low);
  return plot.left() + plot.width() * share;
}

double FrequencyPlot::YOf(double db, const QRectF& plot) const {
  const double bottomDb = topDb_ - RangeDb;
  return plot.top() + plot.height() * (topDb_ - std::clamp(db, bottomDb, topDb_)) / RangeDb;
}

double FrequencyPlot::FrequencyAt(double x, const QRectF& plot) const {
  const double share = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
  if (!logarithmic_) return share * Nyquist();
  const double low = std::log10(LowestHertz());
  return std::pow(10.0, low + share * (std::log10(Nyquist()) - low));
}

QString FrequencyPlot::ReadoutAt(double x) const {
  const QRectF plot = Plot(size());
  if (!result_ || x < plot.left() || x > plot.right()) return {};
  const double hertz = FrequencyAt(x, plot);
  const auto bin = static_cast<std::size_t>(
      std::clamp(std::lround(hertz * result_->Points / result_->SampleRate), 0L,
                 long{BinsOf(result_->Points) - 1}));
  const char* unit = result_->Calibrated ? " dBV" : " dB";
  QString text = Hertz(BinHertz(static_cast<double>(bin), result_->SampleRate, result_->Points));
  if (result_->A.On && bin < result_->A.Spectrum.size()) {
    text += "   A " + QString::number(LevelDb(result_->A.Spectrum[bin]), 'f', 1) + unit;
  }
  if (result_->B.On && bin < result_->B.Spectrum.size()) {
    text += "   B " + QString::number(LevelDb(result_->B.Spectrum[bin]), 'f', 1) + unit;
  }
  return text;
}

const QImage& FrequencyPlot::Graticule(QSize size, qreal pixelRatio) const {
  const GraticuleKey key{size,
                         pixelRatio,
                         topDb_,
                         logarithmic_,
                         result_ ? result_->SampleRate : 0,
                         result_ && result_->Calibrated,
                         result_ ? result_->Points : ShortestTransform};
  if (key == graticuleKey_ && !graticule_.isNull()) return graticule_;
  graticuleKey_ = key;
  graticule_ = QImage(size * pixelRatio, QImage::Format_RGB32);
  graticule_.setDevicePixelRatio(pixelRatio);
  QPainter painter(&graticule_);
  PaintGraticule(painter, size);
  // The columns in the screen's pixels: at 2x the lines have twice the detail.
  const QRectF plot = Plot(size);
  const QRect pixels = PlotPixels(size, pixelRatio);
  columns_.resize(static_cast<std::size_t>(BinsOf(key.Points)));
  for (int32_t k = 0; k < BinsOf(key.Points); ++k) {
    const auto x = static_cast<int32_t>(
        std::floor(XOf(BinHertz(k, key.SampleRate, key.Points), plot) * pixelRatio));
    columns_[static_cast<std::size_t>(k)] = std::clamp(x, pixels.left(), std::max(pixels.left(), pixels.right()));
  }
  tracesStale_ = true;
  return graticule_;
}

QRect FrequencyPlot::PlotPixels(QSize size, qreal pixelRatio) const {
  // Within the picture: a widget too small for its margins has a plot that overhangs it.
  const QRectF plot = Plot(size);
  const QRect pixels(QPoint(static_cast<int>(plot.left() * pixelRatio),
                            static_cast<int>(plot.top() * pixelRatio)),
                     QPoint(static_cast<int>(plot.right() * pixelRatio) - 1,
                            static_cast<int>(plot.bottom() * pixelRatio) - 1));
  return pixels.intersected(QRect(QPoint(0, 0), size * pixelRatio));
}

const QImage& FrequencyPlot::Traces(QSize size, qreal pixelRatio) const {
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
  std::memcpy(traces_.bits(), grid.constBits(), static_cast<size_t>(grid.sizeInBytes()));
  if (result_->A.On) DrawSpectrum(result_->A.Spectrum, TraceColourA, size, pixelRatio);
  if (result_->B.On) DrawSpectrum(result_->B.Spectrum, TraceColourB, size, pixelRatio);
  tracesStale_ = false;
  return traces_;
}

void FrequencyPlot::DrawSpectrum(const PowerSpectrum& spectrum, QRgb colour, QSize size,
                                 qreal pixelRatio) const {
  // The line is set straight into the picture's pixels, a run of rows in each column: through a
  // painter every step of it would be clipped and blended on its own.
  const QRectF plot = Plot(size);
  const QRect area = PlotPixels(size, pixelRatio);
  if (area.isEmpty()) return;
  const int32_t top = area.top();
  const int32_t bottom = area.bottom();
  const auto stride = static_cast<int32_t>(traces_.bytesPerLine() / sizeof(QRgb));
  auto* pixels = reinterpret_cast<QRgb*>(traces_.bits());
  const auto fill = [&](int32_t x, double from, double to) {
    auto first = static_cast<int32_t>(std::floor(std::min(from, to)));
    auto last = static_cast<int32_t>(std::floor(std::max(from, to)));
    first = std::max(first, top);
    last = std::min(last, bottom);
    for (int32_t y = first; y <= last; ++y) pixels[y * stride + x] = colour;
  };
  const auto rowOf = [&](double power) { return YOf(LevelDb(power), plot) * pixelRatio; };
  // The bins that fall in one pixel column are drawn as its highest and lowest level, joined
  // to the next column's highest: the same picture as a line through every bin.
  int32_t column = -1;
  double highest = 0.0;
  double lowest = 0.0;
  int32_t previousColumn = -1;
  double previousRow = 0.0;
  const auto flush = [&] {
    if (column < 0) return;
    const double high = rowOf(highest);
    const double low = rowOf(lowest);
    if (previousColumn >= 0) {
      // Each column the join crosses takes its share of the rows, as a drawn line would.
      const double span = column - previousColumn;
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
  const std::size_t bins = std::min(spectrum.size(), columns_.size());
  for (std::size_t k = logarithmic_ ? 1 : 0; k < bins; ++k) {
    const int32_t x = columns_[k];
    const double power = spectrum[k];
    if (x != column) {
      flush();
      column = x;
      highest = lowest = power;
    } else {
      highest = std::max(highest, power);
      lowest = std::min(lowest, power);
    }
  }
  flush();
}

void FrequencyPlot::PaintGraticule(QPainter& painter, QSize size) const {
  painter.fillRect(QRect(QPoint(0, 0), size), Background);
  const QRectF plot = Plot(size);
  const auto yOf = [&](double db) { return YOf(db, plot); };
  painter.setPen(QPen(Grid, 0));
  painter.setFont(QFont(font().family(), 8));
  for (double db = topDb_ - RangeDb; db <= topDb_; db += GridDb) {
    painter.setPen(QPen(Grid, 0));
    painter.drawLine(QPointF(plot.left(), yOf(db)), QPointF(plot.right(), yOf(db)));
    painter.setPen(Text);
    painter.drawText(QRectF(0, yOf(db) - 8, plot.left() - 4, 16),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(db, 'f', 0));
  }
  std::vector<double> marks;
  if (logarithmic_) {
    for (double decade = 1; decade <= Nyquist(); decade *= 10) {
      for (int step = 1; step < 10 && decade * step <= Nyquist(); ++step) {
        if (decade * step >= LowestHertz()) marks.push_back(decade * step);
      }
    }
  } else {
    const double step = std::pow(10.0, std::floor(std::log10(Nyquist() / 4)));
    const double nice = Nyquist() / step > 20 ? step * 5 : Nyquist() / step > 8 ? step * 2 : step;
    for (double hertz = 0; hertz <= Nyquist(); hertz += nice) marks.push_back(hertz);
  }
  for (double hertz : marks) {
    const double x = XOf(hertz, plot);
    const bool labelled =
        !logarithmic_ || std::abs(std::log10(hertz) - std::round(std::log10(hertz))) < 1e-9;
    painter.setPen(QPen(labelled ? Grid : Grid.darker(150), 0));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    if (labelled) {
      painter.setPen(Text);
      painter.drawText(QRectF(x - 40, plot.bottom() + 2, 80, 18), Qt::AlignHCenter | Qt::AlignTop,
                       Hertz(hertz));
    }
  }
  painter.setPen(Text);
  painter.drawText(QRectF(2, plot.top(), 44, 14), Qt::AlignLeft,
                   result_ && result_->Calibrated ? "dBV" : "dB");
}

void FrequencyPlot::Paint(QPainter& painter, QSize size, qreal pixelRatio) const {
  painter.drawImage(0, 0, Traces(size, pixelRatio));
  if (!result_) return;
  painter.setFont(QFont(font().family(), 8));
  const QRectF plot = Plot(size);
  const auto yOf = [&](double db) { return YOf(db, plot); };
  const std::pair<const AnalyserChannel*, QRgb> channels[] = {{&result_->A, TraceColourA},
                                                              {&result_->B, TraceColourB}};
  // The markers: a triangle over each fundamental, with its frequency and level.
  int row = 0;
  for (const auto& [channel, colour] : channels) {
    if (!channel->On || !channel->Harmonics) continue;
    const Distortion& d = *channel->Harmonics;
    const QPointF tip(XOf(d.FundamentalHz, plot), yOf(LevelDb(d.FundamentalPower)) - 3);
    QPainterPath marker;
    marker.moveTo(tip);
    marker.lineTo(tip + QPointF(-5, -9));
    marker.lineTo(tip + QPointF(5, -9));
    marker.closeSubpath();
    painter.fillPath(marker, QColor(colour));
    painter.setPen(QColor(colour));
    // Laid out again only when the text changes, which a steady signal's seldom does.
    const QString text = QString(channel == &result_->A ? "A " : "B ") +
                         Hertz(d.FundamentalHz) + "  " +
                         QString::number(LevelDb(d.FundamentalPower), 'f', 1) +
                         (result_->Calibrated ? " dBV" : " dB");
    QStaticText& label = markerLabels_[static_cast<size_t>(row)];
    if (label.text() != text) {
      label.setText(text);
      label.setTextFormat(Qt::PlainText);
      label.prepare(QTransform(), painter.font());
    }
    painter.drawStaticText(
        QPointF(plot.right() - 4 - label.size().width(), plot.top() + 4 + 16 * row), label);
    ++row;
  }
  if (mouseX_) {
    const QString readout = ReadoutAt(*mouseX_);
    if (!readout.isEmpty()) {
      painter.setPen(QPen(Text, 0, Qt::DotLine));
      painter.drawLine(QPointF(*mouseX_, plot.top()), QPointF(*mouseX_, plot.bottom()));
      painter.setPen(Text);
      painter.drawText(QRectF(plot.left() + 6, plot.top() + 4, plot.width(), 16), Qt::AlignLeft,
                       readout);
    }
  }
}

void FrequencyPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, size(), devicePixelRatioF());
}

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

void FrequencyPlot::leaveEvent(QEvent*) {
  mouseX_.reset();
  update();
}
