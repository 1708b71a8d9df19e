#include "velmor/data/SmallJsonDocument.h"

#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "velmor/logging/Log.h"

namespace velmor::data {

namespace {
// The ordinary pool chunk size for the heap chunks that follow the inline one.
constexpr std::size_t kHeapChunkBytes = 4096;
}  // namespace

SmallJsonDocument::SmallJsonDocument()
    : allocator_(buffer_, sizeof(buffer_), kHeapChunkBytes), document_(rapidjson::kObjectType, &allocator_) {}

SmallJsonDocument::~SmallJsonDocument() {
  // The inline chunk alone holds less than 4096 bytes after its header.
  if (allocator_.Capacity() > kInlineBytes - 1) {
    VELMOR_LOG_VERBOSE(Data) << "Additional allocation required for SmallJsonDocument.";
  }
}

rapidjson::Value MakeJsonString(std::string_view text, rapidjson::Value::AllocatorType& allocator) {
  return rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

std::string JsonStringText(const rapidjson::Value& string) {
  return std::string(string.GetString(), string.GetStringLength());
}

bool IsNestedDeeperThan(const rapidjson::Value& value, int limit) {
  std::vector<std::pair<const rapidjson::Value*, int>> open;
  if (value.IsArray() || value.IsObject()) open.emplace_back(&value, 1);
  while (!open.empty()) {
    const auto [container, level] = open.back();
    open.pop_back();
    if (level > limit) return true;
    const auto visit = [&open, level](const rapidjson::Value& element) {
      if (element.IsArray() || element.IsObject()) open.emplace_back(&element, level + 1);
    };
    if (container->IsArray()) {
      for (const auto& element : container->GetArray()) visit(element);
    } else {
      for (const auto& member : container->GetObject()) visit(member.value);
    }
  }
  return false;
}

std::string WriteCompactJson(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace velmor::data
