#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "render/RenderDescription.h"
#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/Renderer.h"
#include "velmor/thread/HighPerformanceThreadPool.h"

namespace velmor::render {

struct RenderSettings {
  double sampleRate = 48000.0;
  std::uint64_t blockSize = 256;
  std::uint64_t blocks = 0;
  std::uint64_t workers = 1;
};

struct RenderResult {
  std::vector<std::vector<float>> output;  // the output node's channels
  std::vector<std::string> graphJson;      // the graph's description after each build
  std::vector<std::string> reports;        // "block B node N parameter P value V", per block by node
};

// Plays the graph's owner: builds the graph and its plans on the calling thread, runs the blocks
// on a pool of workers, applies the script between blocks and collects the output node's audio.
class OfflineRender {
 public:
  OfflineRender(const GraphDescription& description, RenderSettings settings);
  ~OfflineRender();
  OfflineRender(const OfflineRender&) = delete;
  OfflineRender& operator=(const OfflineRender&) = delete;

  // Renders; input holds the device input's channels (missing frames and channels are silent).
  // Nothing, with error set, for an unknown node key or a refused connection.
  std::optional<RenderResult> Run(const std::vector<ScriptAction>& script, const std::vector<std::vector<float>>& input,
                                  std::string& error);

 private:
  // Collects what the nodes report on the render threads, without allocating: reports beyond
  // the capacity of one block are dropped.
  class ReportListener : public audio::Node::Listener {
   public:
    void OnParameterChanged(std::int32_t nodeId, std::uint32_t parameterId, double value) override;
    // Between blocks: appends the block's reports, ordered by node, and empties the list.
    void Drain(std::uint64_t block, std::vector<std::string>& lines);

   private:
    struct Report {
      std::int32_t node;
      std::uint32_t parameter;
      double value;
    };
    std::array<Report, 4096> reports_{};
    std::atomic<std::size_t> count_{0};
  };

  bool CreateGraph(std::string& error);
  bool ApplyAction(const ScriptAction& action, bool& rebuild, std::string& error);
  void Rebuild();
  void FeedInput(std::uint64_t block, const std::vector<std::vector<float>>& input);
  void RunCycle();
  void CollectOutput();
  void FinishFades();

  const GraphDescription& description_;
  RenderSettings settings_;
  RenderResult result_;
  audio::Graph graph_;
  std::vector<std::shared_ptr<audio::Node>> nodes_;
  audio::EventBufferTable events_;
  ReportListener listener_;
  audio::Renderer::FadeSets fades_;
  std::vector<audio::Connection> fadingOut_;
  std::uint64_t generation_ = 0;
  std::atomic<std::uint64_t> fadesCompletedGeneration_{0};
  std::binary_semaphore cycleDone_{0};
  std::unique_ptr<audio::Renderer> renderer_;
  std::unique_ptr<thread::HighPerformanceThreadPool> pool_;
};

}  // namespace velmor::render
