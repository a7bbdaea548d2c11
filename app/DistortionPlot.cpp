/*
 * Draws THD+N and THD over frequency or level on a logarithmic % scale. SetAxis and SetPoints
 * store what to show and ask for a repaint; paintEvent then chooses the decades from the figures
 * and places the points through X and its own y. At is the inverse of X and gives the pointer's
 * place on the axis, for which Readout finds the nearest step. Ratios are held as fractions and
 * multiplied by 100 where they are drawn or written.
 */
#include "app/DistortionPlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/AnalyserWindowText.h"
#include "measure/LevelSweep.h"

namespace app {

namespace {

const QColor ThdnColour(160, 0, 120);
const QColor ThdColour(0, 130, 90);

// A decade of the % scale in plain decimals, "0.001 %" to "1000 %", never "1e+03 %".
QString Percent(double percent) {
  // 0.001 gives 3 decimals, and 1000 gives −3, clamped to 0. The 1e-9 keeps a logarithm a hair
  // above a whole number from being rounded up to one decimal more.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(percent) - 1e-9)), 0, 6);
  return QString::number(percent, 'f', decimals) + " %";
}

}  // namespace

DistortionPlot::DistortionPlot(QWidget* parent) : CursorPlot(parent) {
  setObjectName("DistortionPlot");
  setMinimumSize(480, 280);
  setToolTip("THD+N and THD of B in % on a logarithmic scale; the pointer reads out the nearest "
             "step");
}

void DistortionPlot::SetAxis(Axis axis, double low, double high) {
  axis_ = axis;
  low_ = low;
  // Keeps the span above zero, as X and At depend on it: 1000 to 1000 Hz becomes 1000 to 1010, −20
  // to −20 dBFS becomes −20 to −19. A frequency axis needs a low above 0 for its logarithm.
  high_ = axis == Axis::Frequency ? std::max(high, low * 1.01) : std::max(high, low + 1.0);
  update();
}

void DistortionPlot::SetPoints(std::vector<double> at, std::vector<measure::ResponsePoint> points) {
  at_ = std::move(at);
  points_ = std::move(points);
  // The loops over at_ use the same index in points_, so at_ may not be the longer: 5 places with
  // 3 points are cut to 3.
  at_.resize(std::min(at_.size(), points_.size()));
  update();
}

QRectF DistortionPlot::Area() const {
  const QFontMetrics metrics(font());
  const double left = metrics.horizontalAdvance("0.0001 %") + 12;
  // The 4 text heights and 16 pixels taken off the height are shared evenly: half above for the
  // readout and the key, half below for the tick labels and the axis title. A change to either
  // must keep both in step.
  return QRectF(left, metrics.height() * 2.0 + 8, width() - left - 16,
                height() - metrics.height() * 4.0 - 16);
}

double DistortionPlot::X(double at) const {
  const QRectF area = Area();
  // From 20 to 20000 Hz, 200 Hz lies at log(10) / log(1000) = 1/3 of the width.
  const double share = axis_ == Axis::Frequency ? std::log(at / low_) / std::log(high_ / low_)
                                                : (at - low_) / (high_ - low_);
  return area.left() + area.width() * share;
}

double DistortionPlot::At(double x) const {
  const QRectF area = Area();
  // Undoes X: a share of 1/3 on that axis gives 20 * 1000^(1/3) = 200 Hz.
  const double share = (x - area.left()) / area.width();
  return axis_ == Axis::Frequency ? low_ * std::pow(high_ / low_, share)
                                  : low_ + share * (high_ - low_);
}

QString DistortionPlot::AxisText(double at) const {
  if (axis_ == Axis::Level) return WithTrueMinus(QString::number(at, 'f', 1)) + " dBFS";
  return at >= 1000 ? QString::number(at / 1000, 'g', 3) + " kHz"
                    : QString::number(at, 'g', 3) + " Hz";
}

std::optional<double> DistortionPlot::ClipMark() const {
  if (axis_ != Axis::Level) return std::nullopt;
  // 0.01 is a fraction, the 1 % that the mark's label in paintEvent names; the two must change
  // together.
  return measure::DistortionLevel(at_, points_, 0.01);
}

QString DistortionPlot::Readout(double at) const {
  std::optional<std::size_t> nearest;
  // Frequencies compare by ratio, as they are spaced on the screen: for 340 Hz between steps at
  // 200 and 500, 1.70 against 1.47 picks 500, though 200 is nearer in hertz.
  const auto distance = [this](double a, double b) {
    return axis_ == Axis::Frequency ? std::abs(std::log(a / b)) : std::abs(a - b);
  };
  for (std::size_t i = 0; i < at_.size(); ++i) {
    // The strict comparison keeps the earlier of two steps equally near. The steps need no order,
    // and with none the readout is empty.
    if (!nearest || distance(at_[i], at) < distance(at_[*nearest], at)) nearest = i;
  }
  if (!nearest) return {};
  const measure::ResponsePoint& point = points_[*nearest];
  const auto figure = [](std::optional<double> ratio) {
    return ratio ? QString::number(100 * *ratio, 'f', 4) + " %" : QString("—");
  };
  QString text = AxisText(at_[*nearest]) + ": THD+N " + figure(point.ThdnB) + ", THD " +
                 figure(point.ThdB);
  if (axis_ == Axis::Level && point.GainDb) {
    text += ", gain " + WithTrueMinus(QString::number(*point.GainDb, 'f', 2)) + " dB";
  }
  return text;
}

void DistortionPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  const QRectF area = Area();
  const QColor text = palette().text().color();
  QColor grid = text;
  grid.setAlpha(40);
  const QFontMetrics metrics(font());

  // Whole decades of % that take in every figure, at least two of them.
  double lowest = 0.01, highest = 1.0;
  // The first figure replaces the bounds above instead of widening them, so 0.01 to 1 % holds just
  // for a plot without figures.
  bool any = false;
  for (const measure::ResponsePoint& point : points_) {
    for (std::optional<double> ratio : {point.ThdB, point.ThdnB}) {
      // Zero and below have no place on a logarithmic scale; written as a negation, the test skips
      // NaN too.
      if (!ratio || !(*ratio > 0.0)) continue;
      lowest = any ? std::min(lowest, 100 * *ratio) : 100 * *ratio;
      highest = any ? std::max(highest, 100 * *ratio) : 100 * *ratio;
      any = true;
    }
  }
  // Figures from 0.03 to 0.05 % give floor(−1.52) = −2 and ceil(−1.30) = −1; the top is raised to
  // 0, so the scale runs from 0.01 to 1 %. The two decades also keep the divisor in y from being
  // zero.
  const int bottomDecade = static_cast<int>(std::floor(std::log10(lowest)));
  const int topDecade =
      std::max(static_cast<int>(std::ceil(std::log10(highest))), bottomDecade + 2);
  const auto y = [&](double percent) {
    return area.bottom() - area.height() * (std::log10(percent) - bottomDecade) /
                               (topDecade - bottomDecade);
  };

  for (int decade = bottomDecade; decade <= topDecade; ++decade) {
    const double percent = std::pow(10.0, decade);
    painter.setPen(grid);
    painter.drawLine(QPointF(area.left(), y(percent)), QPointF(area.right(), y(percent)));
    painter.setPen(text);
    const QString label = Percent(percent);
    painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(label) - 6,
                             y(percent) + metrics.ascent() / 2.0),
                     label);
  }
  std::vector<double> ticks;
  if (axis_ == Axis::Frequency) {
    // Starts at the decade at or below low_ and takes 1, 2 and 5 of each: from 20 Hz it begins at
    // 10, drops that as outside, and keeps 20 and 50.
    for (double decade = std::pow(10.0, std::floor(std::log10(low_))); decade <= high_;
         decade *= 10) {
      for (double factor : {1.0, 2.0, 5.0}) {
        if (decade * factor >= low_ && decade * factor <= high_) ticks.push_back(decade * factor);
      }
    }
  } else {
    // Spans of 60, 30, 10 and 5 dB get steps of 10, 5, 2 and 1. The first tick is the first
    // multiple inside: from −58 in steps of 10 it is −50. The 1e-9 keeps the last tick when high_
    // falls a hair short of it.
    const double step = high_ - low_ > 40 ? 10 : high_ - low_ > 15 ? 5 : high_ - low_ > 6 ? 2 : 1;
    for (double level = std::ceil(low_ / step) * step; level <= high_ + 1e-9; level += step) {
      ticks.push_back(level);
    }
  }
  for (double tick : ticks) {
    painter.setPen(grid);
    painter.drawLine(QPointF(X(tick), area.top()), QPointF(X(tick), area.bottom()));
    painter.setPen(text);
    const QString label =
        axis_ == Axis::Level ? WithTrueMinus(QString::number(tick, 'g', 4)) : AxisText(tick);
    // Below the half of the lowest % label that hangs under the frame.
    painter.drawText(QPointF(X(tick) - metrics.horizontalAdvance(label) / 2.0,
                             area.bottom() + metrics.ascent() / 2.0 + metrics.height()),
                     label);
  }
  painter.setPen(text);
  painter.drawRect(area);

  // Draws one ratio, chosen by the pointer to member. A step without a usable figure ends the line
  // and the next one starts anew, so the curve has a gap there and no straight line across it.
  const auto curve = [&](auto member, QPen pen) {
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 0; i < at_.size(); ++i) {
      const std::optional<double> ratio = points_[i].*member;
      if (!ratio || !(*ratio > 0.0)) {
        open = false;
        continue;
      }
      const QPointF point(X(at_[i]), y(100 * *ratio));
      open ? path.lineTo(point) : path.moveTo(point);
      open = true;
    }
    painter.setPen(pen);
    painter.drawPath(path);
  };
  // Clipping keeps points outside the axis range from running over the labels. It must be undone
  // before the readout and key, which lie outside the area.
  painter.save();
  painter.setClipRect(area);
  curve(&measure::ResponsePoint::ThdB, QPen(ThdColour, 2, Qt::DashLine));
  curve(&measure::ResponsePoint::ThdnB, QPen(ThdnColour, 2));
  if (const std::optional<double> clip = ClipMark()) {
    painter.setPen(QPen(ThdnColour, 1, Qt::DotLine));
    painter.drawLine(QPointF(X(*clip), area.top()), QPointF(X(*clip), area.bottom()));
    painter.drawText(QPointF(X(*clip) + 4, area.top() + metrics.height()),
                     "THD+N 1 %: " + WithTrueMinus(QString::number(*clip, 'f', 1)) + " dBFS");
  }
  painter.restore();

  painter.setPen(text);
  painter.drawText(QPointF(area.left(), metrics.ascent() + 2),
                   Cursor() ? Readout(*Cursor()) : QString("Distortion of B (%)"));
  const QString thdn = "THD+N", thd = "THD (dashed)";
  // The key is set flush with the right edge: the width of both names and the gap is taken off
  // first, then THD+N and THD are drawn from left to right in their curves' colours.
  double x = area.right() - metrics.horizontalAdvance(thdn + "   " + thd);
  painter.setPen(ThdnColour);
  painter.drawText(QPointF(x, metrics.ascent() + 2 + metrics.height()), thdn);
  x += metrics.horizontalAdvance(thdn + "   ");
  painter.setPen(ThdColour);
  painter.drawText(QPointF(x, metrics.ascent() + 2 + metrics.height()), thd);
  if (axis_ == Axis::Level) {
    painter.setPen(text);
    const QString title = "Level played (dBFS)";
    painter.drawText(QPointF(area.right() - metrics.horizontalAdvance(title),
                             area.bottom() + metrics.ascent() / 2.0 + 2 * metrics.height()),
                     title);
  }
  // Drawn last, so that the dashed line lies over the grid and the curves.
  DrawCursor(painter, text);
}

}  // namespace app
