#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "velmor/Color.h"
#include "velmor/RangeSet.h"
#include "velmor/audio/AudioCacheChunkMemory.h"
#include "velmor/audio/ChannelSet.h"
#include "velmor/metadata/Metadata.h"

namespace velmor::thread {
class Operation;
}

namespace velmor::audio {

// Decoded audio of one file or one made buffer, shared by the engine, the waveform views and
// the analysis.
//
// Design: audio (data kind 0) is held as chunks of 65,536 stereo float frames behind a table of
// atomic pointers. Readers on any thread, the audio thread included, enter by bumping an
// active-reader count, load chunk pointers and copy: no lock, no allocation. Only the main
// thread unpublishes chunks (eviction, table growth); it puts them on a retire list that it
// frees on a later turn once it sees no reader active. A worker publishes a chunk it decoded
// into an empty slot. A read that finds a chunk missing marks it wanted, so the store decodes it
// again.
//
// Derived data (decimated (min, max) levels per step and eight frequency bands per analysis
// step) is small, kept for the whole length, and guarded by its own mutex: it is read by views,
// workers and the main thread, never by the audio thread.
//
// Listeners and identifier watchers are called on the main thread only. The owner (the store or
// a caller of RequestCache) keeps the cache in a shared_ptr.
class AudioCache {
 public:
  static constexpr std::uint64_t kChunkFrames = 65536;
  static constexpr std::uint64_t kChannels = 2;
  static constexpr std::uint64_t kChunkBytes = kChunkFrames * kChannels * sizeof(float);
  static constexpr std::uint64_t kBandCount = 8;
  static_assert(kChunkFrames * kChannels == AudioCacheChunkMemory::kChunkFloats);
  using Chunk = AudioCacheChunkMemory::Chunk;

  enum DataKind : std::int32_t { kAudio = 0, kFrequency = 1, kRiaaAudio = 2 };
  // Bits of the kind mask that listeners receive.
  enum UpdateMask : std::uint32_t { kAudioMask = 1, kDecimationMask = 2, kFrequencyMask = 4, kRiaaMask = 8 };

  struct ReadResult {
    std::uint64_t count = 0;
    bool complete = false;
  };

  struct LevelValues {
    std::vector<float> values;
    int valuesPerFrame = 0;
    bool complete = false;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    // Main thread. [first, end) is clipped to the length.
    virtual void OnUpdate(std::uint32_t kinds, std::int32_t level, std::uint64_t first, std::uint64_t end) = 0;
  };

  // Main thread. The rate is frames per second (0 when unknown); the length may grow later by
  // block writes.
  AudioCache(std::string identifier, double sampleRate, std::uint64_t length);
  ~AudioCache();
  AudioCache(const AudioCache&) = delete;
  AudioCache& operator=(const AudioCache&) = delete;

  // The analysis step for a rate: 2048 above 96000, 1024 above 48000, 256 below 44100, else 512.
  static std::uint32_t StepForRate(double sampleRate);

  // Main thread: the store's key (a path, or a "cache://" identifier).
  const std::string& GetIdentifier() const { return identifier_; }
  double GetSampleRate() const { return sampleRate_; }
  // Any thread, lock-free.
  std::uint64_t GetLength() const { return length_.load(std::memory_order_acquire); }
  // 0 when the rate is 0.
  double GetLengthInSeconds() const;
  std::uint32_t GetStep() const { return step_; }
  // ceil(length / step) × 8.
  std::uint64_t GetFrequencyValueCount() const;

  // Any thread, the audio thread included for kinds 0 and 2. Kinds 0 and 2: position and count
  // are frames; the destination's first two channels get the left and right samples. Kind 1:
  // values, band-major per step, into channel 0. Frames past the length are cleared and not
  // counted; missing frames read as zeros and make the read incomplete (kind 2 is incomplete
  // until a RIAA copy exists). Any other kind gives ERROR "Unsupported audio cache type" and
  // {0, false}.
  ReadResult Read(std::int32_t kind, std::uint64_t position, ChannelSet& destination) const;
  // Not the audio thread. Level 0: one value per frame, the sample of the louder channel.
  // Level d > 0: (min, max) over both channels of each d-frame step touching
  // [first, first + count), two values per step. An absent level gives nothing and not complete.
  LevelValues ReadLevel(std::uint32_t level, std::uint64_t first, std::uint64_t count) const;
  // The decimation steps the cache keeps.
  std::set<std::uint32_t> GetDecimationLevels() const;
  std::optional<std::uint32_t> GetSmallestDecimationLevel() const;
  // Whether every chunk of the length holds audio.
  bool IsLevelReady() const;
  // Bytes of chunks held (including those waiting to be freed).
  std::uint64_t GetChunkBytes() const { return chunkBytes_.load(std::memory_order_relaxed); }

  // Main thread: writes stereo frames at `position` (mono is duplicated), growing the length
  // when the block reaches past it, then computes the derived data of the frames it completes.
  // Listeners are not told: the caller notifies (mask 1).
  void WriteBlock(std::uint64_t position, const ChannelSet& block);
  // Worker thread: copies kind 0 of `source` into this cache over the shorter length, then its
  // derived data. Polls the operation for cancellation and sets its progress. False when
  // cancelled or when the source is incomplete (what was copied stays).
  bool CopyAudioData(thread::Operation& operation, const AudioCache& source);
  // Worker thread: takes over the source's decimated levels and frequency bands where both caches
  // have the same rate and step. Copying a cache to itself gives WARNING "Attempted to copy
  // decimated data from audio cache '<id>' to itself, copy aborted." and false; so does an
  // abort request (checked between levels).
  bool CopyDecimatedData(const AudioCache& source, const std::function<bool()>& aborted);

  // Main thread. A listener must be removed before it is destroyed.
  void AddListener(Listener* listener);
  void RemoveListener(Listener* listener);
  // Main thread: tells every listener of [from, to) clipped to the length; nothing when empty.
  void NotifyListeners(std::uint32_t kinds, std::int32_t level, std::uint64_t from, std::uint64_t to);

  // Any thread. Empty until the file's metadata has been read.
  std::shared_ptr<metadata::Metadata> GetMetadata() const;
  void SetMetadata(std::shared_ptr<metadata::Metadata> metadata);
  // The metadata title when present and not empty, else the identifier's file name without
  // extension.
  std::string GetTitle() const;
  std::string GetArtist() const;
  std::map<std::uint16_t, metadata::MarkerEntry> GetCues() const;
  // The band colour at a time in seconds; (1, 0, 1, 0.8) where no frequency data exists.
  Color GetColorAt(double seconds) const;

  // Store side (main thread unless said otherwise) ---------------------------------------------

  // Calls the function with the new identifier whenever it changes; returns a handle for
  // RemoveIdentifierWatcher.
  std::uint64_t AddIdentifierWatcher(std::function<void(const std::string&)> watcher);
  void RemoveIdentifierWatcher(std::uint64_t handle);
  void SetIdentifier(std::string identifier);
  std::uint64_t GetChunkCount() const;
  // Any thread: whether chunk `index` holds audio.
  bool HasChunk(std::uint64_t index) const;
  // Any thread but the audio thread: storage for one chunk, left then right, kChunkFrames each,
  // not initialised (whoever fills it writes every frame).
  static Chunk MakeChunk();
  // Any thread: publishes a filled chunk into its empty slot; false, and the chunk dropped, when
  // the slot was taken or is out of range.
  bool PublishChunk(std::uint64_t index, Chunk chunk);
  // Any thread but the audio thread: unpublishes the chunk; it is freed once no reader can hold
  // it. False when absent.
  bool EvictChunk(std::uint64_t index);
  // Main thread: frees what was retired when no reader is active.
  void ReclaimRetired();
  // The steady-clock time of the chunk's last read or publication (0 when absent).
  std::uint64_t GetChunkAccessTime(std::uint64_t index) const;
  // Any thread: takes the set of chunks that reads found missing.
  std::vector<std::uint64_t> TakeWantedChunks();
  // Main thread: keeps these decimation steps (computing new ones needs ComputeDerived).
  // Returns whether a step was added.
  bool SetDecimationLevels(const std::set<std::uint32_t>& levels);
  // Forgets every derived value, so that ComputeDerived recomputes from the audio.
  void ResetDerived();
  // Any thread: computes decimations and frequency bands of the present frames of
  // [first, end). Returns whether it changed anything.
  bool ComputeDerived(std::uint64_t first, std::uint64_t end);
  // Whether every derived step over the length is computed.
  bool IsDerivedComplete() const;
  // The chunks whose audio the derived steps not yet computed need.
  std::set<std::uint64_t> ChunksForMissingDerived() const;

 private:
  struct ChunkTable;
  struct Derived;
  class ReaderScope;

  void EnsureCapacity(std::uint64_t chunkCount);
  // PublishChunk with the range given: chunks below chunkCount (WriteBlock publishes before the length).
  bool PublishChunkBelow(std::uint64_t index, Chunk chunk, std::uint64_t chunkCount);
  void ReplaceChunk(std::uint64_t index, Chunk chunk);
  void Retire(float* chunk);
  ReadResult ReadAudio(std::uint64_t position, ChannelSet& destination) const;
  ReadResult ReadFrequency(std::uint64_t position, ChannelSet& destination) const;
  void ComputeDecimations(std::uint64_t first, const ChannelSet& frames, std::uint64_t generation);
  // The steps whose analysis frame lies in audio held now.
  RangeSet PresentSteps(const RangeSet& steps) const;
  void ComputeFrequency(std::uint64_t first, std::uint64_t end, std::uint64_t generation);
  void ReadLevelZero(std::uint64_t first, std::uint64_t count, LevelValues& result) const;

  std::string identifier_;
  double sampleRate_;
  std::uint32_t step_;
  std::atomic<std::uint64_t> length_;
  std::atomic<ChunkTable*> table_{nullptr};
  mutable std::atomic<std::int64_t> activeReaders_{0};
  std::atomic<std::uint64_t> chunkBytes_{0};
  // Serialises whoever changes slots or replaces the table (publishing, eviction, growth), so
  // that a chunk published while the table grows is carried into the new one. Readers never
  // take it.
  std::mutex tableMutex_;
  // Unpublished chunks and tables waiting for readers to leave.
  std::mutex retireMutex_;
  std::vector<Chunk> retiredChunks_;
  std::vector<std::unique_ptr<ChunkTable>> retiredTables_;

  mutable std::mutex derivedMutex_;
  std::unique_ptr<Derived> derived_;

  mutable std::mutex metadataMutex_;
  std::shared_ptr<metadata::Metadata> metadata_;

  std::vector<Listener*> listeners_;
  std::map<std::uint64_t, std::function<void(const std::string&)>> identifierWatchers_;
  std::uint64_t nextWatcher_ = 1;
};

}  // namespace velmor::audio
