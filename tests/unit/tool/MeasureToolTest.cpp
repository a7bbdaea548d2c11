// kalvinta-measure as a user runs it: WAV files made here, the tool as a process, its lines
// against the program's own pass over the same buffers.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "ToolProcess.h"
#include "WavFixture.h"
#include "measure/BufferAnalysis.h"
#include "platform/profile/ProfileFile.h"
#include "settings/DefaultSettings.h"
#include "settings/Settings.h"
#include "tests/support/UnusualFiles.h"

namespace {

// A frame is one 16-bit value per channel, so the 4096 frames of a buffer are 8192 values; offsets
// and sizes into a sample vector count values, not frames.
constexpr int64_t BufferSamples = 2 * audio::FramesPerBuffer;
// Three whole buffers and a part of one, which gives no line.
constexpr int64_t SomeFrames = 3 * audio::FramesPerBuffer + 1000;
// The tool's output is compared as one text, so the names, their order and the tabs here must
// match what it prints.
constexpr const char* Header =
    "buffer\ttrigger_start\ttriggered\tDisplayL\tLFrequency\tDisplayR\tRFrequency\n";

// The panel right after start-up with the default MaxLevel, channel B's switch as the settings
// have it.
measure::PanelSnapshot StartPanel() {
  measure::PanelSnapshot panel;
  // The slider runs against the level: the cases below pair a trigger level L with position 16000
  // - L, so 14400 stands for a level of 1600.
  panel.A.TrigLevelPosition = panel.B.TrigLevelPosition = 14400;
  return panel;
}

// The calibration of the default settings, which the tool reads without a settings file.
measure::Calibration DefaultCalibration() {
  return settings::ReadSettings(profile::ProfileFile::FromText(settings::DefaultSettingsText()),
                                '.')
      .Cal;
}

// The expected results come from measure::AnalyseBuffer, so the tests hold the tool to that pass
// and not to figures written down here. All passes get the same panel and calibration; nothing is
// carried from one buffer to the next.
std::vector<measure::AnalysisResult> ProgramPasses(const std::vector<int16_t>& samples,
                                                   const measure::PanelSnapshot& panel,
                                                   const measure::Calibration& calibration,
                                                   uint32_t rate) {
  std::vector<measure::AnalysisResult> passes;
  // A rest shorter than a buffer ends the loop: 13288 frames are 26576 values, so the starts 0,
  // 8192 and 16384 pass, while 24576 + 8192 = 32768 does not. The cast keeps the comparison
  // signed.
  for (int64_t start = 0; start + BufferSamples <= int64_t(samples.size());
       start += BufferSamples) {
    const measure::BufferFrames frames(samples.data() + start, BufferSamples);
    passes.push_back(measure::AnalyseBuffer(frames, panel, calibration, rate, '.'));
  }
  return passes;
}

// Builds the whole expected output: the header first, then a line per pass with the buffer's
// number counted from 0. With no passes the header line alone is left.
std::string ReadoutLines(const std::vector<measure::AnalysisResult>& passes) {
  std::string text = Header;
  for (std::size_t k = 0; k < passes.size(); ++k) {
    const measure::AnalysisResult& r = passes[k];
    // The triggered column is the lamp's state and not a test of TriggerStart, which is printed
    // whatever the lamp shows.
    const bool yellow = r.Trigger.Synchronized == measure::IndicatorColour::Yellow;
    text += std::to_string(k) + "\t" + std::to_string(r.Trigger.TriggerStart) + "\t" +
            (yellow ? "1" : "0") + "\t" + r.A.Display + "\t" + r.A.FrequencyText + "\t" +
            r.B.Display + "\t" + r.B.FrequencyText + "\n";
  }
  return text;
}

// Despite its name, ChannelL ends up in channel B's switch; see panel.B.SwitchDown in the first
// test.
constexpr const char* ChannelLIni = "[Program]\nChannelL=1\n";
// Range2 sets a left factor and Range3 a right one; the case with this text selects range 2 for A
// and range 3 for B, so the two factors come into play on different channels.
constexpr const char* RangesIni =
    "[Program]\nChannelL=1\n[Calibration]\nMaxVoltage=1\n"
    "[Range2]\nCalFactorL=10\n[Range3]\nCalFactorR=100\n";
constexpr const char* OffsetsIni =
    "[Program]\nChannelL=1\n[Calibration]\nZero left=100\nZero right=-50\n";
// With this text the tool is expected to measure raw, as the uncalibrated case sets RawMode, and
// to refuse --range-a 2, as the last test checks.
constexpr const char* UncalibratedIni = "[Calibration]\nZero left=300\n[Range3]\nCalFactorR=0\n";

// Describes one state of the tool twice: options and ini as a user gives them, and panel as the
// state they must lead to. Change the two together, or the expected lines belong to another state
// than the run.
struct MeasureCase {
  std::string name;
  uint32_t rate;
  Signal a;
  Signal b;
  std::string ini;  // none when empty
  std::vector<std::string> options;
  // Runs after the settings have set B's switch, so it can override them.
  std::function<void(measure::PanelSnapshot&)> panel;  // how the options change the start state
  bool triggers = false;                      // some buffer lights the trigger lamp
};

// Stands in the panel field where the start state holds, since calling an empty std::function
// throws std::bad_function_call.
void Unchanged(measure::PanelSnapshot&) {}

// Both sides start from the same samples: the tool reads them from a WAV file, ProgramPasses gets
// them from memory, and the two texts must agree to the last character.
TEST(MeasureTool, MatchesTheProgramsPassBufferByBuffer) {
  // Option values come as a word of their own, as in --range-a 2, and joined, as in --range-b=3,
  // so both spellings are covered.
  const MeasureCase cases[] = {
      {"sine", 44100, Sine(8000, 1000, 44100), Sine(3000, 440, 44100), "", {}, Unchanged},
      {"sine at 8 kHz, both channels",
       8000,
       Sine(12000, 50, 8000),
       Sine(1500, 1234, 8000),
       ChannelLIni,
       {},
       [](measure::PanelSnapshot& p) { p.B.SwitchDown = true; }},
      {"square on calibrated ranges",
       44100,
       Square(5000, 882),
       Square(2000, 100),
       RangesIni,
       {"--range-a", "2", "--range-b=3"},
       [](measure::PanelSnapshot& p) {
         p.B.SwitchDown = true;
         p.A.Range = 2;
         p.B.Range = 3;
       }},
      {"DC below the zero offsets",
       44100,
       Constant(-1234),
       Constant(-600),
       OffsetsIni,
       {"--ac-a", "off", "--ac-b", "off"},
       [](measure::PanelSnapshot& p) {
         p.B.SwitchDown = true;
         // HzDown is the panel's side of the --ac options: off clears it.
         p.A.HzDown = p.B.HzDown = false;
       }},
      {"silence in raw data",
       44100,
       Constant(0),
       Constant(0),
       "",
       {"--raw", "on", "--channel-b", "on"},
       [](measure::PanelSnapshot& p) { p.RawMode = p.B.SwitchDown = true; }},
      {"uncalibrated settings",
       44100,
       Sine(700, 3000, 44100),
       Constant(-20),
       UncalibratedIni,
       {"--channel-a=off", "--channel-b=on"},
       [](measure::PanelSnapshot& p) {
         // No --raw is given in this case: RawMode has to follow from the uncalibrated settings.
         p.RawMode = p.B.SwitchDown = true;
         p.A.SwitchDown = false;
       }},
      {"triggered on A",
       44100,
       Sine(8000, 441, 44100),
       Sine(4000, 100, 44100),
       "",
       {"--trigger", "a", "--trigger-level-a", "2000"},
       [](measure::PanelSnapshot& p) {
         // Choosing a trigger channel sets TriggerEnabled on both channels, but TriggerDown on the
         // chosen one alone.
         p.A.TriggerEnabled = p.B.TriggerEnabled = p.A.TriggerDown = true;
         // Level 2000 is position 16000 - 2000 = 14000, and a sine of amplitude 8000 crosses it.
         p.A.TrigLevelPosition = 14000;
       },
       true},
      {"triggered on B at 16 kHz",
       16000,
       Constant(0),
       Square(3000, 160),
       ChannelLIni,
       {"--trigger", "b", "--trigger-level-b", "500"},
       [](measure::PanelSnapshot& p) {
         p.B.SwitchDown = true;
         p.A.TriggerEnabled = p.B.TriggerEnabled = p.B.TriggerDown = true;
         // Level 500 is position 16000 - 500 = 15500. B's square of 3000 gets past it while A is
         // silent, so the lamp must be lit by B.
         p.B.TrigLevelPosition = 15500;
       },
       true},
      {"trigger level never reached",
       44100,
       Sine(8000, 1000, 44100),
       Constant(0),
       "",
       {"--trigger", "a", "--trigger-level-a", "9000"},
       [](measure::PanelSnapshot& p) {
         p.A.TriggerEnabled = p.B.TriggerEnabled = p.A.TriggerDown = true;
         // Level 9000 is position 16000 - 9000 = 7000. The sine peaks at 8000, under the level, so
         // triggers keeps its default false: the trigger is on and the lamp stays dark.
         p.A.TrigLevelPosition = 7000;
       }},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case, so that no settings file of an earlier case is there for a later one.
    ScratchFolder folder;
    const std::vector<int16_t> samples = Frames(SomeFrames, c.a, c.b);
    WriteFile(folder.File("in.wav"), Wav(c.rate, samples));
    std::vector<std::string> arguments = c.options;
    arguments.push_back(folder.File("in.wav"));
    // Without a settings file, the default settings that the program writes on its first start.
    std::string_view ini = settings::DefaultSettingsText();
    if (!c.ini.empty()) {
      WriteFile(folder.File("Kalvinta.ini"), c.ini);
      // Put in front, so the sound file's name stays the last argument.
      arguments.insert(arguments.begin(), {"--ini", folder.File("Kalvinta.ini")});
      // The view owns no text; c.ini belongs to the cases array and outlives it.
      ini = c.ini;
    }
    // The text is parsed here for the expected calibration, apart from the run, in which the tool
    // finds its settings by itself.
    const settings::Settings settings =
        settings::ReadSettings(profile::ProfileFile::FromText(ini), '.');
    measure::PanelSnapshot panel = StartPanel();
    // The order matters: the settings give B's switch first, then the case's options have the last
    // word, as --channel-b does over ChannelL.
    panel.B.SwitchDown = settings.ChannelL;
    c.panel(panel);
    const std::vector<measure::AnalysisResult> passes =
        ProgramPasses(samples, panel, settings.Cal, c.rate);
    // 13288 frames hold three buffers of 4096 with 1000 frames over. This is an ASSERT because a
    // comparison against the wrong number of passes would tell nothing.
    ASSERT_EQ(passes.size(), 3u);
    // Checks the case itself: if the lamp stayed dark in a triggered case, equal lines would say
    // nothing about triggering.
    const bool lit =
        std::any_of(passes.begin(), passes.end(), [](const measure::AnalysisResult& r) {
          return r.Trigger.Synchronized == measure::IndicatorColour::Yellow;
        });
    EXPECT_EQ(lit, c.triggers);

    const ToolRun run = RunTool(folder, arguments);
    EXPECT_EQ(run.Status, 0);
    // The 1000 frames left over at the end are dropped without a warning.
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Out, ReadoutLines(passes));
  }
}

// Ends the messages about samples in another format, where a conversion helps; the messages about
// damaged or lying headers go without it.
const std::string Conversion = "; convert it with: sox IN -b 16 -c 2 OUT.wav";

TEST(MeasureTool, NamesWhatIsWrongWithAFile) {
  // A valid format chunk, 8 bytes of chunk header and then the body, so its first 20 bytes break
  // off inside the body.
  const std::string fmt = Chunk("fmt ", FmtBody({}));
  // Ten frames are fewer than a buffer, yet the format cases expect their own message, so the
  // header must be judged before the length of the data.
  const std::string data = Chunk("data", SampleBytes(Frames(10, Constant(1), Constant(2))));
  // Builds a format chunk with default fields apart from what change sets, so a single wrong value
  // is behind the message.
  const auto with = [](auto change) {
    FmtFields fields;
    change(fields);
    return Chunk("fmt ", FmtBody(fields));
  };
  // The numbers are part of the messages: 44100 * 4 = 176400 is the byte rate that 88200 fails to
  // match, and 6 data bytes are one and a half 4-byte frames.
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"", "the file is empty"},
      {"hello, this is no sound file", "not a WAV file: it does not begin with \"RIFF\""},
      {"hello", "not a WAV file: it does not begin with \"RIFF\""},
      {Riff(Chunk("LIST", ""), "AVI "), "not a WAV file: its RIFF form is \"AVI \", not \"WAVE\""},
      {Riff("").substr(0, 10), "truncated: the file ends inside its RIFF header"},
      {Riff(fmt + "data"), "truncated: the file ends inside a chunk header"},
      {Riff(fmt.substr(0, 20)), "truncated: the file ends inside its \"fmt \" chunk"},
      {Riff(fmt + "LIST" + Le32(100) + "INFO"),
       "truncated: the file ends inside its \"LIST\" chunk"},
      {Riff(Chunk("JUNK", "ab")), "no \"fmt \" chunk"},
      {Riff(fmt), "no data chunk"},
      {Riff(data + fmt), "the data chunk comes before the \"fmt \" chunk"},
      {Riff(Chunk("fmt ", FmtBody({}).substr(0, 14)) + data),
       "the \"fmt \" chunk has 14 bytes, too few for PCM"},
      {Riff(with([](FmtFields& f) { f.Tag = 3; }) + data),
       "floating-point samples: only 16-bit stereo PCM is measured" + Conversion},
      {Riff(with([](FmtFields& f) { f.Tag = 6; }) + data),
       "not PCM: format tag 6 (only 16-bit stereo PCM is measured)" + Conversion},
      {Riff(with([](FmtFields& f) { f.Channels = 1; }) + data),
       "1 channel: only stereo files are measured" + Conversion},
      {Riff(with([](FmtFields& f) { f.Bits = 24; }) + data),
       "24 bits per sample: only 16-bit samples are measured" + Conversion},
      {Riff(fmt + Chunk("data", "")),
       "no complete buffer: 0 frames, fewer than the 4096 of one buffer; nothing was measured"},
      {Riff(fmt + Chunk("data", SampleBytes(Frames(4095, Constant(1), Constant(2))))),
       "no complete buffer: 4095 frames, fewer than the 4096 of one buffer; nothing was measured"},
      {Riff(with([](FmtFields& f) { f.Rate = 0; }) + data), "the header lies: a sample rate of 0"},
      {Riff(with([](FmtFields& f) { f.BlockAlign = 2; }) + data),
       "the header lies: block align 2, where two 16-bit channels make 4"},
      {Riff(with([](FmtFields& f) { f.ByteRate = 88200; }) + data),
       "the header lies: 88200 bytes per second, where 4-byte frames at 44100 Hz make 176400"},
      {Riff(fmt + Chunk("data", "123456")),
       "the header lies: a data chunk of 6 bytes is no whole number of 4-byte frames"},
  };
  ScratchFolder folder;
  const std::string path = folder.File("bad.wav");
  for (const auto& c : cases) {
    WriteFile(path, c.file);
    const ToolRun run = RunTool(folder, {path});
    // Status 1 is a run that failed on a file; an unknown option or a value out of reach gives 2,
    // see CommandLineFaults.
    EXPECT_EQ(run.Status, 1) << c.message;
    EXPECT_EQ(run.Err, "kalvinta-measure: " + path + ": " + c.message + "\n");
    // Not even the header line comes out: a file is checked before the first output, unlike a
    // stream, see ReadsStandardInput.
    EXPECT_EQ(run.Out, "");
  }
  // This name is never created, so the system's own reason must follow the path.
  const ToolRun missing = RunTool(folder, {folder.File("none.wav")});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, "kalvinta-measure: " + folder.File("none.wav") +
                             ": cannot open: No such file or directory\n");
}

// A recording cut short, and a streaming writer that left 0 as the data size: both are read to
// the end of the file, with a warning.
TEST(MeasureTool, ReadsADataChunkOfAWrongSizeWithAWarning) {
  ScratchFolder folder;
  const std::vector<int16_t> samples = Frames(SomeFrames, Sine(5000, 300, 44100), Constant(9));
  const std::string bytes = SampleBytes(samples);
  // 13288 frames of 4 bytes make 53152, the number that both warnings must name.
  const std::string size = std::to_string(bytes.size());
  const std::string path = folder.File("cut.wav");
  const struct {
    uint32_t told;
    std::string warning;
  } cases[] = {
      {1 << 20, "the data chunk holds " + size + " bytes where its header says 1048576"},
      {0, "the data chunk's header says 0 bytes where " + size + " bytes follow"},
  };
  for (const auto& c : cases) {
    // The data chunk is put together by hand, because Chunk takes no size and so cannot be made to
    // tell a wrong one.
    WriteFile(path, Riff(Chunk("fmt ", FmtBody({})) + "data" + Le32(c.told) + bytes));
    const ToolRun run = RunTool(folder, {path});
    // A wrong size costs a warning and no more: the status is 0 and the lines of all three buffers
    // follow.
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "kalvinta-measure: " + path + ": warning: " + c.warning +
                           "; read to the end of the file\n");
    EXPECT_EQ(run.Out, ReadoutLines(ProgramPasses(samples, StartPanel(), DefaultCalibration(), 44100)));
  }
}

// A name that is no file says what it is, at once: a FIFO that no one writes to is never waited
// on, a device never read.
TEST(MeasureTool, ANameThatIsNoFileSaysWhatItIs) {
  ScratchFolder folder;
  for (const UnusualFile& special : MakeUnusualFiles(folder.Path(), false, ".wav")) {
    SCOPED_TRACE(special.kind);
    // The last branch takes whatever kind is left, so a new kind from MakeUnusualFiles needs a
    // branch of its own here.
    const std::string message =
        special.kind == "folder"            ? "Is a directory"
        : special.kind == "FIFO"            ? "a FIFO with no writer: start the writer first, or "
                                              "pipe the file to '-'"
        : special.kind == "link to nothing" ? "cannot open: No such file or directory"
                                            : "a character device, not a WAV file";
    const ToolRun run = RunTool(folder, {special.path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "kalvinta-measure: " + special.path + ": " + message + "\n");
    EXPECT_EQ(run.Out, "");
  }
}

// As from "sox IN -t wav - | kalvinta-measure -": a WAV of the right sizes or one with a
// pipe writer's stand-in for the data size gives the lines a file gives; the stand-in's end is
// the pipe's. "--" keeps "-" the standard input and lets a file begin with "-".
TEST(MeasureTool, ReadsStandardInput) {
  ScratchFolder folder;
  const std::vector<int16_t> samples = Frames(SomeFrames, Sine(7000, 700, 44100), Constant(-3));
  const std::string lines = ReadoutLines(ProgramPasses(samples, StartPanel(), DefaultCalibration(), 44100));
  const std::string wav = Wav(44100, samples);
  // Riff closes over the format chunk alone, so the RIFF size leaves the data out, and the data
  // size of 0x7FFFF000 = 2147479552 bytes is far above the 53152 that follow.
  const std::string piped = Riff(Chunk("fmt ", FmtBody({}))) + "data" + Le32(0x7FFFF000) +
                            SampleBytes(samples);
  // Two spellings of the arguments with two inputs make four runs, all held to the same text.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-"}, std::vector<std::string>{"--", "-"}}) {
    for (const std::string& input : {wav, piped}) {
      const ToolRun run = RunTool(folder, arguments, {}, input);
      EXPECT_EQ(run.Status, 0);
      // The excessive data size passes without a warning on a stream, whereas a file with too
      // large a size is warned of in the test of wrong sizes.
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(run.Out, lines);
    }
  }
  WriteFile(folder.File("-dash.wav"), wav);
  // The name comes without its folder, so the tool must run with that folder as its working
  // directory. Without "--" the leading dash would mark the name as an option.
  const ToolRun dashed = RunTool(folder, {"--", "-dash.wav"});
  EXPECT_EQ(dashed.Status, 0);
  EXPECT_EQ(dashed.Out, lines);

  // What a stream holds shows only at its end: the header line is out by then.
  const ToolRun shortStream =
      RunTool(folder, {"-"}, {}, Riff(Chunk("fmt ", FmtBody({}))) + "data" + Le32(0) +
                                     SampleBytes(Frames(100, Constant(1), Constant(2))));
  EXPECT_EQ(shortStream.Status, 1);
  EXPECT_EQ(shortStream.Err,
            "kalvinta-measure: standard input: no complete buffer: 100 frames, fewer than the "
            "4096 of one buffer; nothing was measured\n");
  // Nine bytes are fewer than the 12 of a RIFF header, but the wrong first letters are reported
  // before the missing length.
  const ToolRun notWav = RunTool(folder, {"-"}, {}, "just text");
  EXPECT_EQ(notWav.Status, 1);
  EXPECT_EQ(notWav.Err, "kalvinta-measure: standard input: not a WAV file: it does not begin "
                        "with \"RIFF\"\n");
  const ToolRun empty = RunTool(folder, {"-"}, {}, "");
  EXPECT_EQ(empty.Err, "kalvinta-measure: standard input: the file is empty\n");
}

// A sampled recording stops reading a pipe once it has what it needs, and a picture beyond the
// stream's end is told when the end shows.
TEST(MeasureTool, AStreamFeedsTheRecordingAndThePicture) {
  ScratchFolder folder;
  const std::vector<int16_t> samples = Frames(SomeFrames, Constant(1600), Constant(0));
  // At 8192 Hz a buffer lasts 4096 / 8192 = 0.5 s, so one second takes two buffers, 32768 bytes.
  // The samples and another mebibyte of zeros go far beyond that, so the tool has to stop with
  // much of the input left.
  const std::string piped = Riff(Chunk("fmt ", FmtBody({.Rate = 8192}))) + "data" + Le32(0) +
                            SampleBytes(samples) + std::string(1 << 20, '\0');
  // The ticks at 0.5 s and 1 s fall on the ends of the first two buffers, both at a constant 1600,
  // hence two equal readouts.
  const ToolRun csv =
      RunTool(folder, {"--ac-a", "off", "--csv", "0.5", "--seconds", "1", "-"}, {}, piped);
  EXPECT_EQ(csv.Status, 0);
  EXPECT_EQ(csv.Err, "");
  // Channel B's switch is on in the default settings.
  EXPECT_EQ(csv.Out, "time;A;B;\r\n0.5;0.030V;0.000V\r\n1;0.030V;0.000V\r\n");

  const std::string wav = Wav(44100, samples);
  // Buffers count from 0, so three complete ones are 0 to 2, and number 3 is the first beyond the
  // end.
  const ToolRun beyond = RunTool(folder, {"-", "--picture", "3", folder.File("p.png")}, {}, wav);
  EXPECT_EQ(beyond.Status, 1);
  EXPECT_TRUE(beyond.Err.ends_with("kalvinta-measure: standard input: no buffer 3 for the "
                                   "picture: the file holds 3 complete buffers\n"))
      << beyond.Err;
}

// At 8192 Hz a buffer lasts half a second: the ticks of a 1/4 s recording alternate between
// one on a buffer's completion and one between two.
TEST(MeasureTool, WritesTheSampledRecordingsFile) {
  ScratchFolder folder;
  // Gives each buffer a level of its own: 1600, 3200, 4800, and 6400 in the partial fourth. A
  // readout thus tells which buffer it came from.
  const Signal steps = [](int64_t frame) {
    return int16_t(1600 * (1 + frame / audio::FramesPerBuffer));
  };
  WriteFile(folder.File("steps.wav"), Wav(8192, Frames(SomeFrames, steps, Constant(0))));
  const ToolRun run = RunTool(
      folder, {"--ac-a", "off", "--csv", "0.25", "--seconds", "2", folder.File("steps.wav")});
  EXPECT_EQ(run.Status, 0);
  // At 0.25 s no buffer is complete and both channels show a bare 0. The first buffer comes at 0.5
  // s and is repeated at 0.75 s, the second comes at 1 s, the third at 1.5 s. The file ends at
  // 13288 / 8192 = 1.62 s, so 1.75 s and 2 s repeat 0.090V; the partial buffer's 6400 must not
  // appear.
  EXPECT_EQ(run.Out,
            "time;A;B;\r\n0.25;0;0\r\n0.5;0.030V;0.000V\r\n0.75;0.030V;0.000V\r\n"
            "1;0.060V;0.000V\r\n1.25;0.060V;0.000V\r\n1.5;0.090V;0.000V\r\n"
            "1.75;0.090V;0.000V\r\n2;0.090V;0.000V\r\n");
  // Running out of data is a warning and not a failure, and the number of lines asked for is kept:
  // 2 / 0.25 = 8.
  EXPECT_EQ(run.Err, "kalvinta-measure: " + folder.File("steps.wav") +
                         ": warning: the file ends before the recording's 2 s; its last lines "
                         "repeat the last readouts\n");
}

TEST(MeasureTool, DrawsTheScopePictureOfABuffer) {
  ScratchFolder folder;
  const std::string wav = folder.File("dc.wav");
  // Two buffers, numbered 0 and 1: the first run draws the second one, and a later run asks for
  // number 2 in vain.
  WriteFile(wav, Wav(44100, Frames(2 * audio::FramesPerBuffer, Constant(4000), Constant(-4000))));
  const std::string png = folder.File("scope.png");
  const ToolRun run = RunTool(folder, {wav, "--channel-b", "on", "--picture", "1", png});
  // An ASSERT, since the pixels below mean nothing without a picture.
  ASSERT_EQ(run.Status, 0) << run.Err;
  const QImage picture(QString::fromStdString(png));
  // In 512 rows the centre line is y = 256, and y grows downwards, so A's trace lies at 256 - 40 =
  // 216 and B's at 256 + 40 = 296.
  ASSERT_EQ(picture.size(), QSize(512, 512));
  // 4000 counts at 160 pixels per 16000 lie 40 pixels above the centre line, -4000 below it.
  EXPECT_EQ(picture.pixel(100, 216), qRgb(255, 255, 0));
  EXPECT_EQ(picture.pixel(100, 296), qRgb(0, 255, 255));
  // Row 230 lies between A's trace and the centre line and must show the ground colour, so the
  // trace is a line and not a filled area.
  EXPECT_EQ(picture.pixel(100, 230), qRgb(0, 128, 128));

  const ToolRun beyond = RunTool(folder, {wav, "--picture", "2", png});
  EXPECT_EQ(beyond.Status, 1);
  EXPECT_EQ(beyond.Err, "kalvinta-measure: " + wav +
                            ": no buffer 2 for the picture: the file holds 2 complete buffers\n");
  // The extension decides the format, and the message names the picture's path instead of the WAV
  // file's.
  const ToolRun unknown = RunTool(folder, {wav, "--picture", "0", folder.File("scope.tiff")});
  EXPECT_EQ(unknown.Status, 1);
  EXPECT_EQ(unknown.Err,
            "kalvinta-measure: " + folder.File("scope.tiff") + ": Unknown picture format: .tiff\n");
}

// The picture's libraries come with its module, loaded for --picture alone: the dynamic
// linker's list of the files it opens shows what each run loaded.
TEST(MeasureTool, LoadsThePictureLibrariesOnlyForAPicture) {
  ScratchFolder folder;
  const std::string wav = folder.File("tone.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(100), Constant(-100))));
  // LD_DEBUG=files makes the dynamic linker write its list to the error output, which is returned
  // here. The variable is set in this process for the child to inherit, and removed right after so
  // that later runs have their error output to themselves.
  const auto loaded = [&](const std::vector<std::string>& arguments) {
    ::setenv("LD_DEBUG", "files", 1);
    const ToolRun run = RunTool(folder, arguments);
    ::unsetenv("LD_DEBUG");
    EXPECT_EQ(run.Status, 0) << run.Err;
    return run.Err;
  };
  // The first element names its type, from which the braced list gets its own; the other elements
  // are converted to it.
  for (const std::vector<std::string>& readouts :
       {std::vector<std::string>{wav}, {wav, "--stats"}, {wav, "--csv", "0.25", "--seconds", "1"},
        {wav, "--spectrum", "0", folder.File("levels.csv")}}) {
    const std::string libraries = loaded(readouts);
    for (const char* library : {"libQt6Core", "libQt6Gui", "libgif", "libjpeg"}) {
      EXPECT_EQ(libraries.find(library), std::string::npos) << readouts.back() << ": " << library;
    }
  }
  // The counterpart of the loop above: here the names must be found, which shows that their
  // absence there does not come from an empty list.
  const std::string libraries = loaded({wav, "--picture", "0", folder.File("scope.gif")});
  for (const char* library : {"kalvinta-measure-picture.so", "libQt6Gui", "libgif"}) {
    EXPECT_NE(libraries.find(library), std::string::npos) << library;
  }
}

// A copy of the tool away from its module still measures; only a picture then fails, at once
// and with the reason, before the file is read.
TEST(MeasureTool, WithoutItsPictureModuleOnlyThePictureFails) {
  ScratchFolder folder;
  const std::string wav = folder.File("tone.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(100), Constant(-100))));
  const std::string program = folder.File("kalvinta-measure");
  // The executable is copied alone, so the module is not beside it.
  std::filesystem::copy_file(KALVINTA_MEASURE, program);

  EXPECT_EQ(RunTool(folder, {wav}, {}, {}, program).Status, 0);
  const ToolRun picture =
      RunTool(folder, {wav, "--picture", "0", folder.File("scope.gif")}, {}, {}, program);
  EXPECT_EQ(picture.Status, 1);
  EXPECT_EQ(picture.Out, "");
  // rfind at position 0 tests for a prefix. The wording after it is left open, apart from the
  // module's name.
  EXPECT_EQ(picture.Err.rfind("kalvinta-measure: cannot load the picture module: ", 0), 0u)
      << picture.Err;
  EXPECT_NE(picture.Err.find("kalvinta-measure-picture.so"), std::string::npos) << picture.Err;
  // A failed run must not leave an empty or half-made picture behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("scope.gif")));
}

// As at the panel's start-up: the graticule stays white, the traces are drawn on it.
TEST(MeasureTool, ARangeLabelWithoutANumberLeavesThePictureWithoutGraticule) {
  ScratchFolder folder;
  const std::string wav = folder.File("dc.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(4000), Constant(0))));
  // The label has no number from which a graticule could be drawn.
  WriteFile(folder.File("Kalvinta.ini"), "[Range1]\nLabelL=volts\n");
  const std::string png = folder.File("scope.png");
  const ToolRun run =
      RunTool(folder, {"--ini", folder.File("Kalvinta.ini"), wav, "--picture", "0", png});
  // An unreadable label costs the graticule, not the run.
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err,
            "kalvinta-measure: warning: range label 'volts': '' is not a valid floating point "
            "value; the picture has no graticule\n");
  // A's trace is at row 216 as in DrawsTheScopePictureOfABuffer, but row 230, which is 0, 128, 128
  // there, must be white here.
  const QImage picture(QString::fromStdString(png));
  EXPECT_EQ(picture.pixel(100, 216), qRgb(255, 255, 0));
  EXPECT_EQ(picture.pixel(100, 230), qRgb(255, 255, 255));
}

TEST(MeasureTool, AFullDiskIsNoSuccess) {
  ScratchFolder folder;
  const std::string full = folder.FullDevice();
  // A system without such a device skips the test instead of failing it.
  if (full.empty()) GTEST_SKIP() << "no device that is always full";
  WriteFile(folder.File("in.wav"), Wav(44100, Frames(SomeFrames, Constant(5), Constant(6))));
  // The third argument sends the tool's output to the full device. With buffered output such a
  // write can fail as late as the flush, so the tool has to check for that before it returns 0.
  const ToolRun run = RunTool(folder, {folder.File("in.wav")}, full);
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "kalvinta-measure: cannot write the output: No space left on device\n");
}

TEST(MeasureTool, CommandLineFaults) {
  ScratchFolder folder;
  // Ten frames are too few to be measured, so the messages below also show that options and
  // settings are judged before the data.
  WriteFile(folder.File("in.wav"), Wav(44100, Frames(10, Constant(5), Constant(6))));
  const ToolRun unknown = RunTool(folder, {"--bogus", folder.File("in.wav")});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_EQ(unknown.Err,
            "kalvinta-measure: unknown option '--bogus'\n"
            "Try 'kalvinta-measure --help' for the options.\n");
  // By the rule of the panel cases, 17000 would put the slider at 16000 - 17000 = -1000.
  const ToolRun reach = RunTool(folder, {"--trigger-level-a", "17000", folder.File("in.wav")});
  EXPECT_EQ(reach.Status, 2);
  EXPECT_NE(reach.Err.find("out of the slider's reach"), std::string::npos);
  // A settings file that is named but missing ends the run; the tool does not fall back to the
  // defaults.
  const ToolRun noIni = RunTool(folder, {"--ini", folder.File("none.ini"), folder.File("in.wav")});
  EXPECT_EQ(noIni.Status, 1);
  EXPECT_EQ(noIni.Err, "kalvinta-measure: " + folder.File("none.ini") +
                           ": cannot read the settings file: No such file or directory\n");
}

// Settings that are no regular file of at most 1 MiB are refused with the reason, without
// waiting on them; a picture or a spectrum is never written over anything but a regular file.
TEST(MeasureTool, SpecialSettingsFilesAndPictureTargetsAreRefused) {
  ScratchFolder folder;
  const std::string wav = folder.File("in.wav");
  WriteFile(wav, Wav(44100, Frames(audio::FramesPerBuffer, Constant(5), Constant(6))));
  for (const UnusualFile& special : MakeUnusualFiles(folder.Path(), true, ".png")) {
    SCOPED_TRACE(special.kind);
    // Taken before the three kinds of run and compared after them, so a run that alters the entry
    // is noticed.
    const std::string before = Describe(special.path);
    const ToolRun settings = RunTool(folder, {"--ini", special.path, wav});
    EXPECT_EQ(settings.Status, 1);
    // For a link to nothing the reason is the missing target, not the kind of the entry.
    const std::string reason = special.kind == "oversized"         ? "larger than 1 MiB"
                               : special.kind == "link to nothing" ? "No such file or directory"
                                                                   : "not a regular file";
    EXPECT_EQ(settings.Err,
              "kalvinta-measure: " + special.path + ": cannot read the settings file: " + reason +
                  "\n");
    // An oversized settings file is still a regular file and so a valid target: a picture run
    // would write over it and the comparison at the end would fail.
    if (special.kind != "oversized") {
      const ToolRun picture = RunTool(folder, {wav, "--picture", "0", special.path});
      EXPECT_EQ(picture.Status, 1);
      EXPECT_NE(picture.Err.find(special.path + " is not a regular file"), std::string::npos)
          << picture.Err;
      const ToolRun spectrum = RunTool(folder, {wav, "--spectrum", "0", special.path});
      EXPECT_EQ(spectrum.Status, 1);
      EXPECT_EQ(spectrum.Err, "kalvinta-measure: " + special.path +
                                  ": cannot write the spectrum: not a regular file\n");
    }
    EXPECT_EQ(Describe(special.path), before);
  }
}

TEST(MeasureTool, HelpNamesEveryOption) {
  ScratchFolder folder;
  const ToolRun run = RunTool(folder, {"--help"});
  EXPECT_EQ(run.Status, 0);
  // "--trigger " ends in a space, since without it "--trigger-level-a" would satisfy the search.
  for (const char* option :
       {"--ini", "--channel-a", "--channel-b", "--ac-a", "--ac-b", "--range-a", "--range-b",
        "--raw", "--trigger ", "--trigger-level-a", "--trigger-level-b", "--csv", "--seconds",
        "--picture", "--response", "--help", "--version"}) {
    EXPECT_NE(run.Out.find(option), std::string::npos) << option;
  }
}

TEST(MeasureTool, VersionIsTheProjectsAndNeedsNoFile) {
  ScratchFolder folder;
  const ToolRun run = RunTool(folder, {"--version"});
  EXPECT_EQ(run.Status, 0);
  // KALVINTA_VERSION has to be a string literal, as it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(run.Out, "kalvinta-measure " KALVINTA_VERSION "\n");
  EXPECT_EQ(run.Err, "");
}

// Without --ini the tool takes the program's settings file: Kalvinta.ini beside it, else the
// per-user one. A range other than the first is refused exactly when the file read is
// uncalibrated, which shows which file that was.
TEST(MeasureTool, WithoutIniReadsTheSettingsFileThatTheProgramUses) {
  // With this text --range-a 2 is accepted; with UncalibratedIni it is refused with status 2.
  constexpr const char* Calibrated = "[Range2]\nCalFactorL=10\n";
  struct Case {
    const char* name;
    const char* userIni;    // none when null
    const char* besideIni;  // beside a copy of the tool; the tool in the build when null
    bool namedIni;          // --ini of a calibrated file
    int status;
  };
  const Case cases[] = {
      {"no settings file: the defaults", nullptr, nullptr, false, 0},
      {"the per-user file", UncalibratedIni, nullptr, false, 2},
      {"--ini before the per-user file", UncalibratedIni, nullptr, true, 0},
      {"the file beside the tool before the per-user one", UncalibratedIni, Calibrated, false, 0},
      {"the file beside the tool alone", nullptr, UncalibratedIni, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    // One whole buffer: a file with none is an error of its own.
    WriteFile(folder.File("in.wav"), Wav(44100, Frames(4096, Constant(5), Constant(6))));
    if (c.userIni) {
      std::filesystem::create_directories(folder.File("config/kalvinta"));
      WriteFile(UserSettingsOfRun(folder), c.userIni);
    }
    std::string program = KALVINTA_MEASURE;
    // The settings file goes beside a copy of the tool, because beside the built one it would
    // reach the runs of other tests.
    if (c.besideIni) {
      program = folder.File("kalvinta-measure");
      std::filesystem::copy_file(KALVINTA_MEASURE, program);
      WriteFile(folder.File("Kalvinta.ini"), c.besideIni);
    }
    // The range option is the probe: status 0 means that the defaults or a calibrated file were
    // read, 2 the uncalibrated one. With both files present, 0 shows that the file beside the tool
    // won, as the per-user one would have given 2.
    std::vector<std::string> arguments{"--range-a", "2", folder.File("in.wav")};
    if (c.namedIni) {
      WriteFile(folder.File("named.ini"), Calibrated);
      arguments.insert(arguments.begin(), {"--ini", folder.File("named.ini")});
    }
    const ToolRun run = RunTool(folder, arguments, {}, {}, program);
    EXPECT_EQ(run.Status, c.status) << run.Err;
    // The tool only reads: no run leaves a per-user file where there was none.
    EXPECT_EQ(std::filesystem::exists(UserSettingsOfRun(folder)), c.userIni != nullptr);
  }
}

}  // namespace
