#include "velmor/audio/OggVorbisDecoder.h"

// The header's static callback tables would be unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace velmor::audio {

struct OggVorbisDecoder::State {
  explicit State(std::unique_ptr<ByteSource> byteSource) : source(std::move(byteSource)) {}
  ~State() {
    if (opened) ov_clear(&file);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Opens the stream; the defect when it is not a usable Ogg Vorbis stream.
  std::optional<std::string> Open() {
    if (!source) return "the file cannot be opened";
    const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
    const int status = ov_open_callbacks(this, &file, nullptr, 0, callbacks);
    if (status == OV_ENOTVORBIS) return "not an Ogg Vorbis stream";
    if (status != 0) return "the Ogg Vorbis headers cannot be read (error " + std::to_string(status) + ")";
    opened = true;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    const vorbis_info* info = ov_info(&file, 0);
    if (total < 0 || info == nullptr) return "the length of the Ogg Vorbis stream cannot be found";
    if (static_cast<std::uint64_t>(total) > std::numeric_limits<std::uint32_t>::max()) {
      return "the Ogg Vorbis stream is too long";
    }
    length = static_cast<std::uint64_t>(total);
    channels = static_cast<std::uint32_t>(info->channels);
    sampleRate = static_cast<double>(info->rate);
    return std::nullopt;
  }

  // vorbisfile's I/O callbacks; `client` is the State.
  static size_t ReadBytes(void* destination, size_t size, size_t count, void* client) {
    ByteSource& source = *static_cast<State*>(client)->source;
    if (size == 0) return 0;
    const std::int64_t n = source.Read(destination, size * count);
    if (n < 0) {
      // vorbisfile tells a failure from the end by errno.
      errno = EIO;
      return 0;
    }
    return static_cast<size_t>(n) / size;
  }

  static int SeekBytes(void* client, ogg_int64_t offset, int whence) {
    ByteSource& source = *static_cast<State*>(client)->source;
    const std::int64_t base = whence == SEEK_CUR   ? static_cast<std::int64_t>(source.Tell())
                              : whence == SEEK_END ? static_cast<std::int64_t>(source.Length())
                                                   : 0;
    const std::int64_t target = base + offset;
    return target >= 0 && source.Seek(static_cast<std::uint64_t>(target)) ? 0 : -1;
  }

  static long TellBytes(void* client) { return static_cast<long>(static_cast<State*>(client)->source->Tell()); }

  std::unique_ptr<ByteSource> source;
  OggVorbis_File file{};
  bool opened = false;
  std::uint64_t length = 0;
  std::uint32_t channels = 0;
  double sampleRate = 0.0;
};

OggVorbisDecoder::OggVorbisDecoder(std::unique_ptr<ByteSource> source)
    : AbstractAudioDecoder(source ? source->Name() : std::string("no source")),
      state_(std::make_unique<State>(std::move(source))) {
  const std::optional<std::string> defect = state_->Open();
  if (defect) {
    ReportUnsupported(*defect);
    return;
  }
  // Not ov_bitrate: it counts from the first audio page to the start of the last one, which
  // leaves out the last page and gives 0 for a stream of one audio page.
  const State& state = *state_;
  SetFormat({state.length, state.sampleRate, state.channels, 0,
             AverageBitRate(state.source->Length(), state.length, state.sampleRate)});
}

OggVorbisDecoder::~OggVorbisDecoder() = default;

bool OggVorbisDecoder::SeekToFrame(std::uint64_t frame) {
  return ov_pcm_seek(&state_->file, static_cast<ogg_int64_t>(frame)) == 0;
}

std::optional<std::uint64_t> OggVorbisDecoder::DecodeFrames(ChannelSet& set, std::uint64_t offset,
                                                            std::uint64_t maxFrames) {
  float** samples = nullptr;
  int link = 0;
  const int wanted = static_cast<int>(std::min<std::uint64_t>(maxFrames, 1 << 16));
  // A hole or a bad page is a damaged stream: it fails rather than skipping on.
  const long frames = ov_read_float(&state_->file, &samples, wanted, &link);
  if (frames < 0) return std::nullopt;
  const vorbis_info* info = ov_info(&state_->file, link);
  if (frames == 0 || info == nullptr) return 0;
  WritePlanar(set, offset, samples, static_cast<std::uint64_t>(frames), static_cast<std::uint32_t>(info->channels));
  return static_cast<std::uint64_t>(frames);
}

}  // namespace velmor::audio
