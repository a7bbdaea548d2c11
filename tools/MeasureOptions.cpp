/*
 * Turns the command line of the measuring tool into options, and those options with the settings
 * into the state of the front panel. ParseMeasureOptions looks most options up in a table whose
 * entries check and store their own value, then tests the combinations once all arguments are
 * read. ChoosePanel comes second, because the range buttons and trigger levels can only be judged
 * against the calibration in the settings. Both report a bad choice as a message in their result.
 * An option that was not given stays empty, so that later code can tell it from one given with the
 * default value.
 */
#include "tools/MeasureOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

#include "record/CsvLine.h"
#include "settings/AnalyserSettings.h"
#include "record/SamplingPeriod.h"

namespace tools {

namespace {

// The trigger-level sliders run from 0 at the top to this at the bottom.
constexpr int32_t TrigLevelTravel = 16000;
// The longest capture time the dialog gives: 9999 minutes.
constexpr uint32_t LongestCapture = 599940;

// The number must fill the text to its end: "12x" stops early and is refused, as are an empty
// text, a leading space or plus sign, and a value too large for the type. An unsigned type also
// refuses "-1". The locale plays no part.
template <typename Number>
std::optional<Number> Whole(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> OnOff(std::string_view text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

// The periods are written in seconds, as the time column of the CSV writes them.
std::optional<uint32_t> SamplingInterval(std::string_view text) {
  // The spelling is compared, not the value: the text must equal what the CSV would write for that
  // period, so "0.250" does not match "0.25".
  for (const record::SamplingPeriodEntry& entry : record::SamplingPeriods) {
    if (record::CsvTimeField(1, entry.intervalMs, '.') == text) return entry.intervalMs;
  }
  return std::nullopt;
}

std::optional<double> Decimal(std::string_view text) {
  double value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which would slip through later range checks or upset
  // them, so only finite numbers pass. An exponent such as "1e3" is taken.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// F1:F2:P:SECONDS, frequencies in hertz with a point as decimal separator.
std::optional<measure::SweepPlan> Sweep(std::string_view text) {
  std::string_view fields[4];
  // Each pass cuts one field off the front. "20:20000:10:0.2" gives the four fields and leaves
  // nothing. With fewer colons the last text fills its field, the remaining fields stay empty, and
  // an empty field fails as a number below.
  for (std::string_view& field : fields) {
    const std::size_t colon = text.find(':');
    field = text.substr(0, colon);
    text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  }
  if (!text.empty()) return std::nullopt;
  const std::optional<double> f1 = Decimal(fields[0]);
  const std::optional<double> f2 = Decimal(fields[1]);
  const std::optional<int32_t> points = Whole<int32_t>(fields[2]);
  const std::optional<double> seconds = Decimal(fields[3]);
  // The four presence tests come first, since the comparisons after them read the values. F1 equal
  // to F2 is allowed and makes a sweep of a single frequency.
  if (!f1 || !f2 || !points || !seconds || *f1 <= 0 || *f2 < *f1 || *points < 1 ||
      *points > 1000 || *seconds <= 0 || *seconds > 3600) {
    return std::nullopt;
  }
  return measure::SweepPlan{*f1, *f2, *points, *seconds};
}

// One option with a value: what it expects (for the message) and how it stores the value;
// false when the value is not one it takes.
struct ValueOption {
  std::string_view Name;
  // Worded to read well in two messages: after "needs a value:" and between "takes" and "not".
  std::string_view Expects;
  std::function<bool(MeasureOptions&, std::string_view)> Store;
};

// Takes a pointer to the member, so one function serves every on/off option. A refused text leaves
// the field empty and returns false, which ends the parse.
auto StoreOnOff(std::optional<bool> MeasureOptions::*field) {
  return [field](MeasureOptions& options, std::string_view text) {
    options.*field = OnOff(text);
    return (options.*field).has_value();
  };
}

auto StoreRange(std::optional<int32_t> MeasureOptions::*field) {
  return [field](MeasureOptions& options, std::string_view text) {
    const std::optional<int32_t> range = Whole<int32_t>(text);
    // The range is checked before the field is written, so a refused number leaves the field as it
    // was.
    if (!range || *range < 1 || *range > 4) return false;
    options.*field = range;
    return true;
  };
}

// Takes any 32-bit number, negative ones included. Whether the slider can reach it depends on the
// calibration's MaxLevel, so that is left to ChoosePanel.
auto StoreLevel(std::optional<int32_t> MeasureOptions::*field) {
  return [field](MeasureOptions& options, std::string_view text) {
    options.*field = Whole<int32_t>(text);
    return (options.*field).has_value();
  };
}

// Trigger is a plain value and not an optional, so "off" given and no option at all look the same
// afterwards.
bool StoreTrigger(MeasureOptions& options, std::string_view text) {
  const std::pair<std::string_view, TriggerSource> sources[] = {
      {"off", TriggerSource::Off}, {"a", TriggerSource::A}, {"b", TriggerSource::B}};
  for (const auto& [name, source] : sources) {
    if (text == name) {
      options.Trigger = source;
      return true;
    }
  }
  return false;
}

// A choice among names, stored in an optional field.
template <typename Choice, std::size_t Count>
auto StoreName(std::optional<Choice> MeasureOptions::*field,
               const std::pair<std::string_view, Choice> (&names)[Count]) {
  // The closure holds a reference to the table of names, so the table must live as long as the
  // closure does. The tables below are at namespace scope for that reason; a local one would leave
  // the reference dangling.
  return [field, &names](MeasureOptions& options, std::string_view text) {
    for (const auto& [name, choice] : names) {
      if (text == name) {
        options.*field = choice;
        return true;
      }
    }
    return false;
  };
}

const std::pair<std::string_view, measure::Bandwidth> BandwidthNames[] = {
    {"20-20000", measure::Bandwidth::Audio20k},
    {"22-22000", measure::Bandwidth::Audio22k},
    {"full", measure::Bandwidth::Full}};
// The names are matched exactly, case included: "A" is taken and "a" is not.
const std::pair<std::string_view, measure::Weighting> WeightingNames[] = {
    {"none", measure::Weighting::None}, {"A", measure::Weighting::A}};
const std::pair<std::string_view, measure::SpectrumWindow> WindowNames[] = {
    {"hann", measure::SpectrumWindow::Hann},
    {"flattop", measure::SpectrumWindow::FlatTop},
    {"blackman-harris", measure::SpectrumWindow::BlackmanHarris},
    {"rectangular", measure::SpectrumWindow::Rectangular}};

// The parser finds an entry by its name, so a new option with one value needs only a line here, a
// field in MeasureOptions and its text in MeasureHelp. Options with no value or with two are
// handled in ParseMeasureOptions itself.
const ValueOption ValueOptions[] = {
    {"--ini", "a settings file",
     [](MeasureOptions& o, std::string_view text) {
       o.IniPath = text;
       return !text.empty();
     }},
    {"--channel-a", "on or off", StoreOnOff(&MeasureOptions::ChannelA)},
    {"--channel-b", "on or off", StoreOnOff(&MeasureOptions::ChannelB)},
    {"--ac-a", "on or off", StoreOnOff(&MeasureOptions::AcA)},
    {"--ac-b", "on or off", StoreOnOff(&MeasureOptions::AcB)},
    {"--range-a", "1, 2, 3 or 4", StoreRange(&MeasureOptions::RangeA)},
    {"--range-b", "1, 2, 3 or 4", StoreRange(&MeasureOptions::RangeB)},
    {"--raw", "on or off", StoreOnOff(&MeasureOptions::Raw)},
    {"--trigger", "off, a or b", StoreTrigger},
    {"--trigger-level-a", "a whole number of counts", StoreLevel(&MeasureOptions::TriggerLevelA)},
    {"--trigger-level-b", "a whole number of counts", StoreLevel(&MeasureOptions::TriggerLevelB)},
    {"--csv", "a period of 0.25, 0.5, 1, 15, 60, 300, 900 or 3600 seconds",
     [](MeasureOptions& o, std::string_view text) {
       o.CsvIntervalMs = SamplingInterval(text);
       return o.CsvIntervalMs.has_value();
     }},
    {"--fft", "4096, 8192, 16384, 32768 or 65536 points",
     [](MeasureOptions& o, std::string_view text) {
       o.FftPoints = Whole<int32_t>(text);
       // The presence test guards the dereference: a text that is no number leaves the field empty
       // and is refused before its length is looked at.
       return o.FftPoints && measure::IsTransformLength(*o.FftPoints);
     }},
    {"--average", "a whole number of buffers from 1 to 100",
     [](MeasureOptions& o, std::string_view text) {
       o.Average = Whole<int32_t>(text);
       // The limit comes from the settings' own constant, while the 100 in the message and in the
       // help is written out; a change of the constant must be carried to both.
       return o.Average && *o.Average >= 1 && *o.Average <= settings::AnalyserSettings::MaxAverage;
     }},
    {"--bandwidth", "20-20000, 22-22000 or full", StoreName(&MeasureOptions::Band, BandwidthNames)},
    {"--weighting", "none or A", StoreName(&MeasureOptions::Weight, WeightingNames)},
    {"--window", "hann, flattop, blackman-harris or rectangular",
     StoreName(&MeasureOptions::Window, WindowNames)},
    {"--threads", "1 or 2",
     [](MeasureOptions& o, std::string_view text) {
       o.Threads = Whole<int32_t>(text);
       // An empty optional equals neither number, so unreadable text is refused here without a
       // test of its own.
       return o.Threads == 1 || o.Threads == 2;
     }},
    {"--response",
     "F1:F2:P:SECONDS, a sweep from F1 to F2 hertz (0 < F1 <= F2) with P points a decade "
     "(1 to 1000), each step SECONDS long (up to 3600)",
     [](MeasureOptions& o, std::string_view text) {
       o.Response = Sweep(text);
       return o.Response.has_value();
     }},
    {"--seconds", "a whole number of seconds from 1 to 599940",
     [](MeasureOptions& o, std::string_view text) {
       o.CsvSeconds = Whole<uint32_t>(text);
       // The unsigned type already refuses a negative number; zero is caught by the lower limit.
       return o.CsvSeconds && *o.CsvSeconds >= 1 && *o.CsvSeconds <= LongestCapture;
     }},
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// Reads the arguments once from left to right and stops at the first error. An option given twice
// keeps its last value, while a second file is an error. Rules between options wait until the loop
// is over, so the order in which the options were written does not matter.
ParsedOptions ParseMeasureOptions(std::span<const std::string> arguments) {
  ParsedOptions parsed;
  MeasureOptions& options = parsed.Options;
  // Returns a copy of the result with the message set, so each error can be left with a single
  // return. The options read up to then stay in it.
  const auto fail = [&parsed](std::string message) {
    parsed.Error = std::move(message);
    return parsed;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Only the first "--" ends the options. A second one is taken as the name of the file.
    if (argument == "--" && !optionsEnded) {
      optionsEnded = true;
      continue;
    }
    if ((argument == "--help" || argument == "-h") && !optionsEnded) {
      // Parsing goes on after this, so an unknown option later on the line is still reported as an
      // error.
      options.Help = true;
      continue;
    }
    if (argument == "--version" && !optionsEnded) {
      options.Version = true;
      continue;
    }
    // "-" alone names standard input; after "--" every argument is a file, "-x" included.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      if (!options.WavPath.empty()) return fail("one WAV file only, not also " + Quoted(argument));
      options.WavPath = argument;
      continue;
    }
    // Only the first equals sign divides: "--ini=a=b" has the value "a=b". Without one, find gives
    // npos and the name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    // Gives the value after the equals sign once, then the arguments that follow, moving the main
    // loop's index past each. So "--spectrum=3 out.csv" and "--spectrum 3 out.csv" read alike. The
    // next argument is taken even when it begins with "-", which lets "--trigger-level-a -200"
    // work.
    const auto next = [&]() -> std::optional<std::string_view> {
      if (value) return std::exchange(value, std::nullopt);
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };

    // With a value attached, as in "--stats=on", this does not match; the name is then not found
    // in the table and is reported as unknown.
    if (name == "--stats" && !value) {
      options.Stats = true;
      continue;
    }
    if (name == "--spectrum") {
      // The two calls must stay in separate statements and in this order, as each one uses up an
      // argument: first the number, then the file.
      const std::optional<std::string_view> buffer = next();
      const std::optional<std::string_view> file = next();
      options.SpectrumBuffer = buffer ? Whole<uint64_t>(*buffer) : std::nullopt;
      if (!options.SpectrumBuffer || !file || file->empty()) {
        return fail("--spectrum takes a buffer number and a file name");
      }
      options.SpectrumPath = *file;
      continue;
    }
    if (name == "--picture") {
      const std::optional<std::string_view> buffer = next();
      const std::optional<std::string_view> file = next();
      // Buffers are numbered from 0, so 0 is a valid choice; the optional, not the number, tells
      // whether a picture was asked for.
      options.PictureBuffer = buffer ? Whole<uint64_t>(*buffer) : std::nullopt;
      if (!options.PictureBuffer || !file || file->empty()) {
        return fail("--picture takes a buffer number and a file name");
      }
      options.PicturePath = *file;
      continue;
    }
    const auto rule = std::find_if(std::begin(ValueOptions), std::end(ValueOptions),
                                   [name](const ValueOption& o) { return o.Name == name; });
    if (rule == std::end(ValueOptions)) return fail("unknown option " + Quoted(name));
    // Asked for only once the name is known, so an unknown option is reported as such even when it
    // stands last on the line.
    const std::optional<std::string_view> text = next();
    if (!text) return fail(std::string(name) + " needs a value: " + std::string(rule->Expects));
    if (!rule->Store(options, *text)) {
      return fail(std::string(name) + " takes " + std::string(rule->Expects) + ", not " +
                  Quoted(*text));
    }
  }
  // Help and version need no file and no sensible combination, so they leave before the checks
  // below.
  if (options.Help || options.Version) return parsed;
  if (options.WavPath.empty()) return fail("no WAV file given");
  // True when exactly one of the two was given: a recording needs both its period and its length.
  if (options.CsvIntervalMs.has_value() != options.CsvSeconds.has_value()) {
    return fail("--csv and --seconds go together");
  }
  if (options.Stats && options.CsvIntervalMs) {
    return fail("--stats and --csv each make the whole output: give one");
  }
  if (options.Response &&
      (options.Stats || options.CsvIntervalMs || options.PictureBuffer || options.SpectrumBuffer)) {
    return fail("--response makes the whole output: give it without --stats, --csv, "
                "--picture and --spectrum");
  }
  if (options.Threads && !options.Stats) return fail("--threads goes with --stats");
  // A picture alone does not count as analysis, so "--picture 0 a.png --fft 8192" is refused below
  // unless --stats or --spectrum is given too.
  const bool analysed = options.Stats || options.SpectrumBuffer;
  if (!analysed && (options.FftPoints || options.Average || options.Band || options.Weight ||
                    options.Window)) {
    return fail("--fft, --average, --bandwidth, --weighting and --window go with --stats or "
                "--spectrum");
  }
  return parsed;
}

// Nine tenths of MaxLevel, held to the slider's travel: 10000 gives 9000, while 32767 gives 29490
// and is held to 16000. A half goes to the even number, so 5 gives 4.5 and then 4.
int32_t StartTrigLevelPosition(uint16_t maxLevel) {
  const int level = int(std::nearbyint(maxLevel * 0.9));  // halves to even
  return std::clamp(level, 0, TrigLevelTravel);
}

// Fills each control from its option, or else from its start-up state, partly taken from the
// settings. The caller must look at Error before it uses Panel, since after an error the panel is
// unfinished or holds a position that was not asked for.
PanelChoice ChoosePanel(const MeasureOptions& options, const settings::Settings& settings) {
  PanelChoice choice;
  const measure::Calibration& calibration = settings.Cal;
  const bool calibrated = calibration.IsCalibrated();
  // Only a range that was asked for is an error without calibration; otherwise the ranges stay at
  // 1 and the readouts are raw.
  if (!calibrated && (options.RangeA || options.RangeB)) {
    choice.Error = "the range buttons are disabled: the settings have a calibration factor of 0";
    return choice;
  }
  measure::PanelSnapshot& panel = choice.Panel;
  panel.A.Range = options.RangeA.value_or(1);
  panel.B.Range = options.RangeB.value_or(1);
  panel.A.SwitchDown = options.ChannelA.value_or(true);
  panel.B.SwitchDown = options.ChannelB.value_or(settings.ChannelL);
  panel.A.HzDown = options.AcA.value_or(true);
  panel.B.HzDown = options.AcB.value_or(true);
  // Without calibration the button still toggles, but the readouts stay raw.
  choice.RawDataDown = options.Raw.value_or(false);
  // The button and the mode are kept apart: without calibration the mode is raw although the
  // button may be up.
  panel.RawMode = choice.RawDataDown || !calibrated;
  // A chosen trigger enables the button on both channels, but only the source's button is down.
  // With "b", both are enabled and B alone is down.
  panel.A.TriggerEnabled = panel.B.TriggerEnabled = options.Trigger != TriggerSource::Off;
  panel.A.TriggerDown = options.Trigger == TriggerSource::A;
  panel.B.TriggerDown = options.Trigger == TriggerSource::B;

  const int32_t maxLevel = calibration.MaxLevel;
  // The slider counts down from MaxLevel at position 0. With MaxLevel 10000, level 2500 is
  // position 7500, level -6000 is the last position, 16000, and level 10001 would be -1 and is
  // refused.
  const auto position = [&](std::optional<int32_t> level, std::string_view name) {
    if (!level) return StartTrigLevelPosition(calibration.MaxLevel);
    // Worked out in 64 bits because the level may be any 32-bit number: MaxLevel less the lowest
    // of them does not fit in 32 bits.
    const int64_t place = int64_t{maxLevel} - *level;
    if (place < 0 || place > TrigLevelTravel) {
      // Both levels go through here, A's first, so when both are out of reach the message names
      // channel B's.
      choice.Error = std::string(name) + " " + std::to_string(*level) +
                     " is out of the slider's reach: with MaxLevel " + std::to_string(maxLevel) +
                     " it runs from " + std::to_string(maxLevel - TrigLevelTravel) + " to " +
                     std::to_string(maxLevel);
    }
    // After an error the position is still brought within the travel, so the narrowing to 32 bits
    // never loses anything.
    return static_cast<int32_t>(std::clamp<int64_t>(place, 0, TrigLevelTravel));
  };
  // The levels are checked even with the trigger off, so one out of reach is an error in every
  // case.
  panel.A.TrigLevelPosition = position(options.TriggerLevelA, "--trigger-level-a");
  panel.B.TrigLevelPosition = position(options.TriggerLevelB, "--trigger-level-b");
  return choice;
}

// A raw string, printed just as it stands here, line breaks and columns included. Its names,
// limits and defaults are written by hand, so a change to the option table or to the start-up
// values in ChoosePanel must be repeated in it. The view points to a literal and stays valid for
// the whole run.
std::string_view MeasureHelp() {
  return R"(Usage: kalvinta-measure [OPTION]... [--] FILE.wav

Measures a WAV file of 16-bit stereo PCM at any sample rate as the instrument measures its
capture: channel A is the left and channel B the right channel, and every complete buffer of
4096 frames gives the readouts that the front panel would show. FILE "-" reads standard input,
as from "sox IN -t wav - | kalvinta-measure -"; a FIFO is read as it comes. Other formats are
refused with the conversion that makes them measurable: sox IN -b 16 -c 2 OUT.wav. After "--"
every argument is the file, also one whose name begins with "-".

Settings:
  --ini FILE                the calibration, ranges and labels of this settings file, read by
                            the program's rules; without it the file that the program uses
                            (Kalvinta.ini beside this tool, else the per-user file
                            ~/.config/kalvinta/Kalvinta.ini), or when there is none the
                            default settings that the program writes on its first start

Front panel (each unset choice as the panel is right after start-up):
  --channel-a on|off        the switch ChA (on)
  --channel-b on|off        the switch ChB (on when the settings' [Program] ChannelL is 1)
  --ac-a on|off             channel A's "Hz" button: AC reading and frequency (on)
  --ac-b on|off             channel B's "Hz" button (on)
  --range-a 1..4            channel A's range button, 1 for the first label (1)
  --range-b 1..4            channel B's range button (1)
  --raw on|off              the "Raw data" button (off); without calibration the readouts
                            are raw counts either way
  --trigger off|a|b         the trigger and its source (off)
  --trigger-level-a COUNTS  the trigger level on channel A in counts (0.9 x MaxLevel); the
  --trigger-level-b COUNTS  slider reaches from MaxLevel - 16000 to MaxLevel

Output:
  (default)                 a header line, then one line per complete buffer with the
                            tab-separated fields buffer (from 0), trigger_start, triggered
                            (1 when the trigger lamp lit), DisplayL, LFrequency, DisplayR and
                            RFrequency, the captions exactly as shown, blanks included
  --csv PERIOD --seconds N  instead, the file that a sampled recording of N seconds (1 to
                            599940) at PERIOD writes: PERIOD is 0.25, 0.5, 1, 15, 60, 300,
                            900 or 3600 seconds; each line takes the readouts of the last
                            buffer completed by its tick
  --stats                   instead, the analyser's figures: a header line, then per complete
                            buffer one line for each channel switched on, tab-separated:
                            buffer, channel (A or B), dc, mean_rectified, rms, ac_rms, min,
                            max, peak_to_peak, crest, frequency_hz, thd_percent, thdn_percent,
                            fundamental_hz, sinad_db, h2_dbc ... h10_dbc; in volts when
                            calibrated, else in counts, without a unit, and always with a point
                            as decimal separator (machine output); a field is empty where the
                            value does not exist: no signal, no tone standing 20 dB above the
                            rest of the band, a fundamental too few bins up (a longer --fft
                            helps), no harmonic below the Nyquist frequency
  --response F1:F2:P:SECONDS
                            instead, the frequency response of a stepped-sine sweep that the
                            file holds: step k (from 0) at F1 x 10^(k/P) Hz, every step up to
                            F2 inclusive, each SECONDS long from the start of the file, its
                            first quarter left to settle and its last sixteenth as a margin;
                            channel A is the reference, B the response. A header line, then per step the tab-separated fields
                            frequency_hz, gain_db and phase_deg of B / A (the phase unwrapped
                            along the sweep), thd_b_percent and thdn_b_percent of B against
                            its tone over the whole band; empty where B's or A's tone does
                            not stand clear of the noise, THD also where no harmonic lies
                            below half the sample rate
  --spectrum N FILE.csv     also save the spectrum of buffer N as the analyser window exports
                            it, with the analyser's choices below

Analyser (with --stats or --spectrum; each unset choice as the analyser window keeps it in
the settings' [Analyser], else the default given):
  --fft N                   the transform's length: 4096 (one buffer), 8192, 16384, 32768 or
                            65536 frames ending with each buffer; the frequency and distortion
                            fields are empty until that many frames are in (4096)
  --average N               the distortion figures and the spectrum averaged over N buffers,
                            1 to 100 (1)
  --bandwidth 20-20000|22-22000|full
                            the band of THD+N and SINAD, clipped to the rate (20-20000)
  --weighting none|A        A-weighting of THD+N and SINAD (none)
  --window hann|flattop|blackman-harris|rectangular
                            the spectrum's window (hann); the figures always use the 7-term
                            Blackman-Harris
  --threads 1|2             --stats on one thread or on two, each channel on its own: the
                            same output, sooner on two cores (2 where the tool may run on two
                            cores or more, else 1)
  --picture N FILE          also save the scope picture of buffer N: .gif, .jpg, .bmp or .png
                            by the extension of FILE (.gif added when it has none)
  --help                    this text
  --version                 the version of the tool

A run longer than a second shows its progress on standard error, as the bytes read for
standard input or a FIFO. Exit status: 0 when the file was measured, 1 when it could not be
read, held no complete buffer, or the output or picture was not written, 2 for a bad command
line.
)";
}

}  // namespace tools
