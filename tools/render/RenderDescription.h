#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "velmor/audio/Connection.h"

// The two input files of velmor-render, both JSON (the README and --help give examples).
//
// Graph description: {"nodes": [{"key": "render.gain", "channels": 2, "parameters": {"1": 0.5}}],
// "connections": [{"from": 0, "from_port": 0, "to": 1, "to_port": 0, "type": "audio",
// "channels": 1}], "input": 0, "output": 1}. Node ids are the positions in "nodes"; a
// connection with "channels": n stands for n mono connections on consecutive ports.
//
// Script: {"actions": [...]} where each action has a "block" and one of: "node" + "parameter" +
// "value" (+ "frame", default 0): a parameter event at that frame of the block; "node" +
// "enabled": enable or disable before the block; "connect" or "disconnect" (a connection as
// above): a connection faded in or out over 5 ms from the block on.

namespace velmor::render {

struct NodeDescription {
  std::string key;
  std::uint32_t channels = 2;
  std::map<std::uint32_t, double> parameters;
};

struct GraphDescription {
  std::vector<NodeDescription> nodes;
  std::vector<audio::Connection> connections;
  std::int32_t input = -1;
  std::int32_t output = -1;
};

struct ScriptAction {
  enum class Kind { Parameter, Enable, Connect, Disconnect };
  Kind kind = Kind::Parameter;
  std::uint64_t block = 0;
  std::uint64_t frame = 0;
  std::int32_t node = -1;
  std::uint32_t parameter = 0;
  double value = 0.0;
  bool enabled = true;
  std::vector<audio::Connection> connections;
};

// Parses the text; on failure returns nothing and sets error to what is wrong and where.
std::optional<GraphDescription> ParseGraphDescription(const std::string& text, std::string& error);
// Actions in block order (stable within a block).
std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string& error);

}  // namespace velmor::render
