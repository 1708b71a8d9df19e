#include "velmor/audio/AudioDecoderFactory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

#include "velmor/audio/AiffDecoder.h"
#include "velmor/audio/ByteSource.h"
#include "velmor/audio/FFmpegDecoder.h"
#include "velmor/audio/FileInMemory.h"
#include "velmor/audio/FlacDecoder.h"
#include "velmor/audio/Mp3Decoder.h"
#include "velmor/audio/OggVorbisDecoder.h"
#include "velmor/audio/SwavDecoder.h"
#include "velmor/audio/WAVDecoder.h"
#include "velmor/logging/Log.h"

namespace velmor::audio {

namespace {

// The containers and codecs read through FFmpeg.
constexpr std::array<std::string_view, 12> kMediaExtensions = {"aac", "m4a", "mp4", "m4v", "mov", "3gp",
                                                               "avi", "dv",  "flv", "mpeg", "mpg", "alac"};

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The decoders that read through a byte source, so from files and from memory alike.
std::unique_ptr<AudioDecoder> CreateStreamDecoder(const std::string& extension, std::unique_ptr<ByteSource> source,
                                                  const std::string& codecParameter) {
  if (!source) return nullptr;
  if (extension == "flac") return std::make_unique<FlacDecoder>(std::move(source));
  if (extension == "ogg") return std::make_unique<OggVorbisDecoder>(std::move(source));
  if (extension == "mp3") return std::make_unique<Mp3Decoder>(std::move(source));
  if (std::find(kMediaExtensions.begin(), kMediaExtensions.end(), extension) != kMediaExtensions.end()) {
    return std::make_unique<FFmpegDecoder>(std::move(source), codecParameter);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<AudioDecoder> CreateAudioDecoder(const std::filesystem::path& path) {
  std::error_code error;
  // Checked first so that no decoder opens a FIFO or a device and waits on it.
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  std::string extension = path.extension().string();
  extension = LowerCase(extension.empty() ? extension : extension.substr(1));
  if (extension == "wav") return std::make_unique<WAVDecoder>(path);
  if (extension == "swav") return std::make_unique<SwavDecoder>(path);
  if (extension == "aif" || extension == "aiff" || extension == "aifc") return std::make_unique<AiffDecoder>(path);
  return CreateStreamDecoder(extension, OpenFileByteSource(path), std::string());
}

std::unique_ptr<AudioDecoder> CreateAudioDecoderFromMemory(std::shared_ptr<const FileInMemory> file,
                                                           const std::string& codecParameter) {
  if (!file) return nullptr;
  const std::string extension = LowerCase(file->GetExtension());
  if (extension.empty()) {
    VELMOR_LOG_ERROR(Audio) << "The extension for the FileInMemory has not been set";
    return nullptr;
  }
  return CreateStreamDecoder(extension, OpenMemoryByteSource(std::move(file)), codecParameter);
}

}  // namespace velmor::audio
