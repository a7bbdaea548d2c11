#include "tools/WavReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr uint32_t PcmFormatSize = 16;
constexpr uint32_t ExtensibleFormatSize = 40;
constexpr uint32_t FrameBytes = 4;

// The tail of every subformat GUID of the extensible format, after its first two bytes, which
// hold the plain format tag.
constexpr std::array<uint8_t, 14> SubformatTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const char* bytes) {
  return static_cast<uint16_t>(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
}

uint32_t Le32(const char* bytes) { return Le16(bytes) | uint32_t{Le16(bytes + 2)} << 16; }

bool IsPcmSubformat(const char* guid) {
  return Le16(guid) == FormatPcm && std::memcmp(guid + 2, SubformatTail.data(), 14) == 0;
}

// Chunk names are four bytes of anything; a message shows them readable.
std::string Printable(const char* id) {
  std::string name(id, 4);
  for (char& c : name) {
    if (c < ' ' || c > '~') c = '?';
  }
  return name;
}

std::string Number(uint64_t value) { return std::to_string(value); }

}  // namespace

WavReader::WavReader(std::istream& in) : in_(in) { error_ = Open(); }

std::string WavReader::Open() {
  const std::istream::pos_type start = in_.tellg();
  in_.seekg(0, std::ios::end);
  const std::istream::pos_type end = in_.tellg();
  in_.seekg(start);
  if (start < 0 || end < 0 || !in_) return "cannot be read as a file (it cannot be sized)";
  remaining_ = static_cast<uint64_t>(end - start);

  if (remaining_ == 0) return "the file is empty";
  char riff[12];
  if (!Take(riff, sizeof riff)) return "truncated: the file ends inside its RIFF header";
  if (std::memcmp(riff, "RIFF", 4) != 0) return "not a WAV file: it does not begin with \"RIFF\"";
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return "not a WAV file: its RIFF form is \"" + Printable(riff + 8) + "\", not \"WAVE\"";
  }
  bool formatSeen = false;
  for (;;) {
    if (remaining_ == 0) return formatSeen ? "no data chunk" : "no \"fmt \" chunk";
    char header[8];
    if (!Take(header, sizeof header)) return "truncated: the file ends inside a chunk header";
    const uint32_t size = Le32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (std::string error = TakeFormat(size); !error.empty()) return error;
      formatSeen = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!formatSeen) return "the data chunk comes before the \"fmt \" chunk";
      return TakeData(size);
    } else if (!Skip(size)) {
      return "truncated: the file ends inside its \"" + Printable(header) + "\" chunk";
    }
    // A chunk of odd size is followed by a pad byte, which a file may lack at its very end.
    if (size % 2 != 0 && remaining_ > 0) Skip(1);
  }
}

std::string WavReader::TakeFormat(uint32_t chunkSize) {
  if (chunkSize < PcmFormatSize) {
    return "the \"fmt \" chunk has " + Number(chunkSize) + " bytes, too few for PCM";
  }
  if (chunkSize > remaining_) return "truncated: the file ends inside its \"fmt \" chunk";
  char format[ExtensibleFormatSize] = {};
  const uint32_t kept = std::min(chunkSize, ExtensibleFormatSize);
  Take(format, kept);
  Skip(chunkSize - kept);

  const uint16_t tag = Le16(format);
  const uint16_t channels = Le16(format + 2);
  const uint32_t rate = Le32(format + 4);
  const uint32_t byteRate = Le32(format + 8);
  const uint16_t blockAlign = Le16(format + 12);
  const uint16_t bits = Le16(format + 14);
  if (tag == FormatExtensible) {
    if (chunkSize < ExtensibleFormatSize || !IsPcmSubformat(format + 24)) {
      return "not PCM: an extensible format whose subformat is not PCM";
    }
  } else if (tag != FormatPcm) {
    return "not PCM: format tag " + Number(tag) + " (only 16-bit stereo PCM is measured)";
  }
  if (channels != 2) {
    return Number(channels) + (channels == 1 ? " channel" : " channels") +
           ": only stereo files are measured";
  }
  if (bits != 16) return Number(bits) + " bits per sample: only 16-bit samples are measured";
  if (rate == 0) return "the header lies: a sample rate of 0";
  if (blockAlign != FrameBytes) {
    return "the header lies: block align " + Number(blockAlign) +
           ", where two 16-bit channels make 4";
  }
  if (byteRate != uint64_t{rate} * FrameBytes) {
    return "the header lies: " + Number(byteRate) + " bytes per second, where 4-byte frames at " +
           Number(rate) + " Hz make " + Number(uint64_t{rate} * FrameBytes);
  }
  sampleRate_ = rate;
  return {};
}

std::string WavReader::TakeData(uint32_t chunkSize) {
  if (chunkSize > remaining_) {
    warning_ = "the data chunk holds " + Number(remaining_) + " bytes where its header says " +
               Number(chunkSize) + "; read to the end of the file";
  } else if (chunkSize % FrameBytes != 0) {
    return "the header lies: a data chunk of " + Number(chunkSize) +
           " bytes is no whole number of 4-byte frames";
  }
  frames_ = framesLeft_ = std::min<uint64_t>(chunkSize, remaining_) / FrameBytes;
  return {};
}

std::size_t WavReader::Read(std::span<int16_t> samples) {
  const uint64_t wanted = std::min<uint64_t>(samples.size() / 2, framesLeft_);
  bytes_.resize(wanted * FrameBytes);
  const uint64_t before = remaining_;
  if (!Take(bytes_.data(), bytes_.size())) {
    error_ = "the file could not be read beyond frame " +
             Number(frames_ - framesLeft_ + (before - remaining_) / FrameBytes);
    framesLeft_ = 0;
  }
  const std::size_t frames = (before - remaining_) / FrameBytes;
  framesLeft_ -= std::min<uint64_t>(framesLeft_, frames);
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    samples[i] = static_cast<int16_t>(Le16(bytes_.data() + 2 * i));
  }
  return frames;
}

bool WavReader::Take(char* bytes, uint64_t count) {
  if (count > remaining_) return false;
  in_.read(bytes, static_cast<std::streamsize>(count));
  const auto got = static_cast<uint64_t>(in_.gcount());
  remaining_ -= got;
  return got == count;
}

bool WavReader::Skip(uint64_t count) {
  if (count > remaining_) return false;
  in_.seekg(static_cast<std::streamoff>(count), std::ios::cur);
  remaining_ -= count;
  return static_cast<bool>(in_);
}
