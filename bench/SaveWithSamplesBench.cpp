// Saving a project with its samples against Info-ZIP's `zip -r -6` of the same files, in the
// same run: compare BM_SaveProjectWithSamples with BM_InfoZip. The project uses about 512 MB of
// 16-bit stereo WAV files, generated once into a temporary folder. The counter
// peak_rss_growth_mb is how far the process's peak memory rose during the saves: it must not
// grow with the samples' size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/DocumentWriter.h"
#include "engine/SaveWithSamples.h"
#include "model/AudioGraph.h"
#include "model/Decks.h"
#include "model/Project.h"
#include "velmor/data/DataValue.h"

namespace {

namespace fs = std::filesystem;
using velmor::tidewheel::SamplePaths;

constexpr int kFiles = 16;
constexpr std::uint32_t kBytesPerFile = 32u << 20;

// Samples below a temporary folder, removed at exit.
class BenchSamples {
 public:
  BenchSamples() : folder_(fs::temp_directory_path() / ("velmor-bench-samples-" + std::to_string(getpid()))) {
    fs::create_directories(folder_ / "samples");
    for (int i = 0; i < kFiles; ++i) {
      paths_.push_back((folder_ / "samples" / ("loop " + std::to_string(i) + ".wav")).string());
      WriteWav(paths_.back(), static_cast<unsigned>(i));
    }
  }
  ~BenchSamples() { fs::remove_all(folder_); }

  const fs::path& Folder() const { return folder_; }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  // A tone with noise, as compressible as recorded audio roughly is.
  static void WriteWav(const std::string& path, unsigned seed) {
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + kBytesPerFile);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(kBytesPerFile);
    std::minstd_rand noise(seed);
    std::vector<std::int16_t> block(1 << 16);
    for (std::uint32_t written = 0; written < kBytesPerFile; written += block.size() * 2) {
      for (std::size_t i = 0; i < block.size(); ++i) {
        const double t = static_cast<double>(written / 2 + i) / 88200.0;
        block[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * M_PI * 220.0 * t) +
                                             static_cast<int>(noise() % 512) - 256);
      }
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
    }
  }

  fs::path folder_;
  std::vector<std::string> paths_;
};

const BenchSamples& Samples() {
  static const BenchSamples samples;
  return samples;
}

class FixedDocument : public velmor::tidewheel::DocumentWriter {
 public:
  velmor::format::UserFileWriteResult WriteProject(const velmor::tidewheel::model::Project&, const SamplePaths&,
                                                   const std::string&, const std::string&, std::string& text) override {
    text = "{\"version\": 73}";
    return velmor::format::UserFileWriteResult::Success;
  }
  velmor::format::UserFileWriteResult WriteDeck(const velmor::tidewheel::model::Project&,
                                                const velmor::tidewheel::model::DeckChannel&, const SamplePaths&,
                                                const std::string&, const std::string&, std::string& text) override {
    text = "{}";
    return velmor::format::UserFileWriteResult::Success;
  }
};

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_SaveProjectWithSamples(benchmark::State& state) {
  namespace model = velmor::tidewheel::model;
  const BenchSamples& samples = Samples();
  model::Project project;
  auto* graph = project.AddChild(std::make_unique<model::AudioGraph>());
  for (const std::string& path : samples.Paths()) {
    auto* channel = graph->AddChild(std::make_unique<model::DeckChannel>());
    velmor::data::GetTypedValue<std::string>(*channel, "Type")->Set("Sample", nullptr);
    auto* deck = channel->AddChild(std::make_unique<model::SourceDeck>());
    velmor::data::GetTypedValue<std::string>(*deck, "SourceSongFilePath")->Set(path, nullptr);
  }
  FixedDocument writer;
  const std::string archive = (samples.Folder() / "Song.zip").string();
  const long before = PeakRssKilobytes();
  for (auto _ : state) {
    if (velmor::tidewheel::SaveProjectWithSamples(writer, project, archive, "", false) !=
        velmor::tidewheel::SaveWithSamplesResult::Saved) {
      state.SkipWithError("the save failed");
    }
  }
  state.counters["peak_rss_growth_mb"] = static_cast<double>(PeakRssKilobytes() - before) / 1024.0;
  fs::remove(archive);
}
BENCHMARK(BM_SaveProjectWithSamples)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

void BM_InfoZip(benchmark::State& state) {
  const BenchSamples& samples = Samples();
  const std::string command = "cd '" + samples.Folder().string() + "' && rm -f Song.zip && zip -q -r -6 Song.zip samples";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("zip failed");
  }
  fs::remove(samples.Folder() / "Song.zip");
}
BENCHMARK(BM_InfoZip)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

}  // namespace
