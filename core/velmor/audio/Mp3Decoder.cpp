#include "velmor/audio/Mp3Decoder.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <mutex>

// Debian's libmpg123 exports the 64-bit offset functions with a "_64" suffix; name them
// explicitly so that the callbacks below take the same 64-bit off_t on every build.
#define MPG123_LARGESUFFIX _64
#include <mpg123.h>

static_assert(sizeof(off_t) == 8, "the mpg123 reader callbacks need a 64-bit off_t");

namespace velmor::audio {

namespace {

// Frames decoded per library call: the scratch buffer holds this many.
constexpr std::size_t kBlockFrames = 4096;
// A stream must start with this many back-to-back frame headers (or be this short): mpg123
// syncs on any 0xFFE pattern, which text and PCM data contain by chance.
constexpr int kConsecutiveFrames = 4;

mpg123_ssize_t ReadBytes(void* handle, void* destination, size_t size) {
  return static_cast<ByteSource*>(handle)->Read(destination, size);
}

off_t SeekBytes(void* handle, off_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(handle);
  const std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<std::int64_t>(source->Tell())
                                                 : static_cast<std::int64_t>(source->Length());
  const std::int64_t target = base + offset;
  if (target < 0 || !source->Seek(static_cast<std::uint64_t>(target))) return -1;
  return target;
}

// The byte size of the MPEG audio frame with this header, or 0 when it is not a valid header
// (free-format frames, whose size the header does not give, count as not valid).
std::uint32_t FrameBytes(const std::array<std::uint8_t, 4>& header) {
  if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0) return 0;
  const int version = (header[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
  const int layer = 4 - ((header[1] >> 1) & 3);
  const int bitRateIndex = header[2] >> 4;
  const int rateIndex = (header[2] >> 2) & 3;
  if (version == 1 || layer == 4 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return 0;
  static constexpr int kKiloBits[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int bitRate = kKiloBits[mpeg1 ? 0 : 1][layer - 1][bitRateIndex] * 1000;
  const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int padding = (header[2] >> 1) & 1;
  if (layer == 1) return static_cast<std::uint32_t>((12 * bitRate / rate + padding) * 4);
  const int bytesPerSlot = layer == 3 && !mpeg1 ? 72 : 144;
  return static_cast<std::uint32_t>(bytesPerSlot * bitRate / rate + padding);
}

}  // namespace

struct Mp3Decoder::Library {
  Library() {
    // Needed by libraries before 1.27; later ones ignore it.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    handle = mpg123_new(nullptr, nullptr);
  }
  ~Library() {
    if (handle == nullptr) return;
    mpg123_close(handle);
    mpg123_delete(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  mpg123_handle* handle = nullptr;
};

Mp3Decoder::Mp3Decoder(std::unique_ptr<ByteSource> source)
    : AbstractAudioDecoder(source ? source->Name() : std::string()), source_(std::move(source)) {
  const std::optional<std::string> defect = Open();
  if (defect) ReportUnsupported(*defect);
  else SetFormat({length_, sampleRate_, channels_, 0, bitRate_});
}

Mp3Decoder::~Mp3Decoder() = default;

std::optional<std::string> Mp3Decoder::Open() {
  if (!source_) return "the file cannot be opened";
  library_ = std::make_unique<Library>();
  mpg123_handle* handle = library_->handle;
  if (handle == nullptr) return "the MP3 decoder could not be created";
  mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  // Float output at any rate the library knows, so that the first frame's own format is taken.
  mpg123_format_none(handle);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i) {
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_replace_reader_handle(handle, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle, source_.get()) != MPG123_OK ||
      mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
    return "no MPEG audio frames found";
  }
  // Fixed from here on: a later frame in another format is converted, not passed through.
  mpg123_format_none(handle);
  mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
  if (mpg123_scan(handle) != MPG123_OK || mpg123_framelength(handle) <= 0) return "no MPEG audio frames found";
  if (!StartsWithConsecutiveFrames()) return "no consecutive MPEG audio frames found";
  const off_t length = mpg123_length(handle);
  if (length <= 0) return "the MPEG audio stream holds no samples";
  if (mpg123_seek(handle, 0, SEEK_SET) < 0) return "the MPEG audio stream cannot be rewound";
  length_ = static_cast<std::uint32_t>(std::min<off_t>(length, std::numeric_limits<std::uint32_t>::max()));
  channels_ = static_cast<std::uint32_t>(channels);
  sampleRate_ = static_cast<double>(rate);
  mpg123_frameinfo info{};
  if (mpg123_info(handle, &info) == MPG123_OK && info.vbr == MPG123_CBR && info.bitrate > 0) {
    bitRate_ = static_cast<std::uint32_t>(info.bitrate) * 1000;
  } else {
    bitRate_ = AverageBitRate(source_->Length(), static_cast<std::uint64_t>(length), sampleRate_);
  }
  scratch_.resize(kBlockFrames * channels_);
  return std::nullopt;
}

bool Mp3Decoder::StartsWithConsecutiveFrames() {
  off_t* offsets = nullptr;
  off_t step = 0;
  std::size_t fill = 0;
  if (mpg123_index(library_->handle, &offsets, &step, &fill) != MPG123_OK || fill == 0) return false;
  // The library keeps its own idea of the cursor: put it back where it was.
  const std::uint64_t cursor = source_->Tell();
  std::uint64_t position = static_cast<std::uint64_t>(offsets[0]);
  const off_t frames = mpg123_framelength(library_->handle);
  bool consecutive = true;
  for (int i = 0; consecutive && i < kConsecutiveFrames && i < frames; ++i) {
    std::array<std::uint8_t, 4> header{};
    consecutive = source_->Seek(position) && source_->Read(header.data(), header.size()) == 4;
    const std::uint32_t bytes = consecutive ? FrameBytes(header) : 0;
    consecutive = bytes != 0;
    position += bytes;
  }
  return source_->Seek(cursor) && consecutive;
}

bool Mp3Decoder::SeekToFrame(std::uint64_t frame) {
  return mpg123_seek(library_->handle, static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
}

std::optional<std::uint64_t> Mp3Decoder::DecodeFrames(ChannelSet& set, std::uint64_t offset,
                                                      std::uint64_t maxFrames) {
  const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(maxFrames, kBlockFrames));
  std::size_t done = 0;
  int result = MPG123_OK;
  // After the format was fixed the library announces it once, without samples.
  for (int attempt = 0; attempt < 2; ++attempt) {
    result = mpg123_read(library_->handle, scratch_.data(), frames * channels_ * sizeof(float), &done);
    if (result != MPG123_NEW_FORMAT || done > 0) break;
  }
  const std::uint64_t decoded = done / (channels_ * sizeof(float));
  if (decoded == 0 && result != MPG123_DONE && result != MPG123_OK && result != MPG123_NEW_FORMAT) {
    return std::nullopt;
  }
  WriteInterleaved(set, offset, scratch_.data(), decoded, channels_);
  return decoded;
}

}  // namespace velmor::audio
