/*
 * Runs a constant signal per channel through BufferPass, then reads single pixels of the picture
 * and the returned measurements. The fixture owns the buffer, the calibration and both canvases,
 * while the tests vary the panel and the sliders. The results are compared with AnalyseBuffer
 * called directly on the same frames, so drawing must not change what is measured.
 */
#include "scope/BufferPass.h"

#include <gtest/gtest.h>

#include "tests/unit/measure/TestFrames.h"

using namespace scope;

namespace {

constexpr QRgb Graticule = qRgb(0, 128, 128);
constexpr QRgb Stray = qRgb(255, 0, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Aqua = qRgb(0, 255, 255);

class BufferPassTest : public testing::Test {
 protected:
  // Constant levels make flat traces, so checking one column is enough. The zero of 1000 shifts A
  // but not B, and the one stray pixel at (500, 10) shows whether a pass wiped the picture.
  BufferPassTest() {
    graticule.SetBrushColour(Graticule);
    graticule.FillRect(0, 0, canvas::Canvas::Size, canvas::Canvas::Size);
    picture.SetBrushColour(Stray);
    picture.FillRect(500, 10, 501, 11);  // what the last buffer left
    buffer.Fill(measure::Channel::A, 4000).Fill(measure::Channel::B, -4000);
    calibration.ZeroLeft = 1000;
  }

  measure::AnalysisResult Pass(const measure::PanelSnapshot& panel, const TraceControls& traces) {
    return BufferPass(buffer.Frames(), panel, traces, calibration, 44100, '.', picture,
                      graticule);
  }

  TestFrames buffer;
  measure::Calibration calibration;
  canvas::Canvas graticule;
  canvas::Canvas picture;
};

// At 0.01 pixels per count A's 4000 - 1000 counts lie 30 pixels above the centre line, B's
// -4000 counts 40 below it; the sliders move and flatten each channel's own trace.
TEST_F(BufferPassTest, TracesInTheModesScaleWithEachChannelsSlidersOnTheBareGraticule) {
  const struct Case {
    const char* name;
    bool rawDataDown;
    bool switchDownB;
    int32_t yA;
  } cases[] = {
      {"calibrated", false, true, 256 + 10 - 30},
      {"raw trace scale: 3000 x 240 / 32767 pixels", true, true, 256 + 10 - 22},
      {"B switched off", false, false, 256 + 10 - 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    measure::PanelSnapshot panel;
    panel.B.SwitchDown = c.switchDownB;
    TraceControls traces;
    traces.A = {10, 0};
    traces.B = {-20, 50};
    traces.RawDataDown = c.rawDataDown;
    const measure::AnalysisResult result = Pass(panel, traces);

    EXPECT_EQ(picture.Pixel(500, 10), Graticule);
    EXPECT_EQ(picture.Pixel(100, c.yA), Yellow);
    // B's slider value 50 halves its deflection: 40 pixels become 20, giving row 256. On the raw
    // scale 4000 x 240 / 32767 is about 29, and its half is cut to 14, giving row 250.
    const int32_t yB = c.rawDataDown ? 256 - 20 + 14 : 256 - 20 + 20;
    EXPECT_EQ(picture.Pixel(100, yB), c.switchDownB ? Aqua : Graticule);
    const measure::AnalysisResult alone =
        measure::AnalyseBuffer(buffer.Frames(), panel, calibration, 44100, '.');
    EXPECT_EQ(result.A.Display, alone.A.Display);
    EXPECT_EQ(result.B.Display, alone.B.Display);
    EXPECT_EQ(result.Trigger.TriggerStart, alone.Trigger.TriggerStart);
  }
}

TEST_F(BufferPassTest, AHeldPanelKeepsItsPictureAndIsMeasuredAllTheSame) {
  measure::PanelSnapshot held;
  held.Hold = true;
  const QImage before = picture.Image().copy();
  const measure::AnalysisResult result = Pass(held, {});
  EXPECT_EQ(picture.Image(), before);
  const measure::AnalysisResult alone =
      measure::AnalyseBuffer(buffer.Frames(), held, calibration, 44100, '.');
  EXPECT_EQ(result.A.Display, alone.A.Display);
  // Without this, two empty displays would also pass as equal.
  EXPECT_NE(result.A.Display, "");
}

}  // namespace
