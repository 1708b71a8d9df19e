#include "velmor/audio/WAVDecoder.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "velmor/audio/AbstractAudioDecoder.h"

namespace velmor::audio {

namespace {

// The file as a stream; a failed one when it is not a regular file (a FIFO would block).
std::unique_ptr<std::istream> OpenFile(const std::filesystem::path& path) {
  auto file = std::make_unique<std::ifstream>();
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) file->open(path, std::ios::binary);
  if (!file->is_open()) file->setstate(std::ios::failbit);
  return file;
}

}  // namespace

WAVDecoder::WAVDecoder(const std::filesystem::path& path) : WAVDecoder(OpenFile(path), path.string()) {}

WAVDecoder::WAVDecoder(std::unique_ptr<std::istream> stream, std::string name)
    : valid_(stream != nullptr),
      stream_(valid_ ? std::move(stream) : std::make_unique<std::istringstream>()),
      reader_(*stream_, std::move(name)) {
  if (!valid_) return;
  reader_.ReadHeader();
  valid_ = reader_.IsValid();  // names the fault, unless the header check already did
}

bool WAVDecoder::Read(std::uint64_t start, ChannelSet& set) {
  if (!valid_) {
    FinishDelivery(set, 0);
    return false;
  }
  return reader_.ReadFrames(start, set);
}

std::uint32_t WAVDecoder::GetBitRate() const {
  const std::uint64_t bitRate = std::uint64_t{reader_.ChannelCount()} * reader_.BitsPerSample() * reader_.SampleRate();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bitRate, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace velmor::audio
