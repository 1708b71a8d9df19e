#include "velmor/audio/FFmpegDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace velmor::audio {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// Decoded before the frame a seek aims at and thrown away, so that the decoder's state
// (overlap, bit reservoir, spectral band replication) is what a read from the start has there.
constexpr std::int64_t kSeekPrerollFrames = 8192;
// Seeks that land after their target are retried this often from further back, then from the start.
constexpr int kSeekAttempts = 4;

// FFmpeg logs to stderr by default; its failures reach our log through our own messages.
void SilenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int ReadBytes(void* opaque, std::uint8_t* destination, int size) {
  const std::int64_t n = static_cast<ByteSource*>(opaque)->Read(destination, static_cast<std::size_t>(size));
  if (n < 0) return AVERROR(EIO);
  if (n == 0) return AVERROR_EOF;
  return static_cast<int>(n);
}

std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return static_cast<std::int64_t>(source->Length());
  const std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<std::int64_t>(source->Tell())
                                                 : static_cast<std::int64_t>(source->Length());
  const std::int64_t target = base + offset;
  if (target < 0 || !source->Seek(static_cast<std::uint64_t>(target))) return AVERROR(EINVAL);
  return target;
}

}  // namespace

struct FFmpegDecoder::Library {
  Library() = default;
  ~Library() {
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // A frame's first sample as a frame index of the stream, or nothing without a timestamp.
  std::optional<std::int64_t> FrameIndex(const AVFrame& decoded) const {
    const std::int64_t pts = decoded.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return std::nullopt;
    return av_rescale_q(pts - startTime, stream->time_base, AVRational{1, codec->sample_rate});
  }

  // The timestamp of the stream's first packet, priming included, so that a rewind decodes
  // what a read from the start does.
  std::int64_t FirstTimestamp() const {
    const AVIndexEntry* first = avformat_index_get_entry(stream, 0);
    return first != nullptr ? std::min(first->timestamp, startTime) : startTime;
  }

  // A stream timestamp of frame index `frame`.
  std::int64_t Timestamp(std::int64_t frame) const {
    return startTime + av_rescale_q(frame, AVRational{1, codec->sample_rate}, stream->time_base);
  }

  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  std::int64_t startTime = 0;
  // The input the resampler was set up for.
  int resamplerFormat = AV_SAMPLE_FMT_NONE;
  AVChannelLayout outputLayout{};
  bool draining = false;
};

FFmpegDecoder::FFmpegDecoder(std::unique_ptr<ByteSource> source, std::string codecParameter)
    : AbstractAudioDecoder(source ? source->Name() : std::string()), source_(std::move(source)) {
  SilenceLibraryLog();
  const std::optional<std::string> defect = Open(codecParameter);
  if (defect) ReportUnsupported(*defect);
  else SetFormat({length_, sampleRate_, channels_, 0, bitRate_});
}

FFmpegDecoder::~FFmpegDecoder() {
  if (library_) av_channel_layout_uninit(&library_->outputLayout);
}

std::optional<std::string> FFmpegDecoder::Open(const std::string& codecParameter) {
  if (!source_) return "the file cannot be opened";
  library_ = std::make_unique<Library>();
  Library& library = *library_;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return "out of memory";
  library.io = avio_alloc_context(buffer, kIoBufferBytes, 0, source_.get(), ReadBytes, nullptr, SeekBytes);
  if (library.io == nullptr) {
    av_free(buffer);
    return "out of memory";
  }
  library.format = avformat_alloc_context();
  if (library.format == nullptr) return "out of memory";
  library.format->pb = library.io;
  library.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* hint = codecParameter.empty() ? nullptr : av_find_input_format(codecParameter.c_str());
  if (avformat_open_input(&library.format, nullptr, hint, nullptr) < 0) return "not a known audio or video format";
  if (avformat_find_stream_info(library.format, nullptr) < 0) return "the header is damaged";
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(library.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index < 0) return index == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio" : "no audio stream";
  library.stream = library.format->streams[index];
  library.codec = avcodec_alloc_context3(decoder);
  if (library.codec == nullptr || avcodec_parameters_to_context(library.codec, library.stream->codecpar) < 0) {
    return "out of memory";
  }
  library.codec->pkt_timebase = library.stream->time_base;
  if (avcodec_open2(library.codec, decoder, nullptr) < 0) return "its audio decoder cannot be opened";
  library.packet = av_packet_alloc();
  library.frame = av_frame_alloc();
  if (library.packet == nullptr || library.frame == nullptr) return "out of memory";
  const int channels = library.codec->ch_layout.nb_channels;
  if (library.codec->sample_rate <= 0 || channels <= 0) return "the audio stream has no sample rate or channels";
  if (library.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&library.outputLayout, channels);
  } else if (av_channel_layout_copy(&library.outputLayout, &library.codec->ch_layout) < 0) {
    return "out of memory";
  }
  library.startTime = library.stream->start_time == AV_NOPTS_VALUE ? 0 : library.stream->start_time;
  channels_ = static_cast<std::uint32_t>(channels);
  sampleRate_ = library.codec->sample_rate;
  const std::optional<std::uint64_t> length = CountFrames();
  if (!length) return "the audio stream cannot be read";
  if (*length == 0) return "the audio stream holds no samples";
  length_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(*length, std::numeric_limits<std::uint32_t>::max()));
  const std::int64_t stated = library.stream->codecpar->bit_rate > 0 ? library.stream->codecpar->bit_rate
                                                                     : library.format->bit_rate;
  bitRate_ = stated > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(stated, std::numeric_limits<std::uint32_t>::max()))
                        : AverageBitRate(source_->Length(), *length, sampleRate_);
  return std::nullopt;
}

std::optional<std::uint64_t> FFmpegDecoder::CountFrames() {
  Library& library = *library_;
  const AVRational frameBase{1, library.codec->sample_rate};
  // The stream's own duration is exact (edit lists applied) when the container states it.
  if (library.format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM &&
      library.stream->duration != AV_NOPTS_VALUE && library.stream->duration > 0) {
    return static_cast<std::uint64_t>(av_rescale_q(library.stream->duration, library.stream->time_base, frameBase));
  }
  // Otherwise it is an estimate: count the packets instead. The source is local or wholly in
  // memory, and the reads are bounded by its length.
  std::int64_t end = library.startTime;
  for (int result; (result = av_read_frame(library.format, library.packet)) != AVERROR_EOF;) {
    if (result < 0) return std::nullopt;
    std::int64_t packetEnd = 0;
    // Time stamps come from the file: one that would overflow is not counted.
    if (library.packet->stream_index == library.stream->index && library.packet->pts != AV_NOPTS_VALUE &&
        library.packet->duration >= 0 &&
        !__builtin_add_overflow(library.packet->pts, library.packet->duration, &packetEnd)) {
      end = std::max(end, packetEnd);
    }
    av_packet_unref(library.packet);
  }
  std::int64_t span = 0;
  if (__builtin_sub_overflow(end, library.startTime, &span)) return std::nullopt;
  return static_cast<std::uint64_t>(std::max<std::int64_t>(0, av_rescale_q(span, library.stream->time_base, frameBase)));
}

bool FFmpegDecoder::SeekToFrame(std::uint64_t frame) {
  Library& library = *library_;
  const auto target = static_cast<std::int64_t>(frame);
  for (int attempt = 0; attempt <= kSeekAttempts; ++attempt) {
    const std::int64_t from =
        attempt == kSeekAttempts ? 0 : std::max<std::int64_t>(0, target - (kSeekPrerollFrames << attempt));
    const std::int64_t timestamp = from == 0 ? library.FirstTimestamp() : library.Timestamp(from);
    if (avformat_seek_file(library.format, library.stream->index, std::numeric_limits<std::int64_t>::min(), timestamp,
                           timestamp, 0) < 0) {
      return false;
    }
    avcodec_flush_buffers(library.codec);
    library.draining = false;
    pendingFrames_ = 0;
    pendingOffset_ = 0;
    const std::optional<bool> decoded = DecodeNextFrame();
    if (!decoded || !*decoded) return false;
    // From the start, the first frame is frame 0 whatever its timestamp says.
    const std::optional<std::int64_t> first = from == 0 ? 0 : library.FrameIndex(*library.frame);
    if (!first) return false;
    if (*first > target) continue;
    // Skip whole frames until the target is in the pending one, then the samples before it.
    std::int64_t at = *first;
    while (at + static_cast<std::int64_t>(pendingFrames_) <= target) {
      at += static_cast<std::int64_t>(pendingFrames_);
      const std::optional<bool> next = DecodeNextFrame();
      if (!next || !*next) return false;
    }
    pendingOffset_ = static_cast<std::uint64_t>(target - at);
    return true;
  }
  return false;
}

std::optional<bool> FFmpegDecoder::DecodeNextFrame() {
  Library& library = *library_;
  for (;;) {
    const int received = avcodec_receive_frame(library.codec, library.frame);
    if (received == 0) {
      if (library.frame->nb_samples <= 0) continue;
      return ConvertFrame() ? std::optional<bool>(true) : std::nullopt;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) return std::nullopt;
    const int read = av_read_frame(library.format, library.packet);
    if (read == AVERROR_EOF) {
      if (library.draining) return false;
      library.draining = true;
      if (avcodec_send_packet(library.codec, nullptr) < 0) return false;
      continue;
    }
    if (read < 0) return std::nullopt;
    const bool ours = library.packet->stream_index == library.stream->index;
    const int sent = ours ? avcodec_send_packet(library.codec, library.packet) : 0;
    av_packet_unref(library.packet);
    if (sent < 0) return std::nullopt;
  }
}

bool FFmpegDecoder::ConvertFrame() {
  Library& library = *library_;
  const AVFrame& frame = *library.frame;
  // The stream's layout and rate are the decoder's for its whole life.
  if (frame.sample_rate != library.codec->sample_rate || frame.ch_layout.nb_channels != static_cast<int>(channels_)) {
    return false;
  }
  if (library.resampler == nullptr || library.resamplerFormat != frame.format) {
    swr_free(&library.resampler);
    // The 5.1 API takes the layouts as non-const; it only reads them.
    auto* input = const_cast<AVChannelLayout*>(
        frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ? &library.outputLayout : &frame.ch_layout);
    if (swr_alloc_set_opts2(&library.resampler, &library.outputLayout, AV_SAMPLE_FMT_FLT, library.codec->sample_rate,
                            input, static_cast<AVSampleFormat>(frame.format), library.codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(library.resampler) < 0) {
      return false;
    }
    library.resamplerFormat = frame.format;
  }
  const std::size_t samples = static_cast<std::size_t>(frame.nb_samples) * channels_;
  if (pending_.size() < samples) pending_.resize(samples);
  auto* output = reinterpret_cast<std::uint8_t*>(pending_.data());
  const int converted = swr_convert(library.resampler, &output, frame.nb_samples,
                                    const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
  if (converted < 0) return false;
  pendingFrames_ = static_cast<std::uint64_t>(converted);
  pendingOffset_ = 0;
  return true;
}

std::optional<std::uint64_t> FFmpegDecoder::DecodeFrames(ChannelSet& set, std::uint64_t offset,
                                                         std::uint64_t maxFrames) {
  if (pendingOffset_ >= pendingFrames_) {
    const std::optional<bool> decoded = DecodeNextFrame();
    if (!decoded) return std::nullopt;
    if (!*decoded) return 0;
  }
  const std::uint64_t frames = std::min(maxFrames, pendingFrames_ - pendingOffset_);
  WriteInterleaved(set, offset, pending_.data() + pendingOffset_ * channels_, frames, channels_);
  pendingOffset_ += frames;
  return frames;
}

}  // namespace velmor::audio
