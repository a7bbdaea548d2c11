/*
 * Measures a WAV input buffer by buffer and writes a line for each buffer, or a timed recording,
 * to out, with messages on err. Settings and panel are settled first, then the WAV header; buffers
 * named by the options are checked against the length at once where it is known, and for a stream
 * after its end. One of two loops then measures: TwoThreadStats in batches, or one buffer at a
 * time on this thread. Both advance the same counters, measured and frames, which decide the
 * closing checks. The picture comes last, and the exit status takes in failures of the spectrum,
 * the picture and the output.
 */
#include "tools/MeasureRun.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "settings/AnalyserSettings.h"
#include "settings/DefaultSettings.h"
#include "platform/files/FileReplacement.h"
#include "platform/profile/ProfileFile.h"
#include "tools/ProgressMeter.h"
#include "measure/FrequencyLevelsCsv.h"
#include "tools/SampledRecording.h"
#include "tools/StatsOutput.h"
#include "tools/TwoThreadStats.h"
#include "tools/WavInput.h"
#include "tools/WavReader.h"

namespace tools {

namespace {

constexpr const char* Program = ToolMessagePrefix;
constexpr const char* ReadoutHeader =
    "buffer\ttrigger_start\ttriggered\tDisplayL\tLFrequency\tDisplayR\tRFrequency\n";

// A buffer's line is put together first and written at once: one write a line costs less than
// the stream's formatted insertion of each of its fields.
void WriteReadouts(std::ostream& out, std::string& line, uint64_t buffer,
                   const measure::AnalysisResult& result) {
  // The caller passes the same string for each buffer, so its storage can be reused from line to
  // line.
  line.clear();
  const auto number = [&line](auto value) {
    // 24 characters hold the longest 64-bit integer (20 digits), so the result of to_chars needs
    // no error check.
    std::array<char, 24> digits{};
    line.append(digits.data(), std::to_chars(digits.begin(), digits.end(), value).ptr);
    line += '\t';
  };
  number(buffer);
  number(result.Trigger.TriggerStart);
  line += result.Trigger.Synchronized == measure::IndicatorColour::Yellow ? "1\t" : "0\t";
  for (const std::string* field : {&result.A.Display, &result.A.FrequencyText,
                                   &result.B.Display, &result.B.FrequencyText}) {
    line += *field;
    line += '\t';
  }
  // Each field has put a tab after itself; the last one becomes the line's end, so no empty column
  // follows.
  line.back() = '\n';
  out.write(line.data(), std::streamsize(line.size()));
}

// Both parts are read from one profile, so the panel and the analyser cannot be set from different
// files.
struct ToolSettings {
  settings::Settings Program;
  settings::AnalyserSettings Analyser;
};

// An explicitly named settings file must be there and be one: the defaults in its place would
// give other readings without a word.
std::optional<ToolSettings> ReadToolSettings(const std::string& path, char decimalSeparator,
                                             std::ostream& err) {
  // The built-in text goes through the same readers as a file, so defaults and file values are
  // interpreted by the same rules.
  if (path.empty()) {
    const profile::ProfileFile defaults =
        profile::ProfileFile::FromText(settings::DefaultSettingsText());
    return ToolSettings{settings::ReadSettings(defaults, decimalSeparator),
                        settings::ReadAnalyserSettings(defaults, decimalSeparator)};
  }
  std::string reason;
  const std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, &reason);
  if (!file) {
    err << Program << path << ": cannot read the settings file: " << reason << '\n';
    return std::nullopt;
  }
  ToolSettings settings{settings::ReadSettings(*file, decimalSeparator),
                        settings::ReadAnalyserSettings(*file, decimalSeparator)};
  // The defaults take the place of values that are not used, as in the program, which says so.
  for (const settings::UnusedValue& unused : settings.Program.Unused) {
    err << Program << "warning: " << path << ": " << settings::UnusedValueLine(unused) << '\n';
  }
  return settings;
}

// Reports its own failure and returns false; the caller goes on measuring and lets the result
// count only in the exit status.
bool SaveSpectrum(const measure::AnalyserResult& result, const std::string& path,
                  char decimalSeparator, std::ostream& err) {
  std::string reason;
  if (files::ReplaceFile(path, measure::FrequencyLevelsCsv(result, decimalSeparator), &reason))
    return true;
  err << Program << path << ": cannot write the spectrum: " << reason << '\n';
  return false;
}

}  // namespace

ExitStatus RunMeasure(const MeasureOptions& options, char decimalSeparator, std::ostream& out,
                      std::ostream& err, bool errIsTerminal, PictureWriter writePicture) {
  const std::optional<ToolSettings> loaded =
      ReadToolSettings(options.IniPath, decimalSeparator, err);
  if (!loaded) return Failed;
  // Points into loaded, which therefore has to stay alive until the picture has been written.
  const settings::Settings* settings = &loaded->Program;
  const PanelChoice choice = ChoosePanel(options, *settings);
  // Checked before the input is opened, so an impossible panel choice gives BadCommandLine even
  // when the WAV file is missing too.
  if (!choice.Error.empty()) {
    err << Program << choice.Error << '\n';
    return BadCommandLine;
  }

  WavInput input(options.WavPath);
  const std::string& name = input.Name();
  if (!input.Error().empty()) {
    err << Program << name << ": " << input.Error() << '\n';
    return Failed;
  }
  WavReader reader(input.Stream(), input.Size());
  const auto failed = [&](const std::string& why) {
    err << Program << name << ": " << why << '\n';
    return Failed;
  };
  // The input's own error comes first: a failed read can also leave the reader with an incomplete
  // header, and the cause is the more useful message.
  if (!input.ReadError().empty()) return failed("cannot read: " + input.ReadError());
  if (!reader.Error().empty()) return failed(reader.Error());
  if (!reader.Warning().empty()) {
    err << Program << name << ": warning: " << reader.Warning() << '\n';
  }
  const uint32_t rate = reader.SampleRate();
  // A stream's buffers are known only once it has ended; a file's before anything is written.
  const std::optional<uint64_t> buffers =
      reader.Frames() ? std::optional(*reader.Frames() / audio::FramesPerBuffer) : std::nullopt;
  // These messages serve twice: before measuring when the length is known, and after the loops for
  // a stream. noPicture and noSpectrum read their option unchecked, so call them only when it is
  // set.
  const auto noBuffer = [&](uint64_t frames) {
    return failed("no complete buffer: " + std::to_string(frames) + " frames, fewer than the " +
                  std::to_string(audio::FramesPerBuffer) + " of one buffer; nothing was measured");
  };
  const auto noPicture = [&](uint64_t held) {
    return failed("no buffer " + std::to_string(*options.PictureBuffer) +
                  " for the picture: the file holds " + std::to_string(held) +
                  " complete buffers");
  };
  // An unset count does not equal 0, so a stream passes here and is checked after the loops.
  if (buffers == 0u) return noBuffer(*reader.Frames());
  // Buffers are numbered from 0: with 5 complete buffers, 4 is the last that can be asked for and
  // 5 is refused before any output.
  if (buffers && options.PictureBuffer && *options.PictureBuffer >= *buffers) {
    return noPicture(*buffers);
  }
  const auto noSpectrum = [&](uint64_t held) {
    return failed("no buffer " + std::to_string(*options.SpectrumBuffer) +
                  " for the spectrum: the file holds " + std::to_string(held) +
                  " complete buffers");
  };
  if (buffers && options.SpectrumBuffer && *options.SpectrumBuffer >= *buffers) {
    return noSpectrum(*buffers);
  }
  // Made only when asked for: its transform is planned once, here.
  std::optional<measure::Analyser> analyser;
  std::optional<TwoThreadStats> twoThreads;
  if (options.Stats || options.SpectrumBuffer) {
    const settings::AnalyserSettings& chosen = loaded->Analyser;
    measure::AnalyserChoices choices;
    // The settings hold this choice as a number that is cast unchecked here, so the numbers must
    // stay in step with the enumerators; the same goes for the bandwidth below.
    choices.Window = options.Window.value_or(static_cast<measure::SpectrumWindow>(chosen.Window));
    choices.Average = options.Average.value_or(chosen.Average);
    choices.Spectrum = options.SpectrumBuffer.has_value();
    // Unset, the choices of the analyser window as the settings keep them, so that the tool's
    // figures and spectrum are the window's.
    choices.Points = options.FftPoints.value_or(chosen.Points);
    choices.Band = options.Band.value_or(static_cast<measure::Bandwidth>(chosen.Bandwidth));
    choices.Weight = options.Weight.value_or(chosen.AWeighting ? measure::Weighting::A
                                                               : measure::Weighting::None);
    // Both channels' figures alone are measured on two threads where two are worth running.
    const measure::PanelSnapshot& panel = choice.Panel;
    // A spectrum keeps the work on one thread, because it is taken from the analyser at one
    // particular buffer of the other loop.
    if (options.Stats && !options.SpectrumBuffer && panel.A.SwitchDown && panel.B.SwitchDown &&
        options.Threads.value_or(TwoThreadStats::UsableThreads()) == 2) {
      // The result handed over carries only the mode, which follows from panel and calibration and
      // so is the same for the whole run. Lines go to out from within this object.
      twoThreads.emplace(
          choices, measure::AnalysisResult{measure::SetUpMode(panel, settings->Cal), {}, {}, {}},
          panel, settings->Cal, rate, out);
    } else {
      analyser.emplace();
      analyser->SetChoices(choices);
    }
  }
  bool spectrumSaved = true;
  bool spectrumTaken = false;

  std::optional<SampledRecording> recording;
  std::optional<uint64_t> wanted = buffers;
  if (options.CsvIntervalMs) {
    // CsvSeconds is read unchecked: it has to be set whenever CsvIntervalMs is.
    recording.emplace(out, *options.CsvSeconds, *options.CsvIntervalMs, rate, decimalSeparator);
    // Reading stops once the recording and the picture have what they need.
    uint64_t needed = recording->BuffersNeeded();
    // The + 1 turns a buffer's number into a count: a recording that needs 10 buffers and a
    // picture of buffer 14 give 15. A file of 200 buffers is then read to 15, and so is a stream.
    for (const std::optional<uint64_t>& kept : {options.PictureBuffer, options.SpectrumBuffer}) {
      if (kept) needed = std::max(needed, *kept + 1);
    }
    wanted = std::min(buffers.value_or(needed), needed);
  } else {
    out << (options.Stats ? StatsHeader : ReadoutHeader);
  }

  // The picture is drawn from a copy of its buffer once the whole file has been measured.
  std::optional<std::array<int16_t, 2 * audio::FramesPerBuffer>> pictureSamples;
  // A stream whose end is not known shows the bytes read; one that stops at what a recording
  // needs has its number of buffers.
  ProgressMeter progress(err, input.Size() || recording ? wanted : std::nullopt, errIsTerminal,
                         ProgressMeter::Clock::now());
  uint64_t measured = 0;
  uint64_t frames = 0;
  std::string line;
  // On two threads, a batch of buffers at a time.
  while (twoThreads && (!wanted || measured < *wanted) && out) {
    // The count returned is in frames, not buffers. UINT64_MAX stands for no limit while a
    // stream's length is unknown.
    const uint64_t read = twoThreads->ReadBatch(reader, wanted ? *wanted - measured : UINT64_MAX);
    frames += read;
    const uint64_t whole = read / audio::FramesPerBuffer;
    if (options.PictureBuffer && *options.PictureBuffer >= measured &&
        *options.PictureBuffer < measured + whole) {
      // Buffer takes a position within the batch: with 8 measured before and a batch of 4, picture
      // buffer 10 is position 2. This has to come before measured is advanced.
      const measure::BufferFrames samples =
          twoThreads->Buffer(static_cast<int32_t>(*options.PictureBuffer - measured));
      pictureSamples.emplace();
      std::copy(samples.begin(), samples.end(), pictureSamples->begin());
    }
    measured += whole;
    progress.Update(measured, input.BytesRead(), ProgressMeter::Clock::now());
    // A batch with no whole buffer, or with frames left over, means the input has ended. The
    // counters are already up to date, so the checks below see what was read.
    if (whole == 0 || read % audio::FramesPerBuffer != 0 || !reader.Error().empty()) break;
  }
  // Must come before the closing checks and the flush of out, as this object writes its lines
  // there itself.
  if (twoThreads) twoThreads->Finish();
  // A break skips the increment, so measured counts complete buffers only.
  for (; !twoThreads && (!wanted || measured < *wanted) && out; ++measured) {
    const std::span<const int16_t> read = reader.Next(audio::FramesPerBuffer);
    // Samples are interleaved, two to a frame. The frames of a short last read are counted for the
    // noBuffer message but not measured.
    frames += read.size() / 2;
    if (read.size() < std::size_t{2 * audio::FramesPerBuffer}) break;
    const measure::BufferFrames samples = read.first<2 * audio::FramesPerBuffer>();
    if (measured == options.PictureBuffer) {
      pictureSamples.emplace();
      std::copy(samples.begin(), samples.end(), pictureSamples->begin());
    }
    // The figures alone need of the pass only its mode.
    const measure::AnalysisResult result =
        options.Stats && !recording
            ? measure::AnalysisResult{measure::SetUpMode(choice.Panel, settings->Cal), {}, {}, {}}
            : measure::AnalyseBuffer(samples, choice.Panel, settings->Cal, rate, decimalSeparator);
    // Runs for each buffer in order, also those before the spectrum's, so the result saved below
    // is the analyser's state after buffer 0 up to that one.
    if (analyser) analyser->Analyse(samples, result, choice.Panel, settings->Cal, rate);
    if (measured == options.SpectrumBuffer) {
      spectrumTaken = true;
      spectrumSaved = SaveSpectrum(analyser->Result(), options.SpectrumPath, decimalSeparator, err);
    }
    if (recording) {
      recording->BufferDone(measured, result.A.Display, result.B.Display);
    } else if (options.Stats) {
      WriteStats(out, line, measured, analyser->Result());
    } else {
      WriteReadouts(out, line, measured, result);
    }
    // The loop's increment has not happened yet, hence the + 1 for the buffer just done.
    progress.Update(measured + 1, input.BytesRead(), ProgressMeter::Clock::now());
  }
  // Ends the progress line before any of the messages below is written to err.
  progress.Finish();
  if (!input.ReadError().empty()) return failed("cannot read: " + input.ReadError());
  if (!reader.Error().empty()) return failed(reader.Error());
  // From here on the checks matter for streams above all; a reading error is reported first, since
  // it may be the reason buffers are lacking.
  if (measured == 0) return noBuffer(frames);
  if (options.PictureBuffer && !pictureSamples) return noPicture(measured);
  if (options.SpectrumBuffer && !spectrumTaken) return noSpectrum(measured);
  if (recording) {
    recording->Finish();
    // Only a warning: the lines are complete and the exit status is not changed by it.
    if (measured < recording->BuffersNeeded()) {
      err << Program << name << ": warning: the file ends before the recording's "
          << *options.CsvSeconds << " s; its last lines repeat the last readouts\n";
    }
  }

  // writePicture is called only when a buffer was kept, so it may be null when no picture was
  // asked for.
  const bool saved =
      !pictureSamples || writePicture({*pictureSamples, choice, settings->Cal, rate,
                                       decimalSeparator, options.PicturePath},
                                      err);
  // Buffered output may fail only when it is flushed, so the state of out is tested after this and
  // before success is returned.
  out.flush();
  if (!out) {
    err << Program << "cannot write the output: " << std::strerror(errno) << '\n';
    return Failed;
  }
  return saved && spectrumSaved ? Measured : Failed;
}

}  // namespace tools
