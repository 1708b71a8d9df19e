#include "velmor/logging/LogChannel.h"

#include <cstdint>
#include <unordered_map>

namespace velmor::logging {
namespace {

struct Fnv1aHash {
  std::size_t operator()(std::string_view text) const noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
  }
};

using ChannelMap = std::unordered_map<std::string_view, LogChannel*, Fnv1aHash>;

// Created by the first channel that registers, whatever the order of static initialisation.
ChannelMap& Channels() {
  static ChannelMap channels;
  return channels;
}

}  // namespace

LogChannel::LogChannel(std::string_view name) : name_(name) { LogChannelRegistry::Register(*this); }

void LogChannelRegistry::Register(LogChannel& channel) {
  Channels().try_emplace(channel.Name(), &channel);
}

LogChannel* LogChannelRegistry::Find(std::string_view name) {
  const ChannelMap& channels = Channels();
  const auto found = channels.find(name);
  return found == channels.end() ? nullptr : found->second;
}

void LogChannelRegistry::EnableVerbose(std::string_view name) {
  if (LogChannel* channel = Find(name)) channel->SetVerbose(true);
}

namespace channel {
LogChannel Analysis("Analysis");
LogChannel Audio("Audio");
LogChannel Control("Control");
LogChannel Core("Core");
LogChannel Data("Data");
LogChannel Device("Device");
LogChannel Filesystem("Filesystem");
LogChannel Log("Log");
LogChannel Library("Library");
LogChannel Metadata("Metadata");
LogChannel Midi("Midi");
LogChannel MusicalTheory("MusicalTheory");
LogChannel Network("Network");
LogChannel Notification("Notification");
LogChannel Streaming("Streaming");
LogChannel Thread("Thread");
LogChannel UserIo("UserIo");
LogChannel Application("Application");
LogChannel Engine("Engine");
LogChannel Model("Model");
LogChannel View("View");
LogChannel Format("Format");
LogChannel Migration("Migration");
LogChannel Plugins("Plugins");
}  // namespace channel

}  // namespace velmor::logging
