#pragma once

#include <atomic>
#include <cstdint>
#include <forward_list>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/SharedCommandQueue.h"
#include "velmor/audio/AudioGraph.h"
#include "velmor/audio/Renderer.h"
#include "velmor/data/DataConnection.h"
#include "velmor/thread/HighPerformanceThreadPool.h"

namespace velmor::data {
class DataRegistry;
}
namespace velmor::audio::model {
class Node;
}
namespace velmor::tidewheel {
class NodeParameterDataBindings;
struct ParameterBindingChange;
}  // namespace velmor::tidewheel
namespace velmor::tidewheel::model {
class Application;
class AudioGraph;
class Devices;
class Project;
}  // namespace velmor::tidewheel::model

namespace velmor::tidewheel::engine {

// Mirrors a project's audio-node model into the engine's real-time graph.
//
// Node controllers register the DSP nodes they make; the controller owns them, their
// connections and the bindings of their parameters to model values. Graph changes are collected
// here on the main thread and take effect only through a new execution plan, built on the main
// thread inside a render context and handed whole to the audio half (GraphControllerAudio.h),
// which sends retired contexts back to be freed here. A node that leaves the plans while it
// renders goes through a transition plan (its connections fade), then a follow-up plan without
// it, and is reset only once the transition plan came back. While a node renders, its parameter
// values, events and enable travel as commands on "Engine.Audio"; before, they apply at once.
// Main thread unless an operation says otherwise.
class GraphController : public data::DataConnection {
 public:
  class Audio;
  class Context;
  class Main;

  // Told when a node starts rendering and when parameter bindings change.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnNodeNotification(std::uint32_t nodeId) = 0;
    virtual void onBindingsChanged(const std::vector<ParameterBindingChange>& changes) = 0;
  };

  // Told of the connections added and removed whose source is the node it registered for.
  class ConnectionListener {
   public:
    virtual ~ConnectionListener() = default;
    virtual void OnConnectionAdded(const audio::Connection& connection) = 0;
    virtual void OnConnectionRemoved(const audio::Connection& connection) = 0;
  };

  enum class ConnectionChange { Added = 0, Removed = 1 };

  struct WorkerSetup {
    std::uint64_t maximumWorkerCount = 8;
    std::function<std::unique_ptr<thread::HighPerformanceThreadPool::ThreadLifetimeObserver>()> observerFactory;
  };

  // The engine stays awake for this long after any activity.
  static constexpr std::int64_t kIdleDelayNanoseconds = 5'000'000'000;

  GraphController(EngineQueues& queues, model::Application& application, model::Project& project,
                  data::DataRegistry& registry);
  ~GraphController() override;

  void Connect() override;

  // While no render cycle runs. Prepares the nodes for new sizes, builds a plan and starts the
  // "Audio Graph" workers time-critical.
  void Start(std::uint64_t bufferSize, double sampleRate, std::function<void()> renderComplete, WorkerSetup setup);
  // While no render cycle runs: stops the workers and forgets the audio state.
  void Stop();
  // Once per engine tick: builds the plan that pending changes need and frees unused nodes.
  void Tick();

  // Takes the node over; its parameters are bound to the group's values of the same names.
  void RegisterNode(std::unique_ptr<audio::Node> node, data::DataGroup& group);
  // Removes the node, after its last plan when it renders.
  void UnregisterNode(std::uint32_t nodeId);
  // Adds the connection unless a pending removal of it is taken back; true when the graph took
  // it. The source node's connection listeners are told either way.
  bool AddConnection(const audio::Connection& connection);
  void RemoveConnection(const audio::Connection& connection);

  void RegisterConnectionListener(ConnectionListener& listener, std::uint32_t nodeId);
  void UnregisterConnectionListener(ConnectionListener& listener);
  void NotifyConnectionListeners(const audio::Connection& connection, ConnectionChange change);
  void AddListener(Listener& listener) { listeners_.insert(&listener); }
  void RemoveListener(Listener& listener) { listeners_.erase(&listener); }

  void SendEventToNode(const audio::Event& event, std::uint32_t nodeId);
  // Any input thread: the event goes to the render cycle without consulting the node's state.
  void SendEventFromInputThread(const audio::Event& event, std::uint32_t nodeId);
  // Any thread: the event waits for the rest of its group; flush delivers the group.
  void PushGroupedEvent(const audio::Event& event, std::uint32_t nodeId, std::int32_t groupKey, bool flush);
  // Called by the parameter bindings when a bound value changed.
  void SetParameter(std::uint32_t parameterId, double value, std::uint32_t nodeId, std::uint32_t bindingKey);
  void SetNodeEnabled(bool enabled, std::uint32_t nodeId);
  void SetNodeRenderActive(std::uint32_t nodeId, bool active);

  bool IsValueBound(const data::DataValueBase& value) const;
  std::int32_t FindParameterIdForValue(std::uint32_t nodeId, std::int32_t valueId) const;
  std::int32_t FindParameterIdForEndpoint(std::uint32_t nodeId, const std::string& path) const;

  // Main and input threads.
  void ResetIdleTimer();
  // Steady clock, nanoseconds.
  std::int64_t GetIdleDeadline() const { return idleDeadline_.load(); }
  bool IsPlaying() const { return playing_; }
  void SetPlaying(bool playing) { playing_ = playing; }
  bool IsInputDeviceSet() const { return inputDeviceSet_; }
  bool IsInputMonitoring() const { return inputMonitoring_; }

  Audio& GetAudio() { return *audio_; }
  const audio::Graph& GetGraph() const { return graph_; }
  NodeParameterDataBindings& GetParameterBindings() { return *bindings_; }
  std::uint64_t GetBufferSize() const { return bufferSize_; }
  double GetSampleRate() const { return sampleRate_; }
  const thread::HighPerformanceThreadPool& GetWorkerPool() const { return pool_; }
  std::size_t RetainedNodeCount() const;

 private:
  friend class Audio;
  friend class Main;

  // Nodes and connections changed since the last plan, with the callback that ends the
  // transition of the plan they go into.
  struct PendingChanges {
    std::vector<std::shared_ptr<audio::Node>> nodesAdded;
    std::vector<std::shared_ptr<audio::Node>> nodesToRemove;
    std::unordered_set<audio::Connection, audio::ConnectionHash> connectionsAdded;
    std::unordered_set<audio::Connection, audio::ConnectionHash> connectionsToRemove;
    std::function<void()> transitionComplete;
    bool HasChanges() const;
  };

  // The main-thread steps around a plan (GraphControllerPlan.cpp).
  void RecreateExecutionPlan();
  std::shared_ptr<Context> BuildContext();
  audio::Renderer::FadeSets TakeFadeSets();
  void CommitGraphChanges();
  // Sets the audio graph's "AudioProcessingLatency" to the path latency up to the graph's output.
  void PublishProcessingLatency();
  void OnNodeInPlan(audio::Node& node);
  void ResetDeactivatedNodes();
  void OnTransitionComplete();

  void ApplyDirectly(audio::Node& node, std::uint32_t parameterId, double value);
  void RemoveNodeWithConnections(std::uint32_t nodeId);
  void EraseFromDeactivation(std::uint32_t nodeId);
  void MarkDirty() { dirty_ = true; }
  void OnAudioGraph(model::AudioGraph& graph, bool added);
  void OnDevices(model::Devices& devices, bool added);
  void OnSelectedAudioInputChannels(model::Devices& devices, const std::vector<std::int32_t>& channels);
  // The graph's input or output node group appeared or went.
  void OnGraphEndNode(const audio::model::Node& node, bool added, std::int32_t& storedId,
                      std::unordered_set<std::int32_t>& graphSet);

  EngineQueues& queues_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Main> main_;
  SharedCommandQueue::OwnerPair owners_;
  model::Application& application_;
  model::Project& project_;
  std::uint64_t bufferSize_ = 0;
  double sampleRate_ = 0.0;
  std::forward_list<std::shared_ptr<audio::Node>> retained_;
  audio::Graph graph_;
  PendingChanges pending_;
  bool dirty_ = false;
  bool suspended_ = false;
  std::unordered_set<std::uint32_t> toDeactivate_;
  std::unordered_set<std::uint32_t> deactivated_;
  std::unordered_set<std::uint32_t> toReset_;
  std::map<std::uint32_t, std::vector<audio::Event>> waitingEvents_;
  std::map<std::uint32_t, std::vector<audio::Event>> parkedEvents_;
  std::int32_t graphInputNodeId_ = -1;
  std::int32_t graphOutputNodeId_ = -1;
  std::multimap<std::uint32_t, ConnectionListener*> connectionListeners_;
  std::unordered_set<Listener*> listeners_;
  std::atomic<std::int64_t> idleDeadline_{0};
  bool playing_ = false;
  bool inputDeviceSet_ = false;
  bool inputMonitoring_ = false;
  thread::HighPerformanceThreadPool pool_;
  std::function<void()> renderComplete_;
  std::shared_ptr<NodeParameterDataBindings> bindings_;
};

}  // namespace velmor::tidewheel::engine
