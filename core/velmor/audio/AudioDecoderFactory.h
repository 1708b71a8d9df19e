#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "velmor/audio/AudioDecoder.h"

namespace velmor::audio {

class FileInMemory;

// The decoder for a file, chosen by its extension (case-insensitive), or null when the file
// is missing, not a regular file, or of a format no decoder reads. A file of a known format
// whose contents are unusable still gets a decoder, which reports IsValid() false.
std::unique_ptr<AudioDecoder> CreateAudioDecoder(const std::filesystem::path& path);

// The decoder for a download held in memory, chosen by the file's extension text ("FLAC",
// "AAC" or "MP3"); codecParameter is handed to the decoder of AAC. Null, with an ERROR,
// when the extension was never set; null when no decoder reads it.
std::unique_ptr<AudioDecoder> CreateAudioDecoderFromMemory(std::shared_ptr<const FileInMemory> file,
                                                           const std::string& codecParameter);

}  // namespace velmor::audio
