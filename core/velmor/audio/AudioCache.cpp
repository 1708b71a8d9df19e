#include "velmor/audio/AudioCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "velmor/audio/OctaveBandAnalyser.h"
#include "velmor/logging/EscapeForLog.h"
#include "velmor/logging/Log.h"
#include "velmor/thread/Operation.h"

namespace velmor::audio {

namespace {

constexpr float kNoMinimum = std::numeric_limits<float>::infinity();

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::uint64_t NowTicks() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A chunk-sized stereo scratch area per thread: derived data is computed on workers chunk by
// chunk, and a fresh buffer per chunk costs more than the computation.
ChannelSet Scratch(std::uint64_t frames) {
  thread_local ChannelBuffer buffer(AudioCache::kChannels, AudioCache::kChunkFrames);
  ChannelSet set = buffer.GetChannelSet();
  set.frameCount = std::min(frames, set.frameCount);
  return set;
}

// Whether the set holds all of [start, end).
bool Covers(const RangeSet& set, std::uint64_t start, std::uint64_t end) {
  if (start >= end) return true;
  const RangeSet clipped = set.Clip({start, end});
  return clipped.Ranges().size() == 1 && clipped.Ranges()[0] == RangeSet::Range{start, end};
}

// The pending text when set, else the file's.
std::string EffectiveText(const metadata::Attribute<std::string>& pending,
                          const metadata::Attribute<std::string>& fromFile, bool loaded) {
  if (pending.is_set) return pending.value;
  return loaded && fromFile.is_set ? fromFile.value : std::string();
}

// Per frame, the lower and the higher sample of the two channels; kept per thread like the
// scratch frames.
struct Envelope {
  const float* lows;
  const float* highs;
};

Envelope FrameEnvelope(const ChannelSet& frames) {
  thread_local std::vector<float> lows;
  thread_local std::vector<float> highs;
  lows.resize(frames.frameCount);
  highs.resize(frames.frameCount);
  const float* left = frames.channels[0];
  const float* right = frames.channels[1];
  for (std::uint64_t i = 0; i < frames.frameCount; ++i) {
    lows[i] = left[i] < right[i] ? left[i] : right[i];
    highs[i] = left[i] > right[i] ? left[i] : right[i];
  }
  return {lows.data(), highs.data()};
}

// The (min, max) pairs, over both channels, of the `level`-frame steps touching the `count`
// frames from `first` whose envelope is given.
std::vector<float> PairsFromFrames(std::uint64_t first, std::uint64_t count, const Envelope& envelope,
                                   std::uint32_t level) {
  const std::uint64_t end = first + count;
  std::vector<float> pairs;
  pairs.reserve(2 * (CeilDiv(end, level) - first / level));
  for (std::uint64_t step = first / level; step * level < end; ++step) {
    const std::uint64_t from = std::max(first, step * level) - first;
    const std::uint64_t to = std::min(end, (step + 1) * level) - first;
    float low = kNoMinimum;
    float high = -kNoMinimum;
    for (std::uint64_t i = from; i < to; ++i) {
      const float lower = envelope.lows[i];
      const float higher = envelope.highs[i];
      low = lower < low ? lower : low;
      high = higher > high ? higher : high;
    }
    pairs.push_back(low);
    pairs.push_back(high);
  }
  return pairs;
}

// The same pairs for `level` from those of `finer`, a divisor of it, over the same frames.
std::vector<float> PairsFromFiner(std::uint64_t first, std::uint64_t end, std::uint32_t level, std::uint32_t finer,
                                  const std::vector<float>& finerPairs) {
  const std::uint64_t ratio = level / finer;
  const std::uint64_t finerFirst = first / finer;
  const std::uint64_t finerEnd = finerFirst + finerPairs.size() / 2;
  std::vector<float> pairs;
  pairs.reserve(2 * (CeilDiv(end, level) - first / level));
  for (std::uint64_t step = first / level; step * level < end; ++step) {
    float low = kNoMinimum;
    float high = -kNoMinimum;
    for (std::uint64_t i = std::max(step * ratio, finerFirst); i < std::min((step + 1) * ratio, finerEnd); ++i) {
      low = std::min(low, finerPairs[2 * (i - finerFirst)]);
      high = std::max(high, finerPairs[2 * (i - finerFirst) + 1]);
    }
    pairs.push_back(low);
    pairs.push_back(high);
  }
  return pairs;
}

}  // namespace

struct AudioCache::ChunkTable {
  explicit ChunkTable(std::uint64_t count)
      : size(count),
        slots(new std::atomic<float*>[count]()),
        accessTimes(new std::atomic<std::uint64_t>[count]()),
        wanted(new std::atomic<bool>[count]()) {}

  std::uint64_t size;
  std::unique_ptr<std::atomic<float*>[]> slots;
  std::unique_ptr<std::atomic<std::uint64_t>[]> accessTimes;
  std::unique_ptr<std::atomic<bool>[]> wanted;
};

struct AudioCache::Derived {
  struct Level {
    std::vector<float> pairs;  // (min, max) per step; (+inf, -inf) before any frame
    RangeSet frames;           // frames merged in
  };

  // Sizes the storage for `length` frames; frequency steps whose window reached past the old
  // length were computed over silence and are computed again.
  void Fit(std::uint64_t length, std::uint32_t step) {
    for (auto& [level, data] : levels) {
      const std::uint64_t size = 2 * CeilDiv(length, level);
      for (std::uint64_t i = data.pairs.size(); i < size; i += 2) {
        data.pairs.push_back(kNoMinimum);
        data.pairs.push_back(-kNoMinimum);
      }
    }
    if (fittedLength != 0 && length > fittedLength) {
      const std::uint64_t half = step / 2;
      const std::uint64_t firstStale = fittedLength < half ? 0 : (fittedLength - half) / step + 1;
      bandSteps.Remove({firstStale, std::numeric_limits<std::uint64_t>::max()});
    }
    bands.resize(CeilDiv(length, step) * kBandCount, 0.0f);
    fittedLength = length;
  }

  std::map<std::uint32_t, Level> levels;
  std::vector<float> bands;
  RangeSet bandSteps;
  std::uint64_t fittedLength = 0;
  std::uint64_t generation = 0;
};

// Marks a read in progress, so that no chunk it may load is freed under it.
class AudioCache::ReaderScope {
 public:
  // The count and every load of a table or chunk under it are sequentially consistent, like
  // the unpublishing exchange and the reclaimer's check: a reclaimer that sees no reader after
  // unpublishing a chunk knows no reader can still load it.
  explicit ReaderScope(std::atomic<std::int64_t>& count) : count_(count) { count_.fetch_add(1); }
  ~ReaderScope() { count_.fetch_sub(1); }
  ReaderScope(const ReaderScope&) = delete;
  ReaderScope& operator=(const ReaderScope&) = delete;

 private:
  std::atomic<std::int64_t>& count_;
};

AudioCache::AudioCache(std::string identifier, double sampleRate, std::uint64_t length)
    : identifier_(std::move(identifier)),
      sampleRate_(sampleRate),
      step_(StepForRate(sampleRate)),
      length_(length),
      derived_(std::make_unique<Derived>()) {
  EnsureCapacity(CeilDiv(length, kChunkFrames));
  derived_->Fit(length, step_);
}

AudioCache::~AudioCache() {
  if (ChunkTable* table = table_.load()) {
    for (std::uint64_t i = 0; i < table->size; ++i) AudioCacheChunkMemory::Give(table->slots[i].load());
    delete table;
  }
}

std::uint32_t AudioCache::StepForRate(double sampleRate) {
  if (sampleRate > 96000) return 2048;
  if (sampleRate > 48000) return 1024;
  if (sampleRate < 44100) return 256;
  return 512;
}

double AudioCache::GetLengthInSeconds() const {
  return sampleRate_ == 0 ? 0.0 : static_cast<double>(GetLength()) / sampleRate_;
}

std::uint64_t AudioCache::GetFrequencyValueCount() const { return CeilDiv(GetLength(), step_) * kBandCount; }

AudioCache::ReadResult AudioCache::Read(std::int32_t kind, std::uint64_t position, ChannelSet& destination) const {
  switch (kind) {
    case kAudio:
      return ReadAudio(position, destination);
    case kFrequency:
      return ReadFrequency(position, destination);
    case kRiaaAudio:
      // No RIAA copy is made yet: silence, as for audio not decoded.
      destination.ClearFrames(0, destination.frameCount);
      return {position < GetLength() ? std::min(destination.frameCount, GetLength() - position) : 0, false};
    default:
      VELMOR_LOG_ERROR(Audio) << "Unsupported audio cache type";
      return {};
  }
}

AudioCache::ReadResult AudioCache::ReadAudio(std::uint64_t position, ChannelSet& destination) const {
  const ReaderScope reader(activeReaders_);
  const std::uint64_t length = GetLength();
  const std::uint64_t inRange = position < length ? std::min(destination.frameCount, length - position) : 0;
  const std::uint64_t channels = std::min(destination.channelCount, kChannels);
  const ChunkTable* table = table_.load();
  const std::uint64_t now = NowTicks();
  bool complete = true;
  for (std::uint64_t done = 0; done < inRange;) {
    const std::uint64_t frame = position + done;
    const std::uint64_t index = frame / kChunkFrames;
    const std::uint64_t offset = frame % kChunkFrames;
    const std::uint64_t n = std::min(kChunkFrames - offset, inRange - done);
    const bool inTable = table != nullptr && index < table->size;
    const float* chunk = inTable ? table->slots[index].load() : nullptr;
    for (std::uint64_t c = 0; c < channels; ++c) {
      float* target = destination.channels[c] + done;
      if (chunk != nullptr) {
        std::copy_n(chunk + c * kChunkFrames + offset, n, target);
      } else {
        std::fill_n(target, n, 0.0f);
      }
    }
    if (chunk != nullptr) {
      table->accessTimes[index].store(now, std::memory_order_relaxed);
    } else {
      complete = false;
      if (inTable) table->wanted[index].store(true, std::memory_order_relaxed);
    }
    done += n;
  }
  for (std::uint64_t c = 0; c < destination.channelCount; ++c) {
    const std::uint64_t from = c < channels ? inRange : 0;
    std::fill(destination.channels[c] + from, destination.channels[c] + destination.frameCount, 0.0f);
  }
  destination.silentMask = 0;
  return {inRange, complete};
}

AudioCache::ReadResult AudioCache::ReadFrequency(std::uint64_t position, ChannelSet& destination) const {
  destination.ClearFrames(0, destination.frameCount);
  if (destination.channelCount == 0) return {};
  const std::lock_guard lock(derivedMutex_);
  const std::uint64_t total = std::min<std::uint64_t>(GetFrequencyValueCount(), derived_->bands.size());
  const std::uint64_t count = position < total ? std::min(destination.frameCount, total - position) : 0;
  std::copy_n(derived_->bands.begin() + static_cast<std::ptrdiff_t>(position), count, destination.channels[0]);
  const bool complete = Covers(derived_->bandSteps, position / kBandCount, CeilDiv(position + count, kBandCount));
  destination.silentMask = 0;
  return {count, complete};
}

AudioCache::LevelValues AudioCache::ReadLevel(std::uint32_t level, std::uint64_t first, std::uint64_t count) const {
  LevelValues result;
  if (level == 0) {
    ReadLevelZero(first, count, result);
    return result;
  }
  const std::lock_guard lock(derivedMutex_);
  const auto found = derived_->levels.find(level);
  if (found == derived_->levels.end()) return result;
  const std::uint64_t length = GetLength();
  const std::uint64_t end = std::min(first + count, length);
  if (first >= end) return result;
  const std::uint64_t firstStep = first / level;
  const std::uint64_t endStep = CeilDiv(end, level);
  const std::vector<float>& pairs = found->second.pairs;
  result.valuesPerFrame = 2;
  result.values.reserve(2 * (endStep - firstStep));
  for (std::uint64_t step = firstStep; step < endStep; ++step) {
    const bool touched = pairs[2 * step] <= pairs[2 * step + 1];
    result.values.push_back(touched ? pairs[2 * step] : 0.0f);
    result.values.push_back(touched ? pairs[2 * step + 1] : 0.0f);
  }
  result.complete = Covers(found->second.frames, firstStep * level, std::min(endStep * level, length));
  return result;
}

void AudioCache::ReadLevelZero(std::uint64_t first, std::uint64_t count, LevelValues& result) const {
  const std::uint64_t length = GetLength();
  const std::uint64_t end = std::min(first + count, length);
  if (first >= end) return;
  ChannelBuffer buffer(kChannels, std::min(end - first, kChunkFrames));
  result.valuesPerFrame = 1;
  result.complete = true;
  result.values.reserve(end - first);
  for (std::uint64_t position = first; position < end;) {
    ChannelSet set = buffer.GetChannelSet();
    set.frameCount = std::min(set.frameCount, end - position);
    const ReadResult read = ReadAudio(position, set);
    result.complete = result.complete && read.complete;
    for (std::uint64_t i = 0; i < read.count; ++i) {
      const float left = set.channels[0][i];
      const float right = set.channels[1][i];
      result.values.push_back(std::fabs(left) >= std::fabs(right) ? left : right);
    }
    position += set.frameCount;
  }
}

std::set<std::uint32_t> AudioCache::GetDecimationLevels() const {
  const std::lock_guard lock(derivedMutex_);
  std::set<std::uint32_t> levels;
  for (const auto& entry : derived_->levels) levels.insert(entry.first);
  return levels;
}

std::optional<std::uint32_t> AudioCache::GetSmallestDecimationLevel() const {
  const std::lock_guard lock(derivedMutex_);
  if (derived_->levels.empty()) return std::nullopt;
  return derived_->levels.begin()->first;
}

bool AudioCache::IsLevelReady() const {
  const std::uint64_t count = GetChunkCount();
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!HasChunk(i)) return false;
  }
  return true;
}

std::uint64_t AudioCache::GetChunkCount() const { return CeilDiv(GetLength(), kChunkFrames); }

bool AudioCache::HasChunk(std::uint64_t index) const {
  const ReaderScope reader(activeReaders_);
  const ChunkTable* table = table_.load();
  return table != nullptr && index < table->size && table->slots[index].load() != nullptr;
}

AudioCache::Chunk AudioCache::MakeChunk() { return AudioCacheChunkMemory::Take(); }

bool AudioCache::PublishChunk(std::uint64_t index, Chunk chunk) {
  return PublishChunkBelow(index, std::move(chunk), GetChunkCount());
}

bool AudioCache::PublishChunkBelow(std::uint64_t index, Chunk chunk, std::uint64_t chunkCount) {
  const std::lock_guard lock(tableMutex_);
  ChunkTable* table = table_.load();
  if (table == nullptr || index >= table->size || index >= chunkCount) return false;
  float* expected = nullptr;
  if (!table->slots[index].compare_exchange_strong(expected, chunk.get())) return false;
  chunk.release();
  chunkBytes_.fetch_add(kChunkBytes, std::memory_order_relaxed);
  table->accessTimes[index].store(NowTicks(), std::memory_order_relaxed);
  table->wanted[index].store(false, std::memory_order_relaxed);
  return true;
}

void AudioCache::ReplaceChunk(std::uint64_t index, Chunk chunk) {
  const std::lock_guard lock(tableMutex_);
  ChunkTable* table = table_.load();
  if (table == nullptr || index >= table->size) return;
  chunkBytes_.fetch_add(kChunkBytes, std::memory_order_relaxed);
  table->accessTimes[index].store(NowTicks(), std::memory_order_relaxed);
  Retire(table->slots[index].exchange(chunk.release()));
}

bool AudioCache::EvictChunk(std::uint64_t index) {
  const std::lock_guard lock(tableMutex_);
  ChunkTable* table = table_.load();
  if (table == nullptr || index >= table->size) return false;
  float* chunk = table->slots[index].exchange(nullptr);
  Retire(chunk);
  return chunk != nullptr;
}

void AudioCache::Retire(float* chunk) {
  if (chunk == nullptr) return;
  const std::lock_guard lock(retireMutex_);
  retiredChunks_.emplace_back(chunk);
}

void AudioCache::ReclaimRetired() {
  const std::lock_guard lock(retireMutex_);
  if (retiredChunks_.empty() && retiredTables_.empty()) return;
  // Every pointer on the lists was unpublished before this load: a reader that could still
  // hold one keeps the count above zero.
  if (activeReaders_.load() != 0) return;
  chunkBytes_.fetch_sub(retiredChunks_.size() * kChunkBytes, std::memory_order_relaxed);
  retiredChunks_.clear();
  retiredTables_.clear();
}

std::uint64_t AudioCache::GetChunkAccessTime(std::uint64_t index) const {
  const ReaderScope reader(activeReaders_);
  const ChunkTable* table = table_.load();
  if (table == nullptr || index >= table->size || table->slots[index].load() == nullptr) return 0;
  return table->accessTimes[index].load(std::memory_order_relaxed);
}

std::vector<std::uint64_t> AudioCache::TakeWantedChunks() {
  const ReaderScope reader(activeReaders_);
  std::vector<std::uint64_t> wanted;
  ChunkTable* table = table_.load();
  const std::uint64_t count = table == nullptr ? 0 : std::min(table->size, GetChunkCount());
  for (std::uint64_t i = 0; i < count; ++i) {
    if (table->wanted[i].exchange(false, std::memory_order_relaxed) && table->slots[i].load() == nullptr) {
      wanted.push_back(i);
    }
  }
  return wanted;
}

void AudioCache::EnsureCapacity(std::uint64_t chunkCount) {
  const std::lock_guard lock(tableMutex_);
  ChunkTable* old = table_.load();
  const std::uint64_t oldSize = old == nullptr ? 0 : old->size;
  if (chunkCount <= oldSize && old != nullptr) return;
  auto table = std::make_unique<ChunkTable>(std::max(chunkCount, 2 * oldSize));
  for (std::uint64_t i = 0; i < oldSize; ++i) {
    table->slots[i].store(old->slots[i].load());
    table->accessTimes[i].store(old->accessTimes[i].load());
  }
  table_.store(table.release(), std::memory_order_release);
  if (old != nullptr) {
    const std::lock_guard lock(retireMutex_);
    retiredTables_.emplace_back(old);
  }
}

void AudioCache::WriteBlock(std::uint64_t position, const ChannelSet& block) {
  if (block.channelCount == 0 || block.frameCount == 0) return;
  const std::uint64_t end = position + block.frameCount;
  const bool grows = end > GetLength();
  if (grows) EnsureCapacity(CeilDiv(end, kChunkFrames));
  ChunkTable* table = table_.load();
  for (std::uint64_t done = 0; done < block.frameCount;) {
    const std::uint64_t frame = position + done;
    const std::uint64_t index = frame / kChunkFrames;
    const std::uint64_t offset = frame % kChunkFrames;
    const std::uint64_t n = std::min(kChunkFrames - offset, block.frameCount - done);
    // A new chunk is filled before it is published, so no reader sees it half written.
    float* chunk = table->slots[index].load();
    Chunk fresh = chunk == nullptr ? MakeChunk() : nullptr;
    if (fresh) {
      chunk = fresh.get();
      // Frames of the chunk the block leaves out read as silence.
      std::fill_n(chunk, kChannels * kChunkFrames, 0.0f);
    }
    for (std::uint64_t c = 0; c < kChannels; ++c) {
      const float* source = block.channels[std::min(c, block.channelCount - 1)] + done;
      std::copy_n(source, n, chunk + c * kChunkFrames + offset);
    }
    if (fresh) PublishChunkBelow(index, std::move(fresh), CeilDiv(end, kChunkFrames));
    done += n;
  }
  // The new length is published once its frames are written: a reader never takes unwritten
  // frames for complete ones.
  if (grows) {
    length_.store(end, std::memory_order_release);
    const std::lock_guard lock(derivedMutex_);
    derived_->Fit(end, step_);
  }
  ComputeDerived(position, end);
}

bool AudioCache::CopyAudioData(thread::Operation& operation, const AudioCache& source) {
  ResetDerived();
  const std::uint64_t length = std::min(GetLength(), source.GetLength());
  const std::uint64_t chunks = CeilDiv(length, kChunkFrames);
  ChannelSet set;
  set.channelCount = kChannels;
  for (std::uint64_t index = 0; index < chunks; ++index) {
    if (operation.IsCancelled()) return false;
    Chunk chunk = MakeChunk();
    set.channels[0] = chunk.get();
    set.channels[1] = chunk.get() + kChunkFrames;
    set.frameCount = kChunkFrames;
    if (!source.Read(kAudio, index * kChunkFrames, set).complete) return false;
    ReplaceChunk(index, std::move(chunk));
    ComputeDerived(index * kChunkFrames, (index + 1) * kChunkFrames);
    operation.SetProgress(static_cast<double>(index + 1) / static_cast<double>(chunks), 0);
  }
  return true;
}

bool AudioCache::CopyDecimatedData(const AudioCache& source, const std::function<bool()>& aborted) {
  if (&source == this) {
    VELMOR_LOG_WARNING(Audio) << "Attempted to copy decimated data from audio cache '"
                              << logging::EscapeForLog(identifier_) << "' to itself, copy aborted.";
    return false;
  }
  if (source.step_ != step_ || source.sampleRate_ != sampleRate_) return false;
  Derived copy;
  {
    const std::lock_guard lock(source.derivedMutex_);
    copy.levels = source.derived_->levels;
    copy.bands = source.derived_->bands;
    copy.bandSteps = source.derived_->bandSteps;
  }
  const std::lock_guard lock(derivedMutex_);
  const std::uint64_t length = GetLength();
  for (auto& [level, data] : derived_->levels) {
    if (aborted && aborted()) return false;
    const auto found = copy.levels.find(level);
    if (found == copy.levels.end()) continue;
    const std::uint64_t pairs = std::min(data.pairs.size(), found->second.pairs.size());
    std::copy_n(found->second.pairs.begin(), pairs, data.pairs.begin());
    data.frames = found->second.frames.Clip({0, std::min(length, pairs / 2 * level)});
  }
  const std::uint64_t bands = std::min(derived_->bands.size(), copy.bands.size());
  std::copy_n(copy.bands.begin(), bands, derived_->bands.begin());
  derived_->bandSteps = copy.bandSteps.Clip({0, bands / kBandCount});
  ++derived_->generation;
  return true;
}

bool AudioCache::SetDecimationLevels(const std::set<std::uint32_t>& levels) {
  const std::lock_guard lock(derivedMutex_);
  bool added = false;
  std::erase_if(derived_->levels, [&levels](const auto& entry) { return !levels.contains(entry.first); });
  for (const std::uint32_t level : levels) {
    if (level == 0 || derived_->levels.contains(level)) continue;
    derived_->levels[level];
    added = true;
  }
  derived_->Fit(GetLength(), step_);
  return added;
}

void AudioCache::ResetDerived() {
  const std::lock_guard lock(derivedMutex_);
  for (auto& [level, data] : derived_->levels) {
    data.frames = {};
    for (std::size_t i = 0; i < data.pairs.size(); i += 2) {
      data.pairs[i] = kNoMinimum;
      data.pairs[i + 1] = -kNoMinimum;
    }
  }
  derived_->bandSteps = {};
  ++derived_->generation;
}

bool AudioCache::IsDerivedComplete() const {
  const std::lock_guard lock(derivedMutex_);
  const std::uint64_t length = GetLength();
  for (const auto& entry : derived_->levels) {
    if (!Covers(entry.second.frames, 0, length)) return false;
  }
  return Covers(derived_->bandSteps, 0, CeilDiv(length, step_));
}

std::set<std::uint64_t> AudioCache::ChunksForMissingDerived() const {
  const std::uint64_t length = GetLength();
  RangeSet frames;
  {
    const std::lock_guard lock(derivedMutex_);
    for (const auto& entry : derived_->levels) {
      RangeSet missing({{0, length}});
      missing.Remove(entry.second.frames);
      frames.Add(missing);
    }
    RangeSet steps({{0, CeilDiv(length, step_)}});
    steps.Remove(derived_->bandSteps);
    const std::uint64_t half = step_ / 2;
    for (const RangeSet::Range& range : steps.Ranges()) {
      frames.Add({range.start * step_ < half ? 0 : range.start * step_ - half,
                  std::min(length, (range.end - 1) * step_ + half)});
    }
  }
  std::set<std::uint64_t> chunks;
  for (const RangeSet::Range& range : frames.Ranges()) {
    for (std::uint64_t chunk = range.start / kChunkFrames; chunk < CeilDiv(range.end, kChunkFrames); ++chunk) {
      chunks.insert(chunk);
    }
  }
  return chunks;
}

bool AudioCache::ComputeDerived(std::uint64_t first, std::uint64_t end) {
  end = std::min(end, GetLength());
  if (first >= end) return false;
  std::uint64_t generation = 0;
  {
    const std::lock_guard lock(derivedMutex_);
    generation = derived_->generation;
  }
  for (std::uint64_t position = first; position < end;) {
    ChannelSet set = Scratch(end - position);
    if (ReadAudio(position, set).complete) ComputeDecimations(position, set, generation);
    position += set.frameCount;
  }
  const std::uint64_t half = step_ / 2;
  const std::uint64_t firstStep = first < half ? 0 : (first - half) / step_;
  const std::uint64_t endStep = std::min(CeilDiv(GetLength(), step_), (end + half) / step_ + 1);
  ComputeFrequency(firstStep, endStep, generation);
  return true;
}

void AudioCache::ComputeDecimations(std::uint64_t first, const ChannelSet& frames, std::uint64_t generation) {
  std::vector<std::uint32_t> levels;
  {
    const std::lock_guard lock(derivedMutex_);
    for (const auto& entry : derived_->levels) levels.push_back(entry.first);
  }
  // Ascending: a step that a finer step divides is merged from the finer pairs, which is exact
  // and far cheaper than going over the frames again.
  const Envelope envelope = FrameEnvelope(frames);
  std::map<std::uint32_t, std::vector<float>> computed;
  for (const std::uint32_t level : levels) {
    const auto finer = std::find_if(computed.rbegin(), computed.rend(),
                                    [level](const auto& entry) { return level % entry.first == 0; });
    std::vector<float> pairs = finer == computed.rend() ? PairsFromFrames(first, frames.frameCount, envelope, level)
                               : PairsFromFiner(first, first + frames.frameCount, level, finer->first, finer->second);
    computed.emplace(level, std::move(pairs));
  }
  const std::lock_guard lock(derivedMutex_);
  if (derived_->generation != generation) return;
  for (auto& [level, pairs] : computed) {
    const auto found = derived_->levels.find(level);
    if (found == derived_->levels.end()) continue;
    std::vector<float>& target = found->second.pairs;
    const std::uint64_t offset = 2 * (first / level);
    for (std::size_t i = 0; i < pairs.size() && offset + i + 1 < target.size(); i += 2) {
      target[offset + i] = std::min(target[offset + i], pairs[i]);
      target[offset + i + 1] = std::max(target[offset + i + 1], pairs[i + 1]);
    }
    found->second.frames.Add({first, first + frames.frameCount});
  }
}

void AudioCache::ComputeFrequency(std::uint64_t firstStep, std::uint64_t endStep, std::uint64_t generation) {
  RangeSet missing;
  {
    const std::lock_guard lock(derivedMutex_);
    if (derived_->generation != generation) return;
    missing.Add({firstStep, endStep});
    missing.Remove(derived_->bandSteps);
  }
  const std::uint64_t n = step_;
  const RangeSet present = PresentSteps(missing);
  for (const RangeSet::Range& run : present.Ranges()) {
    // Step j is the frame centred on sample j × n. The analyser starts half a frame of silence
    // before its input, so a run not at the start is fed from one frame earlier and that
    // frame's bands are dropped. Past the length it is fed silence.
    const std::uint64_t feedStart = run.start == 0 ? 0 : run.start * n - n;
    const std::uint64_t feedEnd = (run.end - 1) * n + n / 2;
    bool complete = true;
    OctaveBandAnalyser analyser(n, sampleRate_);
    for (std::uint64_t position = feedStart; complete && position < feedEnd;) {
      ChannelSet set = Scratch(feedEnd - position);
      complete = ReadAudio(position, set).complete;
      analyser.Process(set);
      position += set.frameCount;
    }
    if (!complete) continue;
    const std::vector<float> energies = analyser.Energies();
    const std::uint64_t skip = run.start == 0 ? 0 : kBandCount;
    const std::lock_guard lock(derivedMutex_);
    if (derived_->generation != generation || energies.size() < skip + (run.end - run.start) * kBandCount) return;
    const std::uint64_t end = std::min<std::uint64_t>(run.end, derived_->bands.size() / kBandCount);
    std::copy_n(energies.begin() + static_cast<std::ptrdiff_t>(skip), (end - run.start) * kBandCount,
                derived_->bands.begin() + static_cast<std::ptrdiff_t>(run.start * kBandCount));
    derived_->bandSteps.Add({run.start, end});
  }
}

RangeSet AudioCache::PresentSteps(const RangeSet& steps) const {
  const std::uint64_t length = GetLength();
  const std::uint64_t half = step_ / 2;
  RangeSet present;
  for (const RangeSet::Range& range : steps.Ranges()) {
    for (std::uint64_t step = range.start; step < range.end; ++step) {
      const std::uint64_t first = step * step_ < half ? 0 : step * step_ - half;
      const std::uint64_t end = std::min(length, step * step_ + half);
      bool held = true;
      for (std::uint64_t chunk = first / kChunkFrames; held && chunk < CeilDiv(end, kChunkFrames); ++chunk) {
        held = HasChunk(chunk);
      }
      if (held) present.Add({step, step + 1});
    }
  }
  return present;
}

void AudioCache::AddListener(Listener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AudioCache::RemoveListener(Listener* listener) { std::erase(listeners_, listener); }

void AudioCache::NotifyListeners(std::uint32_t kinds, std::int32_t level, std::uint64_t from, std::uint64_t to) {
  const std::uint64_t length = GetLength();
  to = std::min(to, length);
  if (from >= to) return;
  // A listener may remove others (or itself) while being told.
  const std::vector<Listener*> listeners = listeners_;
  for (Listener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
      listener->OnUpdate(kinds, level, from, to);
    }
  }
}

std::shared_ptr<metadata::Metadata> AudioCache::GetMetadata() const {
  const std::lock_guard lock(metadataMutex_);
  return metadata_;
}

void AudioCache::SetMetadata(std::shared_ptr<metadata::Metadata> metadata) {
  const std::lock_guard lock(metadataMutex_);
  metadata_ = std::move(metadata);
}

std::string AudioCache::GetTitle() const {
  const std::shared_ptr<metadata::Metadata> record = GetMetadata();
  std::string title = record ? EffectiveText(record->pending.name, record->from_file.name, record->loaded) : "";
  return title.empty() ? std::filesystem::path(identifier_).stem().string() : title;
}

std::string AudioCache::GetArtist() const {
  const std::shared_ptr<metadata::Metadata> record = GetMetadata();
  return record ? EffectiveText(record->pending.artist, record->from_file.artist, record->loaded) : "";
}

std::map<std::uint16_t, metadata::MarkerEntry> AudioCache::GetCues() const {
  const std::shared_ptr<metadata::Metadata> record = GetMetadata();
  return record ? record->GetCues() : std::map<std::uint16_t, metadata::MarkerEntry>{};
}

Color AudioCache::GetColorAt(double seconds) const {
  const Color none{1.0, 0.0, 1.0, 0.8};
  if (sampleRate_ <= 0 || !(seconds >= 0)) return none;
  const auto step = static_cast<std::uint64_t>(seconds * sampleRate_ / step_);
  const std::lock_guard lock(derivedMutex_);
  if (!Covers(derived_->bandSteps, step, step + 1)) return none;
  const BandRgb rgb = BandColour(derived_->bands.data() + step * kBandCount);
  const auto lift = [](float value) { return std::min(1.0, static_cast<double>(value) + 0.2); };
  return {lift(rgb.red), lift(rgb.green), lift(rgb.blue), 1.0};
}

std::uint64_t AudioCache::AddIdentifierWatcher(std::function<void(const std::string&)> watcher) {
  identifierWatchers_.emplace(nextWatcher_, std::move(watcher));
  return nextWatcher_++;
}

void AudioCache::RemoveIdentifierWatcher(std::uint64_t handle) { identifierWatchers_.erase(handle); }

void AudioCache::SetIdentifier(std::string identifier) {
  if (identifier == identifier_) return;
  identifier_ = std::move(identifier);
  std::vector<std::uint64_t> handles;
  for (const auto& entry : identifierWatchers_) handles.push_back(entry.first);
  // A watcher may remove others; each is looked up again before its call.
  for (const std::uint64_t handle : handles) {
    const auto found = identifierWatchers_.find(handle);
    if (found == identifierWatchers_.end()) continue;
    const auto watcher = found->second;
    watcher(identifier_);
  }
}

}  // namespace velmor::audio
