#include "tools/MeasureRun.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "export/PictureExport.h"
#include "export/PictureFormat.h"
#include "platform/profile/ProfileFile.h"
#include "tools/ProgressMeter.h"
#include "tools/SampledRecording.h"
#include "tools/ScopePicture.h"
#include "tools/WavReader.h"

namespace {

constexpr const char* Program = "kalvinta-measure: ";
constexpr const char* ReadoutHeader =
    "buffer\ttrigger_start\ttriggered\tDisplayL\tLFrequency\tDisplayR\tRFrequency\n";

void WriteReadouts(std::ostream& out, uint64_t buffer, const AnalysisResult& result) {
  out << buffer << '\t' << result.Trigger.TriggerStart << '\t'
      << (result.Trigger.Synchronized == IndicatorColour::Yellow ? 1 : 0) << '\t'
      << result.A.Display << '\t' << result.A.FrequencyText << '\t' << result.B.Display << '\t'
      << result.B.FrequencyText << '\n';
}

// An explicitly named settings file must be there and be one: the defaults in its place would
// give other readings without a word.
std::optional<Settings> LoadSettings(const std::string& path, char decimalSeparator,
                                     std::ostream& err) {
  if (path.empty()) return Settings{};
  std::string reason;
  const std::optional<profile::ProfileFile> file = profile::ProfileFile::Read(path, &reason);
  if (!file) {
    err << Program << path << ": cannot read the settings file: " << reason << '\n';
    return std::nullopt;
  }
  return ReadSettings(*file, decimalSeparator);
}

// A name without an extension gets the first format of the export's list.
bool SavePicture(const ScopePicture& picture, const std::string& path, std::ostream& err) {
  if (picture.Failure) {
    err << Program << "warning: range label '" << picture.Failure->Label
        << "': " << picture.Failure->Message.toStdString() << "; the picture has no graticule\n";
  }
  const picture::ExportResult saved =
      picture::ExportPicture(picture.Image, QString::fromLocal8Bit(path),
                             static_cast<int>(picture::PictureFormat::Gif));
  if (!saved.ok) err << Program << path << ": " << saved.error.toStdString() << '\n';
  return saved.ok;
}

}  // namespace

ExitStatus RunMeasure(const MeasureOptions& options, char decimalSeparator, std::ostream& out,
                      std::ostream& err, bool errIsTerminal) {
  const std::optional<Settings> settings = LoadSettings(options.IniPath, decimalSeparator, err);
  if (!settings) return Failed;
  const PanelChoice choice = ChoosePanel(options, *settings);
  if (!choice.Error.empty()) {
    err << Program << choice.Error << '\n';
    return BadCommandLine;
  }

  const std::string& path = options.WavPath;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << Program << path << ": cannot open: " << std::strerror(errno) << '\n';
    return Failed;
  }
  WavReader reader(in);
  if (!reader.Error().empty()) {
    err << Program << path << ": " << reader.Error() << '\n';
    return Failed;
  }
  if (!reader.Warning().empty()) {
    err << Program << path << ": warning: " << reader.Warning() << '\n';
  }
  const uint32_t rate = reader.SampleRate();
  const uint64_t buffers = reader.Frames() / capture::FramesPerBuffer;
  if (options.PictureBuffer && *options.PictureBuffer >= buffers) {
    err << Program << path << ": no buffer " << *options.PictureBuffer
        << " for the picture: the file holds " << buffers << " complete buffers\n";
    return Failed;
  }

  std::optional<SampledRecording> recording;
  uint64_t wanted = buffers;
  if (options.CsvIntervalMs) {
    recording.emplace(out, *options.CsvSeconds, *options.CsvIntervalMs, rate, decimalSeparator);
    // Reading stops once the recording and the picture have what they need.
    const uint64_t needed = options.PictureBuffer
                                ? std::max(recording->BuffersNeeded(), *options.PictureBuffer + 1)
                                : recording->BuffersNeeded();
    wanted = std::min(buffers, needed);
  } else {
    out << ReadoutHeader;
  }

  std::optional<ScopePicture> picture;
  std::array<int16_t, 2 * capture::FramesPerBuffer> samples{};
  ProgressMeter progress(err, wanted, errIsTerminal, ProgressMeter::Clock::now());
  for (uint64_t buffer = 0; buffer < wanted && out; ++buffer) {
    if (reader.Read(samples) < std::size_t{capture::FramesPerBuffer}) break;
    AnalysisResult result;
    if (buffer == options.PictureBuffer) {
      picture = DrawScopePicture(samples, choice, settings->Cal, rate, decimalSeparator);
      result = picture->Result;
    } else {
      result = AnalyseBuffer(samples, choice.Panel, settings->Cal, rate, decimalSeparator);
    }
    if (recording) {
      recording->BufferDone(buffer, result.A.Display, result.B.Display);
    } else {
      WriteReadouts(out, buffer, result);
    }
    progress.Update(buffer + 1, ProgressMeter::Clock::now());
  }
  progress.Finish();
  if (!reader.Error().empty()) {
    err << Program << path << ": " << reader.Error() << '\n';
    return Failed;
  }
  if (recording) {
    recording->Finish();
    if (buffers < recording->BuffersNeeded()) {
      err << Program << path << ": warning: the file ends before the recording's "
          << *options.CsvSeconds << " s; its last lines repeat the last readouts\n";
    }
  }

  const bool saved = !picture || SavePicture(*picture, options.PicturePath, err);
  out.flush();
  if (!out) {
    err << Program << "cannot write the output: " << std::strerror(errno) << '\n';
    return Failed;
  }
  return saved ? Measured : Failed;
}
