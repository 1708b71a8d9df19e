#include "AudioBenchFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace velmor::bench {

const std::filesystem::path& ScratchFolder() {
  struct Scratch {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("velmor-audio-bench-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  return scratch.path;
}

void RunCommand(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::filesystem::path SweepFile(int seconds, const std::string& format) {
  const std::string stem = "sweep-" + std::to_string(seconds);
  const auto wav = ScratchFolder() / (stem + ".wav");
  if (!std::filesystem::exists(wav)) {
    RunCommand("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth " + std::to_string(seconds) +
               " sine 100-8000 vol 0.5");
  }
  const auto path = ScratchFolder() / (stem + "." + format);
  if (std::filesystem::exists(path)) return path;
  if (format == "mp3") RunCommand("lame --quiet --cbr -b 320 '" + wav.string() + "' '" + path.string() + "'");
  else RunCommand("sox '" + wav.string() + "' '" + path.string() + "'");
  return path;
}

}  // namespace velmor::bench
