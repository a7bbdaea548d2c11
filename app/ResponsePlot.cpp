/*
 * Plots gain and phase against a logarithmic frequency axis, with an optional reference curve
 * beneath. The setters store data and ask for a repaint; paintEvent then derives both vertical
 * scales from the points and draws everything afresh. X and At convert between frequency and
 * pixels over the frame that Area gives, and Readout turns the cursor's frequency into the text of
 * the nearest point. Nothing is cached, so a resize or another font needs no extra step.
 */
#include "app/ResponsePlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/AnalyserWindowText.h"

namespace app {

namespace {

const QColor GainColour(0, 90, 200);
const QColor PhaseColour(200, 100, 0);
const QColor ReferenceColour(120, 120, 120);

// A scale's lower and upper end, and its step, rounded outward to whole steps of 1, 2 or 5.
struct Scale {
  double low;
  double high;
  double step;
};

// Aims at about six steps. For -3.2 to 0.4 the rough step is 0.6 and the power 0.1; the factors
// give 0.1, 0.2, 0.5 and 1, of which 1 is the first to reach 0.6, so the scale runs from -4 to 1.
Scale NiceScale(double low, double high, double leastSpan) {
  // A flat curve has no span, and the logarithm below needs one above zero. A constant 0.1 with a
  // least span of 2 becomes -0.9 to 1.1.
  if (high - low < leastSpan) {
    const double middle = (low + high) / 2;
    low = middle - leastSpan / 2;
    high = middle + leastSpan / 2;
  }
  const double rough = (high - low) / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QString HertzText(double hertz) {
  return hertz >= 1000 ? QString::number(hertz / 1000, 'g', 3) + " kHz"
                       : QString::number(hertz, 'g', 3) + " Hz";
}

}  // namespace

ResponsePlot::ResponsePlot(QWidget* parent) : CursorPlot(parent) {
  setObjectName("ResponsePlot");
  setMinimumSize(480, 280);
  setToolTip("Gain (left scale) and phase (right scale) against frequency; the pointer reads "
             "out the nearest step");
}

void ResponsePlot::SetRange(double f1, double f2) {
  f1_ = f1;
  // Keeps the end at least 1 % above the start, so that the logarithm X divides by is not zero. f1
  // itself must be positive.
  f2_ = std::max(f2, f1 * 1.01);
  update();
}

void ResponsePlot::SetPoints(std::vector<measure::ResponsePoint> points) {
  points_ = std::move(points);
  update();
}

void ResponsePlot::SetReference(std::vector<measure::ResponsePoint> reference) {
  reference_ = std::move(reference);
  update();
}

// The side margins are sized by sample labels in the current font. Above and below the frame lie
// two text lines and 8 pixels each: titles and readout at the top, frequency labels at the bottom.
QRectF ResponsePlot::Area() const {
  const QFontMetrics metrics(font());
  const double left = metrics.horizontalAdvance("-100.0 dB") + 12;
  const double right = metrics.horizontalAdvance("-360°") + 12;
  return QRectF(left, metrics.height() * 2.0 + 8, width() - left - right,
                height() - metrics.height() * 4.0 - 16);
}

double ResponsePlot::X(double hertz) const {
  const QRectF area = Area();
  // Equal ratios take equal widths: from 20 Hz to 20 kHz, 200 Hz lies a third of the way across.
  return area.left() + area.width() * std::log(hertz / f1_) / std::log(f2_ / f1_);
}

// The inverse of X; a change to one needs the same change in the other. An x outside the frame
// gives a frequency outside the range.
double ResponsePlot::At(double x) const {
  const QRectF area = Area();
  return f1_ * std::pow(f2_ / f1_, (x - area.left()) / area.width());
}

QString ResponsePlot::Readout(double hertz) const {
  const measure::ResponsePoint* nearest = nullptr;
  for (const measure::ResponsePoint& point : points_) {
    // Nearness is judged by ratio, as the eye sees it on the axis: for 300 Hz, a point at 600 Hz
    // (factor 2) beats one at 100 Hz (factor 3). On a tie the earlier point stays.
    if (nearest == nullptr || std::abs(std::log(point.FrequencyHz / hertz)) <
                                  std::abs(std::log(nearest->FrequencyHz / hertz))) {
      nearest = &point;
    }
  }
  if (nearest == nullptr) return {};
  // A missing figure shows as a dash. The distortion figures are ratios and are scaled to percent:
  // 0.00012 reads 0.0120 %.
  const auto figure = [](std::optional<double> value, double scale, int decimals,
                         const QString& unit) {
    return value ? WithTrueMinus(QString::number(scale * *value, 'f', decimals)) + unit
                 : QString("—");
  };
  return HertzText(nearest->FrequencyHz) + ": gain " + figure(nearest->GainDb, 1, 2, " dB") +
         ", phase " + figure(nearest->PhaseDeg, 1, 1, "°") + ", THD " +
         figure(nearest->ThdB, 100, 4, " %") + ", THD+N " + figure(nearest->ThdnB, 100, 4, " %");
}

void ResponsePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  const QRectF area = Area();
  const QColor text = palette().text().color();
  QColor grid = text;
  grid.setAlpha(40);

  // The scales take in both curves.
  double gainLow = -1, gainHigh = 1, phaseLow = -90, phaseHigh = 90;
  // The first gain found replaces the default of -1 to 1, so a curve near -40 dB is not squeezed
  // by a scale reaching up to 0. The phase range has no such switch: it starts at -90 to 90 and
  // only widens.
  bool any = false;
  for (const auto* curve : {&points_, &reference_}) {
    for (const measure::ResponsePoint& point : *curve) {
      if (point.GainDb) {
        gainLow = any ? std::min(gainLow, *point.GainDb) : *point.GainDb;
        gainHigh = any ? std::max(gainHigh, *point.GainDb) : *point.GainDb;
        any = true;
      }
      if (point.PhaseDeg) {
        phaseLow = std::min(phaseLow, *point.PhaseDeg);
        phaseHigh = std::max(phaseHigh, *point.PhaseDeg);
      }
    }
  }
  const Scale gain = NiceScale(gainLow, gainHigh, 2.0);
  const Scale phase = NiceScale(phaseLow, phaseHigh, 180.0);
  const auto gainY = [&](double db) {
    // Pixel rows count downward, so the low end of the scale sits at the bottom.
    return area.bottom() - area.height() * (db - gain.low) / (gain.high - gain.low);
  };
  const auto phaseY = [&](double deg) {
    return area.bottom() - area.height() * (deg - phase.low) / (phase.high - phase.low);
  };

  const QFontMetrics metrics(font());
  painter.setPen(grid);
  // The half step of slack keeps the top line when the repeated additions end slightly above
  // gain.high.
  for (double db = gain.low; db <= gain.high + gain.step / 2; db += gain.step) {
    painter.drawLine(QPointF(area.left(), gainY(db)), QPointF(area.right(), gainY(db)));
  }
  // Decades, and 2 and 5 within them.
  for (double decade = std::pow(10.0, std::floor(std::log10(f1_))); decade <= f2_; decade *= 10) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double hertz = decade * factor;
      // The loop starts at the decade at or below f1_: from 30 Hz it begins at 10, skips 10 and
      // 20, and draws 50 first.
      if (hertz < f1_ || hertz > f2_) continue;
      painter.setPen(grid);
      painter.drawLine(QPointF(X(hertz), area.top()), QPointF(X(hertz), area.bottom()));
      painter.setPen(text);
      const QString label = HertzText(hertz);
      // Below the half of the lowest gain label that hangs under the frame.
      painter.drawText(QPointF(X(hertz) - metrics.horizontalAdvance(label) / 2.0,
                               area.bottom() + metrics.ascent() / 2.0 + metrics.height()),
                       label);
    }
  }
  painter.setPen(text);
  painter.drawRect(area);
  for (double db = gain.low; db <= gain.high + gain.step / 2; db += gain.step) {
    const QString label = WithTrueMinus(QString::number(db, 'g', 4)) + " dB";
    painter.setPen(GainColour);
    painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(label) - 6,
                             gainY(db) + metrics.ascent() / 2.0),
                     label);
  }
  for (double deg = phase.low; deg <= phase.high + phase.step / 2; deg += phase.step) {
    painter.setPen(PhaseColour);
    painter.drawText(QPointF(area.right() + 6, phaseY(deg) + metrics.ascent() / 2.0),
                     WithTrueMinus(QString::number(deg, 'g', 4)) + "°");
  }

  // Draws one figure of the points, picked by a pointer to member, with the matching scale
  // function y.
  const auto curve = [&](const std::vector<measure::ResponsePoint>& points, auto member, auto y,
                         QPen pen) {
    QPainterPath path;
    bool open = false;
    for (const measure::ResponsePoint& point : points) {
      // A missing value or a point outside the range breaks the line instead of bridging the gap.
      // The next good point starts a new piece, and a point alone between two gaps leaves no mark.
      if (!(point.*member) || point.FrequencyHz < f1_ || point.FrequencyHz > f2_) {
        open = false;
        continue;
      }
      const QPointF at(X(point.FrequencyHz), y(*(point.*member)));
      open ? path.lineTo(at) : path.moveTo(at);
      open = true;
    }
    painter.setPen(pen);
    painter.drawPath(path);
  };
  // The clip holds for the curves and the drop marks only; restore() lifts it for the titles,
  // which lie outside the frame.
  painter.save();
  painter.setClipRect(area);
  QPen dashed(ReferenceColour, 1.5, Qt::DashLine);
  // Later curves cover earlier ones: the reference lies lowest and the measured gain on top.
  curve(reference_, &measure::ResponsePoint::GainDb, gainY, dashed);
  curve(reference_, &measure::ResponsePoint::PhaseDeg, phaseY, dashed);
  curve(points_, &measure::ResponsePoint::PhaseDeg, phaseY, QPen(PhaseColour, 2));
  curve(points_, &measure::ResponsePoint::GainDb, gainY, QPen(GainColour, 2));
  for (double drop : DropMarks()) {
    painter.setPen(QPen(GainColour, 1, Qt::DotLine));
    painter.drawLine(QPointF(X(drop), area.top()), QPointF(X(drop), area.bottom()));
    painter.drawText(QPointF(X(drop) + 4, area.top() + metrics.height()),
                     "−3 dB: " + HertzText(drop));
  }
  painter.restore();

  painter.setPen(text);
  // While there is a cursor, its readout takes the place of the gain title; without points that
  // text is empty.
  painter.drawText(QPointF(area.left(), metrics.ascent() + 2),
                   Cursor() ? Readout(*Cursor()) : QString("Gain (dB)"));
  painter.setPen(PhaseColour);
  const QString phaseTitle = "Phase (°)";
  // One line lower than the readout, which may be long enough to reach this far to the right.
  painter.drawText(QPointF(area.right() - metrics.horizontalAdvance(phaseTitle),
                           metrics.ascent() + 2 + metrics.height()),
                   phaseTitle);
  DrawCursor(painter, text);
}

}  // namespace app
