/*
 * Draws the static background of the scope picture and keeps a copy for the passes that follow.
 * The grid goes down first, then the time legend, then the channel legends, all on the live
 * picture. The finished picture is copied to the bitmap last, and ResetPicture starts a picture
 * that is not held from that copy.
 */
#include "scope/Graticule.h"

#include <cmath>
#include <cstdlib>

#include <QStringList>

#include "scope/LegendText.h"
#include "measure/ScopeGeometry.h"
#include "scope/TraceColours.h"
#include "platform/canvas/ClassicColours.h"

namespace scope {

namespace {

// In extended precision: at 1 ms/div, 5 x 44.1 rounds to exactly 220.5 in double precision,
// and the tie would put the outer lines at 36 and 476 instead of 35 and 477.
int TimeLineX(int division, double divisionWidth) {
  const long double x = division * static_cast<long double>(divisionWidth) + measure::ScopeCentreX;
  return static_cast<int>(std::nearbyintl(x));
}

void Line(canvas::Canvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

}  // namespace

// 8 points at 96 dots per inch, with free look-alikes behind it. Unsmoothed, so that the
// legend's pixels keep the legend's colours.
QFont LegendFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
  // 8 points x 96 / 72 is 10.67, rounded to 11 pixels.
  font.setPixelSize(11);
  return font;
}

std::optional<LegendFailure> DrawGraticule(canvas::Canvas& picture, canvas::Canvas& graticuleBitmap,
                                           const GraticuleInputs& inputs) {
  picture.SetBrushColour(canvas::ClTeal);
  picture.SetPenColour(canvas::ClTeal);
  picture.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);

  const int64_t msPerDivision = inputs.TimeBaseCaption.toInt();
  // One column is one sample, so a division is as wide as the samples it lasts: 1 ms at 44100
  // gives 44.1 columns, and division 2 lands on 256 + 88.2, column 344. A caption that is no
  // integer converts to 0, which puts these lines on the centre column, where the red line then
  // covers them.
  const double divisionWidth = static_cast<double>(msPerDivision * inputs.SampleRate) / 1000.0;
  picture.SetPenWidth(1);
  picture.SetPenColour(canvas::ClMoneyGreen);
  for (int division = -5; division <= 5; ++division) {
    if (division == 0) continue;
    const int x = TimeLineX(division, divisionWidth);
    Line(picture, x, 0, x, 2 * measure::ScopeCentreY);
  }

  picture.SetPenColour(canvas::ClRed);
  picture.SetPenWidth(2);
  Line(picture, 0, measure::ScopeCentreY, canvas::Canvas::Size, measure::ScopeCentreY);
  picture.SetPenWidth(1);
  Line(picture, measure::ScopeCentreX, 0, measure::ScopeCentreX, 2 * measure::ScopeCentreY);
  for (int division = -3; division <= 3; ++division) {
    if (division == 0) continue;
    // The legend gives half the range label per division, so the red lines at two divisions mark
    // the full range: 0.3V reads 0.15 V/div, and twice that is 0.3 V.
    picture.SetPenColour(std::abs(division) == 2 ? canvas::ClRed : canvas::ClMoneyGreen);
    const int y = division * measure::ScopeDivHeight + measure::ScopeCentreY;
    Line(picture, 0, y, canvas::Canvas::Size, y);
  }

  picture.SetFont(LegendFont());
  picture.SetFontColour(canvas::ClMoneyGreen);
  picture.TextOut(10, 9, QStringLiteral(" X  = ") + inputs.TimeBaseCaption + " ms/div ");

  const LegendText legendA =
      PerDivisionText(QString::fromStdString(inputs.LabelA), inputs.DecimalSeparator);
  // Both labels are converted before either is drawn, so a bad B label leaves A's legend out too.
  if (!legendA.Ok()) return LegendFailure{inputs.LabelA, legendA.Error};
  const LegendText legendB =
      PerDivisionText(QString::fromStdString(inputs.LabelB), inputs.DecimalSeparator);
  if (!legendB.Ok()) return LegendFailure{inputs.LabelB, legendB.Error};

  picture.SetFontColour(TraceColourA);
  picture.TextOut(220, 9, QStringLiteral(" Ya = ") + legendA.Text + "/div ");
  picture.SetFontColour(TraceColourB);
  picture.TextOut(420, 9, QStringLiteral(" Yb = ") + legendB.Text + "/div ");

  graticuleBitmap.CopyFrom(picture);
  return std::nullopt;
}

}  // namespace scope
