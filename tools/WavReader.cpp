#include "tools/WavReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "audio/CaptureConstants.h"

namespace tools {

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr uint32_t PcmFormatSize = 16;
constexpr uint32_t ExtensibleFormatSize = 40;
constexpr uint32_t FrameBytes = 4;
constexpr uint16_t FormatFloat = 3;
// Every format that is refused here is one that sox turns into what is measured.
constexpr const char* Conversion = "; convert it with: sox IN -b 16 -c 2 OUT.wav";

// The tail of every subformat GUID of the extensible format, after its first two bytes, which
// hold the plain format tag.
constexpr std::array<uint8_t, 14> SubformatTail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const char* bytes) {
  return static_cast<uint16_t>(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
}

uint32_t Le32(const char* bytes) { return Le16(bytes) | uint32_t{Le16(bytes + 2)} << 16; }

bool IsSubformat(const char* guid, uint16_t tag) {
  return Le16(guid) == tag && std::memcmp(guid + 2, SubformatTail.data(), 14) == 0;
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

WavReader::WavReader(std::istream& in, std::optional<uint64_t> size)
    : in_(in),
      inPlace_(dynamic_cast<InPlaceSource*>(in.rdbuf())),
      sized_(size.has_value()),
      remaining_(size.value_or(UINT64_MAX)) {
  error_ = Open();
}

bool WavReader::AtEnd() {
  return remaining_ == 0 || in_.peek() == std::istream::traits_type::eof();
}

std::string WavReader::Open() {
  if (AtEnd()) return "the file is empty";
  char riff[12];
  const uint64_t before = remaining_;
  const bool whole = Take(riff, sizeof riff);
  // A short file that begins otherwise is no WAV file cut short.
  const std::size_t got = std::min<std::size_t>(before - remaining_, 4);
  if (std::memcmp(riff, "RIFF", got) != 0) {
    return "not a WAV file: it does not begin with \"RIFF\"";
  }
  if (!whole) return "truncated: the file ends inside its RIFF header";
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return "not a WAV file: its RIFF form is \"" + Printable(riff + 8) + "\", not \"WAVE\"";
  }
  bool formatSeen = false;
  for (;;) {
    if (AtEnd()) return formatSeen ? "no data chunk" : "no \"fmt \" chunk";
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
    if (size % 2 != 0 && !AtEnd()) Skip(1);
  }
}

std::string WavReader::TakeFormat(uint32_t chunkSize) {
  if (chunkSize < PcmFormatSize) {
    return "the \"fmt \" chunk has " + Number(chunkSize) + " bytes, too few for PCM";
  }
  if (chunkSize > remaining_) return "truncated: the file ends inside its \"fmt \" chunk";
  char format[ExtensibleFormatSize] = {};
  const uint32_t kept = std::min(chunkSize, ExtensibleFormatSize);
  if (!Take(format, kept) || !Skip(chunkSize - kept)) {
    return "truncated: the file ends inside its \"fmt \" chunk";
  }

  const uint16_t tag = Le16(format);
  const uint16_t channels = Le16(format + 2);
  const uint32_t rate = Le32(format + 4);
  const uint32_t byteRate = Le32(format + 8);
  const uint16_t blockAlign = Le16(format + 12);
  const uint16_t bits = Le16(format + 14);
  const bool extensible = tag == FormatExtensible && chunkSize >= ExtensibleFormatSize;
  if (tag == FormatFloat || (extensible && IsSubformat(format + 24, FormatFloat))) {
    return "floating-point samples: only 16-bit stereo PCM is measured" + std::string(Conversion);
  }
  if (tag == FormatExtensible) {
    if (!extensible || !IsSubformat(format + 24, FormatPcm)) {
      return "not PCM: an extensible format whose subformat is not PCM" + std::string(Conversion);
    }
  } else if (tag != FormatPcm) {
    return "not PCM: format tag " + Number(tag) + " (only 16-bit stereo PCM is measured)" +
           Conversion;
  }
  if (channels != 2) {
    return Number(channels) + (channels == 1 ? " channel" : " channels") +
           ": only stereo files are measured" + Conversion;
  }
  if (bits != 16) {
    return Number(bits) + " bits per sample: only 16-bit samples are measured" + Conversion;
  }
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
  if (!sized_) {
    // A writer into a pipe cannot go back to its header: it puts 0 or a size larger than it
    // will write, and the stream's end ends the data.
    framesLeft_ = chunkSize == 0 ? UINT64_MAX : chunkSize / FrameBytes;
    return {};
  }
  uint64_t bytes = chunkSize;
  if (chunkSize == 0 && remaining_ >= audio::BufferBytes) {
    warning_ = "the data chunk's header says 0 bytes where " + Number(remaining_) +
               " bytes follow; read to the end of the file";
    bytes = remaining_;
  } else if (chunkSize > remaining_) {
    warning_ = "the data chunk holds " + Number(remaining_) + " bytes where its header says " +
               Number(chunkSize) + "; read to the end of the file";
    bytes = remaining_;
  } else if (chunkSize % FrameBytes != 0) {
    return "the header lies: a data chunk of " + Number(chunkSize) +
           " bytes is no whole number of 4-byte frames";
  }
  frames_ = framesLeft_ = bytes / FrameBytes;
  return {};
}

std::size_t WavReader::Taken(uint64_t wanted, uint64_t bytes) {
  const std::size_t got = bytes / FrameBytes;
  framesTaken_ += got;
  const bool whole = got == wanted;
  framesLeft_ = whole ? framesLeft_ - got : 0;
  if (!whole && sized_) error_ = "the file could not be read beyond frame " + Number(framesTaken_);
  return got;
}

std::span<const int16_t> WavReader::Next(std::size_t frames) {
  const uint64_t wanted = std::min<uint64_t>(frames, framesLeft_);
  const std::span<const char> bytes = TakeSampleBytes(wanted * FrameBytes);
  const std::size_t got = Taken(wanted, bytes.size());
  // The file's little-endian samples are the machine's own on most machines: used where they
  // lie, when they lie on a sample's boundary (a pipe's odd-sized reads can move them off it).
  const bool aligned = reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(int16_t) == 0;
  if (std::endian::native == std::endian::little && aligned) {
    return {reinterpret_cast<const int16_t*>(bytes.data()), 2 * got};
  }
  samples_.resize(2 * got);
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    samples_[i] = static_cast<int16_t>(Le16(bytes.data() + 2 * i));
  }
  return samples_;
}

std::size_t WavReader::Read(std::span<int16_t> samples) {
  const uint64_t wanted = std::min<uint64_t>(samples.size() / 2, framesLeft_);
  // More than a buffer's worth goes from the stream straight into samples, sparing the copy
  // out of the bytes read.
  if (std::endian::native == std::endian::little &&
      wanted * FrameBytes > InPlaceSource::MostInPlace) {
    const uint64_t before = remaining_;
    Take(reinterpret_cast<char*>(samples.data()), wanted * FrameBytes);
    return Taken(wanted, before - remaining_);
  }
  const std::span<const int16_t> read = Next(samples.size() / 2);
  std::copy(read.begin(), read.end(), samples.begin());
  return read.size() / 2;
}

// A buffer's bytes are taken where they lie when the stream's buffer can give them so; other
// streams', and more than a buffer's, are copied out.
std::span<const char> WavReader::TakeSampleBytes(uint64_t count) {
  const uint64_t available = std::min(count, remaining_);
  if (inPlace_ != nullptr && available <= InPlaceSource::MostInPlace) {
    const std::span<const char> taken = inPlace_->TakeInPlace(available);
    remaining_ -= taken.size();
    return taken;
  }
  bytes_.resize(available);
  const uint64_t before = remaining_;
  Take(bytes_.data(), available);
  return {bytes_.data(), before - remaining_};
}

bool WavReader::Take(char* bytes, uint64_t count) {
  in_.read(bytes, static_cast<std::streamsize>(std::min(count, remaining_)));
  const auto got = static_cast<uint64_t>(in_.gcount());
  remaining_ -= got;
  return got == count;
}

bool WavReader::Skip(uint64_t count) {
  if (count > remaining_) return false;
  in_.ignore(static_cast<std::streamsize>(count));
  const auto got = static_cast<uint64_t>(in_.gcount());
  remaining_ -= got;
  return got == count;
}

}  // namespace tools
