// velmor-render: renders an audio graph description offline into a 32-bit float WAV file.

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "render/OfflineRender.h"
#include "render/RenderDescription.h"
#include "render/WavFiles.h"
#include "velmor/filesystem/Files.h"

namespace {

constexpr const char* kHelp = R"(Usage: velmor-render --graph GRAPH.json --output OUT.wav [options]

Renders the graph block by block on the worker pool and writes the output node's channels as a
32-bit float WAV file.

Options:
  --graph FILE        graph description (required)
  --output FILE       output WAV file (required)
  --input FILE        WAV file fed to the input node (its rate must equal --rate)
  --script FILE       actions between and within blocks
  --blocks N          blocks to render (default: enough for the input, else 1)
  --rate HZ           sample rate (default 48000)
  --block-size N      frames per block (default 256)
  --workers N         worker threads (default 1)
  --graph-json FILE   the graph's JSON description after each plan build, one per line
  --reports FILE      the parameter changes the nodes report, one per line
  --help              this text

Graph description (node ids are positions in "nodes", from 0):
  {"nodes": [{"key": "render.gain", "channels": 2, "parameters": {"1": 0.5}}, ...],
   "connections": [{"from": 0, "from_port": 0, "to": 1, "to_port": 0, "type": "audio",
                    "channels": 2}, ...],
   "input": 0, "output": 1}
  "type" is "audio" (default) or "event"; "channels": n stands for n mono connections on
  consecutive ports; ports default to 0. Parameters are set before the node goes live.
  Keys: render.gain (parameter 1 Gain), render.mixer (2 x channels inputs summed pairwise
  into channels outputs), render.latency (parameter 1 Latency in frames, reported); the
  engine's stereo nodes: passThrough, gain (1 Gain), pan (1 Position), comboFilter (1 Value),
  isolatorEQ (1-3 Low/Mid/HighGain, 4-6 Low/Mid/HighKill).

Script:
  {"actions": [
     {"block": 2, "frame": 10, "node": 1, "parameter": 1, "value": 0.25},
     {"block": 4, "node": 1, "enabled": false},
     {"block": 6, "connect": {"from": 0, "to": 2, "channels": 2}},
     {"block": 9, "disconnect": {"from": 0, "to": 2, "channels": 2}}]}
  Parameter events take effect at their frame of the block; enabling applies before the
  block; connections fade in or out over 5 ms from the block on.
)";

struct Options {
  std::map<std::string, std::string> values;
  std::optional<std::string> Get(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
};

int Fail(const std::string& message) {
  std::cerr << "velmor-render: " << message << "\n";
  return EXIT_FAILURE;
}

std::optional<std::uint64_t> Count(const Options& options, const std::string& name, std::uint64_t fallback,
                                   std::uint64_t minimum) {
  const auto text = options.Get(name);
  if (!text) return fallback;
  try {
    std::size_t end = 0;
    const auto value = std::stoull(*text, &end);
    if (end == text->size() && value >= minimum && value <= 1'000'000'000) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

bool WriteLines(const std::optional<std::string>& path, const std::vector<std::string>& lines) {
  if (!path) return true;
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return velmor::filesystem::WriteFile(*path, text);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help") {
      std::cout << kHelp;
      return EXIT_SUCCESS;
    }
    static const char* const kNames[] = {"--graph", "--output", "--input", "--script", "--blocks", "--rate",
                                         "--block-size", "--workers", "--graph-json", "--reports"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames) || i + 1 >= argc) {
      return Fail("unknown option or missing value: " + name + " (see --help)");
    }
    options.values[name] = argv[++i];
  }
  const auto graphPath = options.Get("--graph");
  const auto outputPath = options.Get("--output");
  if (!graphPath || !outputPath) return Fail("--graph and --output are required (see --help)");

  velmor::render::RenderSettings settings;
  const auto blockSize = Count(options, "--block-size", 256, 1);
  const auto workers = Count(options, "--workers", 1, 1);
  const auto rate = Count(options, "--rate", 48000, 1000);
  if (!blockSize || *blockSize > 65536 || !workers || *workers > 64 || !rate || *rate > 768000) {
    return Fail("--block-size (1 to 65536), --workers (1 to 64) and --rate (1000 to 768000) take whole numbers");
  }
  settings.blockSize = *blockSize;
  settings.workers = *workers;
  settings.sampleRate = static_cast<double>(*rate);

  std::string error;
  const auto graph = velmor::render::ParseGraphDescription(velmor::filesystem::ReadFile(*graphPath), error);
  if (!graph) return Fail(*graphPath + ": " + error);
  std::vector<velmor::render::ScriptAction> script;
  if (const auto scriptPath = options.Get("--script")) {
    auto parsed = velmor::render::ParseScript(velmor::filesystem::ReadFile(*scriptPath), error);
    if (!parsed) return Fail(*scriptPath + ": " + error);
    script = std::move(*parsed);
  }
  velmor::render::WavAudio input;
  if (const auto inputPath = options.Get("--input")) {
    auto read = velmor::render::ReadWav(*inputPath, error);
    if (!read) return Fail(error);
    if (read->sampleRate != settings.sampleRate) return Fail(*inputPath + ": its sample rate differs from --rate");
    input = std::move(*read);
  }
  const std::uint64_t inputFrames = input.channels.empty() ? 0 : input.channels[0].size();
  const auto blocks = Count(options, "--blocks", std::max<std::uint64_t>(1, (inputFrames + *blockSize - 1) / *blockSize), 1);
  if (!blocks || *blocks * *blockSize > (std::uint64_t{1} << 30)) return Fail("--blocks takes a whole number (at most 2^30 frames)");
  settings.blocks = *blocks;

  velmor::render::OfflineRender render(*graph, settings);
  const auto result = render.Run(script, input.channels, error);
  if (!result) return Fail(error);
  const velmor::render::WavAudio output{settings.sampleRate, result->output};
  if (!velmor::render::WriteWav(*outputPath, output, error)) return Fail(error);
  if (!WriteLines(options.Get("--graph-json"), result->graphJson) || !WriteLines(options.Get("--reports"), result->reports)) {
    return Fail("cannot write the JSON or report file");
  }
  return EXIT_SUCCESS;
}
