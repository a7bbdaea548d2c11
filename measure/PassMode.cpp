/*
 * Fixes, before a pass reads its samples, the factor, offset, trace scale and number format of
 * each channel. Raw mode on the panel or a calibration that is not valid selects plain counts.
 */
#include "measure/PassMode.h"

#include "measure/ScopeGeometry.h"

namespace measure {

namespace {

ChannelMode CalibratedChannel(double factor, int32_t zeroOffset, uint16_t maxLevel) {
  ChannelMode mode;
  mode.Factor = factor;
  // At factor 1 a count of maxLevel is drawn two divisions high; a larger factor stretches the
  // trace in proportion.
  mode.TraceScale = factor * 2 * ScopeDivHeight / maxLevel;
  mode.ZeroOffset = zeroOffset;
  mode.Precision = 4;
  mode.Decimals = 3;
  mode.UnitLetter = 'V';  // also on the fourth range: the factor carries the conversion
  return mode;
}

ChannelMode RawChannel(uint16_t maxLevel) {
  ChannelMode mode;
  mode.TraceScale = 2.0 * ScopeDivHeight / maxLevel;
  return mode;
}

}  // namespace

PassMode SetUpMode(const PanelSnapshot& panel, const Calibration& calibration) {
  PassMode mode;
  mode.Calibrated = !panel.RawMode && calibration.IsCalibrated();
  if (mode.Calibrated) {
    const auto& table = calibration.RangeTable;
    mode.A = CalibratedChannel(table.at(panel.A.Range).Left, calibration.ZeroLeft,
                               calibration.MaxLevel);
    mode.B = CalibratedChannel(table.at(panel.B.Range).Right, calibration.ZeroRight,
                               calibration.MaxLevel);
  } else {
    // Without range factors both channels share one scale, and the panel's Range is not looked at.
    mode.A = RawChannel(calibration.MaxLevel);
    mode.B = mode.A;
  }
  return mode;
}

}  // namespace measure
