#include "render/RenderDescription.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace velmor::render {

namespace {

// Thrown inside the parsers only, with the message for the caller.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const rapidjson::Value& Member(const rapidjson::Value& object, const char* name, const std::string& where) {
  if (!object.IsObject() || !object.HasMember(name)) throw ParseError(where + ": missing \"" + name + "\"");
  return object[name];
}

std::int64_t Integer(const rapidjson::Value& object, const char* name, const std::string& where,
                     std::optional<std::int64_t> fallback = std::nullopt) {
  if (fallback && object.IsObject() && !object.HasMember(name)) return *fallback;
  const auto& value = Member(object, name, where);
  if (!value.IsInt64() || value.GetInt64() < 0) {
    throw ParseError(where + ": \"" + name + "\" must be a non-negative integer");
  }
  return value.GetInt64();
}

double Number(const rapidjson::Value& object, const char* name, const std::string& where) {
  const auto& value = Member(object, name, where);
  if (!value.IsNumber()) throw ParseError(where + ": \"" + name + "\" must be a number");
  return value.GetDouble();
}

const rapidjson::Value& Array(const rapidjson::Value& object, const char* name, const std::string& where) {
  const auto& value = Member(object, name, where);
  if (!value.IsArray()) throw ParseError(where + ": \"" + name + "\" must be an array");
  return value;
}

rapidjson::Document ParseJson(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  if (document.HasParseError() || !document.IsObject()) {
    throw ParseError("not a JSON object (error near offset " + std::to_string(document.GetErrorOffset()) + ")");
  }
  return document;
}

std::vector<audio::Connection> ParseConnections(const rapidjson::Value& value, const std::string& where) {
  audio::ConnectionType type = audio::ConnectionType::Audio;
  if (value.IsObject() && value.HasMember("type")) {
    const auto& name = value["type"];
    if (!name.IsString() || (name.GetString() != std::string("audio") && name.GetString() != std::string("event"))) {
      throw ParseError(where + ": \"type\" must be \"audio\" or \"event\"");
    }
    if (name.GetString() == std::string("event")) type = audio::ConnectionType::Event;
  }
  const auto from = static_cast<std::int32_t>(Integer(value, "from", where));
  const auto to = static_cast<std::int32_t>(Integer(value, "to", where));
  const auto fromPort = static_cast<std::uint32_t>(Integer(value, "from_port", where, 0));
  const auto toPort = static_cast<std::uint32_t>(Integer(value, "to_port", where, 0));
  const auto channels = Integer(value, "channels", where, 1);
  if (channels < 1 || channels > 64) throw ParseError(where + ": \"channels\" must be 1 to 64");
  std::vector<audio::Connection> connections;
  for (std::uint32_t k = 0; k < channels; ++k) connections.push_back({from, fromPort + k, to, toPort + k, type});
  return connections;
}

NodeDescription ParseNode(const rapidjson::Value& value, const std::string& where) {
  NodeDescription node;
  const auto& key = Member(value, "key", where);
  if (!key.IsString()) throw ParseError(where + ": \"key\" must be a text");
  node.key = key.GetString();
  node.channels = static_cast<std::uint32_t>(Integer(value, "channels", where, 2));
  if (node.channels < 1 || node.channels > 64) throw ParseError(where + ": \"channels\" must be 1 to 64");
  if (value.HasMember("parameters")) {
    const auto& parameters = value["parameters"];
    if (!parameters.IsObject()) throw ParseError(where + ": \"parameters\" must be an object");
    for (const auto& entry : parameters.GetObject()) {
      char* end = nullptr;
      const unsigned long id = std::strtoul(entry.name.GetString(), &end, 10);
      if (end == entry.name.GetString() || *end != '\0' || !entry.value.IsNumber()) {
        throw ParseError(where + ": parameters map ids (\"1\") to numbers");
      }
      node.parameters[static_cast<std::uint32_t>(id)] = entry.value.GetDouble();
    }
  }
  return node;
}

ScriptAction ParseAction(const rapidjson::Value& value, const std::string& where) {
  ScriptAction action;
  action.block = static_cast<std::uint64_t>(Integer(value, "block", where));
  if (value.HasMember("connect") || value.HasMember("disconnect")) {
    const bool connect = value.HasMember("connect");
    action.kind = connect ? ScriptAction::Kind::Connect : ScriptAction::Kind::Disconnect;
    action.connections = ParseConnections(value[connect ? "connect" : "disconnect"], where);
    return action;
  }
  action.node = static_cast<std::int32_t>(Integer(value, "node", where));
  if (value.HasMember("enabled")) {
    if (!value["enabled"].IsBool()) throw ParseError(where + ": \"enabled\" must be true or false");
    action.kind = ScriptAction::Kind::Enable;
    action.enabled = value["enabled"].GetBool();
    return action;
  }
  action.parameter = static_cast<std::uint32_t>(Integer(value, "parameter", where));
  action.value = Number(value, "value", where);
  action.frame = static_cast<std::uint64_t>(Integer(value, "frame", where, 0));
  return action;
}

template <typename Parse>
auto Catching(std::string& error, Parse parse) -> std::optional<decltype(parse())> {
  try {
    return parse();
  } catch (const ParseError& failure) {
    error = failure.what();
    return std::nullopt;
  }
}

}  // namespace

std::optional<GraphDescription> ParseGraphDescription(const std::string& text, std::string& error) {
  return Catching(error, [&text] {
    const rapidjson::Document document = ParseJson(text);
    GraphDescription graph;
    const auto& nodes = Array(document, "nodes", "graph");
    for (rapidjson::SizeType i = 0; i < nodes.Size(); ++i) {
      graph.nodes.push_back(ParseNode(nodes[i], "node " + std::to_string(i)));
    }
    if (document.HasMember("connections")) {
      const auto& connections = Array(document, "connections", "graph");
      for (rapidjson::SizeType i = 0; i < connections.Size(); ++i) {
        const auto expanded = ParseConnections(connections[i], "connection " + std::to_string(i));
        graph.connections.insert(graph.connections.end(), expanded.begin(), expanded.end());
      }
    }
    const auto count = static_cast<std::int64_t>(graph.nodes.size());
    graph.input = static_cast<std::int32_t>(Integer(document, "input", "graph", -1));
    graph.output = static_cast<std::int32_t>(Integer(document, "output", "graph"));
    if (graph.output >= count || graph.input >= count) throw ParseError("graph: \"input\" or \"output\" is not a node");
    return graph;
  });
}

std::optional<std::vector<ScriptAction>> ParseScript(const std::string& text, std::string& error) {
  return Catching(error, [&text] {
    const rapidjson::Document document = ParseJson(text);
    std::vector<ScriptAction> actions;
    const auto& list = Array(document, "actions", "script");
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
      actions.push_back(ParseAction(list[i], "action " + std::to_string(i)));
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.block < b.block; });
    return actions;
  });
}

}  // namespace velmor::render
