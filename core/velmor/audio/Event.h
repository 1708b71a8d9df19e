#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "velmor/audio/EventTimeBase.h"

namespace velmor::audio {

namespace detail {

constexpr std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return hash;
}

// The compiler's spelling of the type inside this function's name makes the hash.
template <typename T>
constexpr std::uint64_t TypeHash() {
  return Fnv1a(__PRETTY_FUNCTION__);
}

}  // namespace detail

// The 64-bit identity of an event payload type: a compile-time constant, equal for equal types
// and stable from run to run.
template <typename Payload>
inline constexpr std::uint64_t kEventType = detail::TypeHash<std::remove_cvref_t<Payload>>();

// Everything besides audio that reaches a node: a fixed-size value holding one payload of a plain
// structure type inline (at most 40 bytes, 8-byte aligned), the frame within the block at which it
// takes effect and an optional time. Payloads that own references (shared pointers) bring copy
// and destroy functions; the others copy bytewise. An event never allocates and never points
// outside itself, so it is copied freely on any thread.
class Event {
 public:
  static constexpr std::size_t kPayloadSize = 40;
  using CopyPayload = void (*)(const void* source, void* destination);
  using DestroyPayload = void (*)(void* payload);

  // An event at frame 0 without a time of its own, holding a copy of payload.
  template <typename Payload>
    requires(!std::is_same_v<std::remove_cvref_t<Payload>, Event>)
  explicit Event(const Payload& payload);
  Event(const Event& other) { Adopt(other); }
  // Also safe for an event assigned to itself (swaps and sorts do it).
  Event& operator=(const Event& other) {
    if (this != &other) {
      Release();
      Adopt(other);
    }
    return *this;
  }
  ~Event() { Release(); }

  std::uint64_t Type() const { return type_; }

  // The payload when it is of type Payload, else null.
  template <typename Payload>
  const Payload* GetIf() const {
    return type_ == kEventType<Payload> ? std::launder(reinterpret_cast<const Payload*>(payload_)) : nullptr;
  }
  template <typename Payload>
  Payload* GetIf() {
    return type_ == kEventType<Payload> ? std::launder(reinterpret_cast<Payload*>(payload_)) : nullptr;
  }

  // Sets the time of an event counted in ticks; for any other time base it writes an ERROR line
  // (through the real-time log) and leaves the event unchanged.
  void SetTimeInTicks(double ticks);

  std::uint64_t frameOffset = 0;  // within the block; beyond it means after the block's last frame
  EventTimeBase timeBase = EventTimeBase::NONE;
  double time = 0.0;

 private:
  void Adopt(const Event& other) {
    type_ = other.type_;
    frameOffset = other.frameOffset;
    timeBase = other.timeBase;
    time = other.time;
    copy_ = other.copy_;
    destroy_ = other.destroy_;
    if (copy_ != nullptr) copy_(other.payload_, payload_);
    else std::memcpy(payload_, other.payload_, kPayloadSize);
  }
  void Release() {
    if (destroy_ != nullptr) destroy_(payload_);
  }

  std::uint64_t type_;
  alignas(8) unsigned char payload_[kPayloadSize];
  CopyPayload copy_ = nullptr;
  DestroyPayload destroy_ = nullptr;
};

template <typename Payload>
  requires(!std::is_same_v<std::remove_cvref_t<Payload>, Event>)
Event::Event(const Payload& payload) : type_(kEventType<Payload>), payload_{} {
  static_assert(sizeof(Payload) <= kPayloadSize, "an event payload holds at most 40 bytes");
  static_assert(alignof(Payload) <= 8, "an event payload is at most 8-byte aligned");
  new (payload_) Payload(payload);
  if constexpr (!std::is_trivially_copyable_v<Payload>) {
    copy_ = [](const void* source, void* destination) {
      new (destination) Payload(*static_cast<const Payload*>(source));
    };
  }
  if constexpr (!std::is_trivially_destructible_v<Payload>) {
    destroy_ = [](void* stored) { static_cast<Payload*>(stored)->~Payload(); };
  }
}

static_assert(sizeof(Event) == 88);

}  // namespace velmor::audio
