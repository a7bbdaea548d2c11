// What the analyser's tables show of a result: each figure in its unit, with an SI prefix where
// it takes one; an absent figure as a dash, with the reason on hover; the choices in force.
#include "app/AnalyserWindowTable.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cmath>

#include "app/AnalyserWindow.h"
#include "app/AnalyserWindowText.h"
#include "app/FrequencyPlot.h"
#include "app/MeasurementTable.h"
#include "measure/LevelUnits.h"
#include "measure/SiText.h"

namespace app {

namespace {

// The values are the row numbers of the table and the indices of ShowTable's cells. DcRow to
// PeakToPeakRow must stay together and in this order, since ShowTable loops over them and fills
// them by counting up. RowCount must stay last.
enum Row : int {
  DcRow,
  MeanRectifiedRow,
  RmsRow,
  AcRmsRow,
  MinRow,
  MaxRow,
  PeakToPeakRow,
  CrestRow,
  RmsLevelRow,
  PeakLevelRow,
  FrequencyRow,
  PeriodRow,
  ThdRow,
  ThdLevelRow,
  ThdnRow,
  ThdnLevelRow,
  SinadRow,
  BandwidthRow,
  WeightingRow,
  WindowRow,
  LengthRow,
  AverageRow,
  RowCount
};

// In the order of Row. The names are also the keys by which Cell and Reason find a row, so each
// must be unique. An entry too few would leave a null pointer at the end, which the compiler
// accepts.
const char* const RowNames[RowCount] = {
    "DC",           "Mean rectified", "RMS",       "AC RMS",      "Min",       "Max",
    "Peak-to-peak", "Crest factor",   "RMS level", "Peak level",  "Frequency", "Period",
    "THD",          "THD level",      "THD+N",     "THD+N level", "SINAD",     "Bandwidth",
    "Weighting",    "Window",         "Length",    "Average"};

// Significant digits of the levels and of the ratios.
constexpr int LevelDigits = 5;
constexpr int RatioDigits = 4;
constexpr int HarmonicDigits = 3;
// As a ratio this is 1e-6, that is -120 dB.
constexpr double SmallestShare = 1e-4;  // in percent
constexpr char16_t Dash = u'\u2014';

// Indexed by the settings' window in LegendText and by the measured window in ShowTable; the
// assertions in AnalyserWindow.cpp keep the two numberings equal.
const char* const WindowTexts[] = {"Hann", "flat top", "Blackman-Harris 7", "rectangular"};

// For shown text; the text to be copied gets a plain hyphen, which other programs read as a sign.
constexpr char16_t Minus = u'\u2212';
// A ratio of exactly zero, which no decibels can give.
const char* const NothingMeasured = "Nothing measured beside the fundamental: no level in dB";

// A cell holds the shown text, the text to copy and the reason. An absent figure copies as
// nothing, so no dash ends up among pasted numbers.
MeasurementTable::Cell Absent(const QString& reason) { return {QString(QChar(Dash)), "", reason}; }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Why a figure is empty, as a sentence.
QString GapText(measure::FigureGap gap) {
  // The length is passed along, so the text need not end in a null character.
  QString text = QString::fromUtf8(measure::FigureGapText(gap).data(),
                                   static_cast<qsizetype>(measure::FigureGapText(gap).size()));
  // An empty text has no first character to change.
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

// The constructor builds the table from this list and Cell and Reason search it, so an index found
// here is the table's row.
QStringList TableRowNames() {
  QStringList rows;
  for (const char* name : RowNames) rows << name;
  return rows;
}

// Starts at the second harmonic, so harmonic h is in row h - 2.
QStringList HarmonicRowNames() {
  QStringList rows;
  for (int h = 2; h <= measure::HighestHarmonic; ++h) rows << "H" + QString::number(h);
  return rows;
}

QString LegendText(const settings::AnalyserSettings& settings) {
  return QString(WindowTexts[static_cast<int>(settings.Window)]) + ", " +
         QString::number(settings.Points) + " points, average " + QString::number(settings.Average);
}

// indexOf gives -1 for an unknown name, which returns an empty string instead of reaching the
// table.
QString AnalyserWindow::Cell(const QString& row, int column) const {
  const int r = static_cast<int>(TableRowNames().indexOf(row));
  return r < 0 ? QString() : Table->Text(r, column);
}

QString AnalyserWindow::Reason(const QString& row, int column) const {
  const int r = static_cast<int>(TableRowNames().indexOf(row));
  return r < 0 ? QString() : Table->Reason(r, column);
}

// H3, for example, is row 1. The harmonic is not checked here, so callers must keep it from 2 to
// measure::HighestHarmonic.
QString AnalyserWindow::HarmonicCell(int harmonic, int column) const {
  return Harmonics->Text(harmonic - 2, column);
}

QString AnalyserWindow::LevelUnit() const {
  const auto unit = static_cast<settings::LevelUnitSetting>(UnitChoice->currentIndex());
  // Uncalibrated, dBV would be a lie: the levels are then in dB re 1 count.
  if (unit == settings::LevelUnitSetting::Dbv && !analyser_.Result().Calibrated) return "dB";
  return measure::LevelUnitName(static_cast<measure::LevelUnit>(unit));
}

// Gives the number of dB to add to a level in dB re 1 V, or re 1 count when uncalibrated.
// ShowTable adds it to the RMS level and ShowScale to the spectrum, so both follow the same rules.
// An empty result leaves the choice of a substitute to the caller.
std::optional<double> AnalyserWindow::LevelOffsetDb(int channel, QString* reason) const {
  const bool calibrated = analyser_.Result().Calibrated;
  // The level of 1 unit (1 V, or 1 count uncalibrated) in the chosen unit.
  switch (static_cast<settings::LevelUnitSetting>(UnitChoice->currentIndex())) {
    // The levels are in dB re the readout's unit already. Uncalibrated, the offset is still 0 and
    // LevelUnit() changes the name to dB.
    case settings::LevelUnitSetting::Dbv:
      return 0.0;
    case settings::LevelUnitSetting::Dbu:
      // One volt is about +2.2 dB re 0.775 V, so -3.0 dBV reads about -0.8 dBu.
      if (!calibrated) *reason = "dBu needs volts: the panel reads uncalibrated counts";
      return calibrated ? measure::DbU(1.0) : std::nullopt;
    case settings::LevelUnitSetting::Dbfs:
      // Dividing by the unit per count turns one unit into counts: at 0.01 V per count, 1 V is 100
      // counts. This works with or without calibration, but differs between the channels.
      return measure::DbFs(1.0 / perCount_[static_cast<size_t>(channel)]);
    case settings::LevelUnitSetting::Dbr:
      // Tested first, because the last line of this case dereferences the reference.
      if (!saved_.Reference) {
        *reason = "No reference level yet: press Set reference";
        return std::nullopt;
      }
      if (saved_.ReferenceCalibrated != calibrated) {
        *reason = saved_.ReferenceCalibrated
                      ? "The reference is in volts, the panel reads counts: set it again"
                      : "The reference is in counts, the panel reads volts: set it again";
        return std::nullopt;
      }
      // With a reference of 0.5, one unit lies about 6.02 dB above it, and that is the offset.
      return measure::DbR(1.0, *saved_.Reference);
  }
  // Reached when the index matches no unit, as with a combo box that has no current item; the
  // reason then stays empty.
  return std::nullopt;
}

// Gives the plot an offset for each channel but one unit name for both. It reads the last result,
// so it has to run again after every analysis and every change of unit or scale.
void AnalyserWindow::ShowScale() {
  const measure::AnalyserResult& result = analyser_.Result();
  FrequencyPlot::Scale scale;
  scale.Unit = LevelUnit();
  for (int c = 0; c < 2; ++c) {
    QString reason;
    // Where the unit cannot be reached, the plot stays in dB re the readout's unit.
    const std::optional<double> offset = LevelOffsetDb(c, &reason);
    // The name goes back to the readout's unit together with the zero offset below, so the axis
    // does not claim a unit that was not applied. The reason is dropped here; ShowTable shows it.
    if (!offset) scale.Unit = result.Calibrated ? "dBV" : "dB";
    scale.OffsetDb[static_cast<size_t>(c)] = offset.value_or(0.0);
  }
  // A sample rate of 0 means there is no result yet, and a density would have no bin width to work
  // with.
  if (ScaleChoice->currentIndex() == 1 && result.SampleRate != 0) {
    // The density's level: per hertz of the window's noise bandwidth, its root per root hertz.
    const double perHertz =
        measure::PowerPerHertz(1.0, result.Window, result.SampleRate, result.Points);
    // A power ratio, hence the factor 10. With Hann, 48000 Hz and 4096 points the noise bandwidth
    // is 1.5 bins of 11.72 Hz, about 17.6 Hz, which lowers each level by some 12.5 dB.
    for (double& offset : scale.OffsetDb) offset += 10.0 * std::log10(perHertz);
    scale.Unit += QString::fromUtf8("/\u221aHz");
    scale.Caption = scale.Unit;
  } else {
    scale.Caption = scale.Unit + " per bin";
  }
  Spectrum->SetScale(scale);
}

// Rewrites both tables and the hint from the last result. Units are set first, then every cell of
// both channels is written, so nothing from an earlier buffer survives.
void AnalyserWindow::ShowTable() {
  const measure::AnalyserResult& result = analyser_.Result();
  const char separator = decimalSeparator_;
  const std::string volts = result.Calibrated ? "V" : "";
  for (int row = DcRow; row <= PeakToPeakRow; ++row) {
    Table->SetUnit(row, result.Calibrated ? "V" : "counts");
  }
  // The first pair spells out its type because the braces after it take theirs from it.
  for (const auto& [row, unit] : {std::pair{RmsLevelRow, LevelUnit()},
                                  {PeakLevelRow, "dBFS"},
                                  {FrequencyRow, "Hz"},
                                  {PeriodRow, "ms"},
                                  {ThdRow, "%"},
                                  {ThdLevelRow, "dB"},
                                  {ThdnRow, "%"},
                                  {ThdnLevelRow, "dB"},
                                  {SinadRow, "dB"},
                                  {LengthRow, "points"}}) {
    Table->SetUnit(row, unit);
  }

  // Prefixes are allowed for volts only; counts are shown as plain numbers.
  const auto level = [&](double value) -> MeasurementTable::Cell {
    return {Q(measure::SiText(value, LevelDigits, volts, separator, !volts.empty())),
            Q(measure::PlainNumberText(value, LevelDigits, separator)), ""};
  };
  const auto fixed = [&](double value, int decimals, const QString& unit) {
    return MeasurementTable::Cell{
        FixedText(value, decimals, QChar(Minus), separator) + (unit.isEmpty() ? "" : " " + unit),
        FixedText(value, decimals, '-', separator), ""};
  };
  // Takes a ratio, not a percentage: 0.00123 is shown as 0.123 %.
  const auto percent = [&](double ratio) -> MeasurementTable::Cell {
    return {Q(measure::SiText(100 * ratio, RatioDigits, "%", separator, false)),
            Q(measure::PlainNumberText(100 * ratio, RatioDigits, separator)), ""};
  };
  // A harmonic's share in the narrow columns of its table: three digits, and none below a
  // ten-thousandth of a percent (-120 dBc), where its dBc says more.
  const auto share = [&](double ratio) -> MeasurementTable::Cell {
    const QString copied = Q(measure::PlainNumberText(100 * ratio, HarmonicDigits, separator));
    // The test is at half of SmallestShare, 0.00005 %. A ratio of zero also ends here, so the
    // logarithm below never gets it. The copied text keeps the figure itself.
    if (100 * ratio < 0.5 * SmallestShare) {
      return {"< " + FixedText(SmallestShare, 4, QChar(Minus), separator) + " %", copied, ""};
    }
    const double decade = std::floor(std::log10(100 * ratio));
    // Decimals for three significant digits: 1.23 % has decade 0 and gets 2, while 0.05 % has
    // decade -2 and gets 4, shown as 0.0500. The clamp keeps large shares from a negative count
    // and small ones to 6.
    const int decimals = std::clamp(HarmonicDigits - 1 - static_cast<int>(decade), 0, 6);
    return {FixedText(100 * ratio, decimals, QChar(Minus), separator) + " %", copied, ""};
  };
  const auto text = [](const QString& shown) -> MeasurementTable::Cell {
    return {shown, shown, ""};
  };
  // Collects the sentences of both channels, so it is declared outside the loop and shown after
  // it.
  QString hint;
  const measure::AnalyserChannel* channels[] = {&result.A, &result.B};
  for (int column = 0; column < 2; ++column) {
    const measure::AnalyserChannel& c = *channels[column];
    // Made afresh for each channel. With the channel off or no result yet, these empty cells are
    // still written below and blank the column.
    MeasurementTable::Cell cells[RowCount];
    MeasurementTable::Cell harmonics[measure::HighestHarmonic - 1][2];
    // The nonzero rate also protects the divisions by SampleRate further down.
    if (c.On && result.SampleRate != 0) {
      const measure::SignalLevels& l = c.Levels;
      int row = DcRow;
      // The values must stand in the order of the rows from DcRow to PeakToPeakRow, because only
      // the running index links them.
      for (double value : {l.Dc, l.MeanRectified, l.Rms, l.AcRms, l.Min, l.Max, l.PeakToPeak}) {
        cells[row++] = level(value);
      }
      const QString silence = "Silence: no level";
      cells[CrestRow] = l.Crest ? fixed(*l.Crest, 3, "") : Absent(silence);
      QString unitGap;
      const std::optional<double> offset = LevelOffsetDb(column, &unitGap);
      // Silence is tested before the unit, so a channel without a signal gives that as its reason
      // even when the unit cannot be reached either.
      cells[RmsLevelRow] = !l.RmsDb ? Absent(silence)
                           : offset ? fixed(*l.RmsDb + *offset, 2, LevelUnit())
                                    : Absent(unitGap);
      // Re full scale whatever unit is chosen, which is why its unit above is fixed.
      cells[PeakLevelRow] = l.PeakDbfs ? fixed(*l.PeakDbfs, 2, "dBFS") : Absent(silence);

      // Every figure there, yet one empty: the residual is exactly nothing.
      const QString gap =
          c.Gap == measure::FigureGap::None ? QString(NothingMeasured) : GapText(c.Gap);
      cells[FrequencyRow] = c.FrequencyHz ? fixed(*c.FrequencyHz, 2, "Hz") : Absent(gap);
      // As precise as the frequency: its hundredth of a hertz is a part in 10^5 at 1 kHz.
      cells[PeriodRow] = c.FrequencyHz ? fixed(1000.0 / *c.FrequencyHz, 4, "ms") : Absent(gap);
      const measure::Distortion* d = c.Harmonics ? &*c.Harmonics : nullptr;
      // Fills a percentage and its level together, so that both are absent for the same reason
      // when there is no figure. A ratio of exactly zero is a figure: it shows as a percentage,
      // but its level is a dash.
      const auto ratio = [&](const std::optional<double>& value, int decibelDecimals,
                             Row percentRow, Row levelRow) {
        if (d == nullptr || !value) {
          cells[percentRow] = cells[levelRow] = Absent(gap);
          return;
        }
        cells[percentRow] = percent(*value);
        cells[levelRow] = *value > 0.0 ? fixed(measure::RatioDb(*value), decibelDecimals, "dB")
                                       : Absent(NothingMeasured);
      };
      // Without distortion figures an empty value is passed, and the lambda turns it into the
      // channel's gap reason.
      ratio(d ? d->Thd : std::nullopt, 1, ThdRow, ThdLevelRow);
      ratio(d ? d->Thdn : std::nullopt, 1, ThdnRow, ThdnLevelRow);
      cells[SinadRow] = d && d->SinadDb ? fixed(*d->SinadDb, 1, "dB") : Absent(gap);
      for (int h = 2; h <= measure::HighestHarmonic; ++h) {
        const std::optional<double> ratioOf =
            d ? d->Harmonic[static_cast<size_t>(h - 2)] : std::nullopt;
        // The pair is in the order of the harmonics' columns, level first and percentage second.
        auto& [dbc, part] = harmonics[h - 2];
        if (ratioOf) {
          dbc = *ratioOf > 0.0 ? fixed(measure::RatioDb(*ratioOf), 1, "") : Absent(NothingMeasured);
          part = share(*ratioOf);
        } else {
          // When the distortion figures exist but this harmonic does not, it lies too high: at
          // 48000 Hz, the fifth harmonic of a 5 kHz tone would be at 25 kHz, above the limit of 24
          // kHz. Otherwise the channel's own gap is the reason.
          dbc = part = Absent(d ? "At or above half the sample rate" : gap);
        }
      }
      // Bins up are frequency times points over sample rate: 30 Hz at 4096 points and 48000 Hz is
      // 2.56, shown as 2.6. The sentence ends in a space to part it from one for the other
      // channel.
      if (c.Gap == measure::FigureGap::BelowBinLimit && c.FrequencyHz) {
        hint += QString(
                    "Channel %1's tone of %2 Hz lies %3 bins up at %4 points, too few to "
                    "tell its harmonics apart: a longer transform gives its distortion "
                    "figures. ")
                    .arg(column == 0 ? "A" : "B")
                    .arg(FixedText(*c.FrequencyHz, 1, QChar(Minus), separator))
                    .arg(FixedText(*c.FrequencyHz * result.Points / result.SampleRate, 1,
                                   QChar(Minus), separator))
                    .arg(result.Points);
      }
      const measure::Band band = result.BandHz;
      QString bandText =
          AxisHertzText(band.LowHz) + QString::fromUtf8(" \u2013 ") + AxisHertzText(band.HighHz);
      // The band's text is built with a point, which is replaced here by the user's decimal
      // separator.
      cells[BandwidthRow] = text(bandText.replace('.', QChar(separator)));
      cells[WeightingRow] = text(result.Weight == measure::Weighting::A ? "A" : "none");
      cells[WindowRow] = text(WindowTexts[static_cast<int>(result.Window)]);
      // Added after the cell is filled, since text() leaves the reason empty. Here it is a note on
      // a figure that is present.
      cells[WindowRow].Reason =
          "The spectrum's window: the distortion figures use the 7-term Blackman-Harris "
          "whatever it is";
      // The time the transform spans: 65536 points at 48000 Hz show as 1.37 s. The cast to double
      // avoids an integer division, and the copied text is the bare number of points.
      cells[LengthRow] = {
          QString::number(result.Points) + " (" +
              FixedText(double(result.Points) / result.SampleRate, 2, QChar(Minus), separator) +
              " s)",
          QString::number(result.Points), ""};
      // Filling, the average says how far: an average of 8 over 3 buffers is not yet one.
      cells[AverageRow] =
          c.Averaged < result.Average
              ? text(QString("%1 of %2").arg(c.Averaged).arg(result.Average))
              : text(QString::number(result.Average));
    }
    for (int row = 0; row < RowCount; ++row) Table->SetCell(row, column, cells[row]);
    for (int h = 0; h < measure::HighestHarmonic - 1; ++h) {
      // Channel A fills columns 0 and 1, channel B columns 2 and 3, as the constructor named them.
      Harmonics->SetCell(h, 2 * column, harmonics[h][0]);
      Harmonics->SetCell(h, 2 * column + 1, harmonics[h][1]);
    }
  }
  // trimmed() removes the space left after the last sentence; with no hint from either channel the
  // label is hidden and takes no room.
  Hint->setText(hint.trimmed());
  Hint->setVisible(!hint.isEmpty());
}

}  // namespace app
