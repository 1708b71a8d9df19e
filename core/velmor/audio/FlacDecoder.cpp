#include "velmor/audio/FlacDecoder.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace velmor::audio {

namespace {

struct StreamDecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

}  // namespace

struct FlacDecoder::State {
  explicit State(std::unique_ptr<ByteSource> byteSource) : source(std::move(byteSource)) {}

  std::unique_ptr<ByteSource> source;
  std::unique_ptr<FLAC__StreamDecoder, StreamDecoderDeleter> decoder;
  bool hasStreamInfo = false;
  std::uint64_t length = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t channels = 0;
  std::uint32_t bitsPerSample = 0;
  // The last decoded block: its first two channels as floats, delivered up to `next`.
  std::array<std::vector<float>, 2> block;
  std::uint64_t blockStart = 0;
  std::uint64_t blockFrames = 0;
  std::uint64_t next = 0;
  // Set by any decode or I/O error; the callbacks then abort, so that libFLAC does not
  // resync over a damaged rest of the stream. A seek clears it.
  bool failed = false;

  // Opens the stream and reads its header; the defect when it is not a usable FLAC stream.
  std::optional<std::string> Open() {
    if (!source) return "the file cannot be opened";
    decoder.reset(FLAC__stream_decoder_new());
    if (!decoder ||
        FLAC__stream_decoder_init_stream(decoder.get(), ReadBytes, SeekBytes, TellBytes, LengthBytes, AtEnd, WriteBlock,
                                         TakeStreamInfo, NoteError, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
      return "the FLAC decoder cannot be made";
    }
    if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) || failed || !hasStreamInfo) {
      return "not a FLAC stream";
    }
    if (length == 0) return "the FLAC stream does not state its length";
    if (length > std::numeric_limits<std::uint32_t>::max()) return "the FLAC stream is too long";
    return std::nullopt;
  }

  // libFLAC's callbacks; `client` is the State.
  static FLAC__StreamDecoderReadStatus ReadBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                 void* client) {
    auto& state = *static_cast<State*>(client);
    if (state.failed) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    const std::int64_t n = state.source->Read(buffer, *bytes);
    if (n < 0) {
      state.failed = true;
      return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    const bool end = n == 0 && *bytes > 0;
    *bytes = static_cast<size_t>(n);
    return end ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  }

  static FLAC__StreamDecoderSeekStatus SeekBytes(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client) {
    auto& state = *static_cast<State*>(client);
    return state.source->Seek(offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
  }

  static FLAC__StreamDecoderTellStatus TellBytes(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client) {
    *offset = static_cast<State*>(client)->source->Tell();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }

  static FLAC__StreamDecoderLengthStatus LengthBytes(const FLAC__StreamDecoder*, FLAC__uint64* length, void* client) {
    *length = static_cast<State*>(client)->source->Length();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
  }

  static FLAC__bool AtEnd(const FLAC__StreamDecoder*, void* client) {
    const ByteSource& source = *static_cast<State*>(client)->source;
    return source.Tell() >= source.Length();
  }

  // Keeps the block's first two channels as floats (integers over 2^(bits − 1), exact for up
  // to 24 bits).
  static FLAC__StreamDecoderWriteStatus WriteBlock(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                   const FLAC__int32* const buffer[], void* client) {
    auto& state = *static_cast<State*>(client);
    if (state.failed || frame->header.channels != state.channels) {
      state.failed = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const std::uint32_t frames = frame->header.blocksize;
    const float scale = std::ldexp(1.0f, -static_cast<int>(frame->header.bits_per_sample - 1));
    for (std::uint32_t c = 0; c < std::min<std::uint32_t>(state.channels, 2); ++c) {
      auto& samples = state.block[c];
      // A block larger than the header announced; FLAC blocks stay below 65536 frames.
      if (samples.size() < frames) samples.resize(frames);
      for (std::uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(buffer[c][i]) * scale;
    }
    state.blockStart = frame->header.number.sample_number;
    state.blockFrames = frames;
    state.next = 0;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }

  static void TakeStreamInfo(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    auto& state = *static_cast<State*>(client);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    state.hasStreamInfo = true;
    state.length = info.total_samples;
    state.sampleRate = info.sample_rate;
    state.channels = info.channels;
    state.bitsPerSample = info.bits_per_sample;
    for (std::uint32_t c = 0; c < std::min<std::uint32_t>(state.channels, 2); ++c)
      state.block[c].resize(info.max_blocksize);
  }

  static void NoteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
    static_cast<State*>(client)->failed = true;
  }
};

FlacDecoder::FlacDecoder(std::unique_ptr<ByteSource> source)
    : AbstractAudioDecoder(source ? source->Name() : std::string("no source")),
      state_(std::make_unique<State>(std::move(source))) {
  const std::optional<std::string> defect = state_->Open();
  if (defect) {
    ReportUnsupported(*defect);
    return;
  }
  const State& state = *state_;
  SetFormat({state.length, static_cast<double>(state.sampleRate), state.channels, state.bitsPerSample,
             AverageBitRate(state.source->Length(), state.length, state.sampleRate)});
}

FlacDecoder::~FlacDecoder() = default;

bool FlacDecoder::SeekToFrame(std::uint64_t frame) {
  State& state = *state_;
  FLAC__StreamDecoder* decoder = state.decoder.get();
  state.failed = false;
  state.blockFrames = 0;
  state.next = 0;
  // An aborted or failed decoder seeks again only after a flush.
  if (FLAC__stream_decoder_get_state(decoder) > FLAC__STREAM_DECODER_END_OF_STREAM) {
    FLAC__stream_decoder_flush(decoder);
  }
  // libFLAC hands over the block that holds the frame, cut to start at it.
  const bool sought = FLAC__stream_decoder_seek_absolute(decoder, frame) && !state.failed;
  if (!sought) FLAC__stream_decoder_flush(decoder);
  return sought && state.blockFrames > 0 && state.blockStart == frame;
}

std::optional<std::uint64_t> FlacDecoder::DecodeFrames(ChannelSet& set, std::uint64_t offset, std::uint64_t maxFrames) {
  State& state = *state_;
  FLAC__StreamDecoder* decoder = state.decoder.get();
  // Every turn reads on through the stream or ends it, so this stops at the latest at its end.
  while (state.next == state.blockFrames) {
    const FLAC__StreamDecoderState status = FLAC__stream_decoder_get_state(decoder);
    if (status == FLAC__STREAM_DECODER_END_OF_STREAM) return 0;
    if (state.failed || status > FLAC__STREAM_DECODER_END_OF_STREAM) return std::nullopt;
    FLAC__stream_decoder_process_single(decoder);
  }
  const std::uint64_t frames = std::min(maxFrames, state.blockFrames - state.next);
  const float* channels[2] = {state.block[0].data() + state.next,
                              state.channels > 1 ? state.block[1].data() + state.next : nullptr};
  WritePlanar(set, offset, channels, frames, std::min<std::uint32_t>(state.channels, 2));
  state.next += frames;
  return frames;
}

}  // namespace velmor::audio
