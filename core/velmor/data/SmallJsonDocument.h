#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace velmor::data {

// A JSON document whose memory pool starts in a 4096-byte buffer inside the object, so that
// the common command's parameters need no heap memory. Further chunks come from the heap.
// The root is an empty object. Neither copied nor moved: the document points into itself.
class SmallJsonDocument {
 public:
  static constexpr std::size_t kInlineBytes = 4096;
  using Allocator = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
  using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator>;

  SmallJsonDocument();
  // Notes on the Data channel, when it is verbose, that the pool outgrew its inline chunk.
  ~SmallJsonDocument();
  SmallJsonDocument(const SmallJsonDocument&) = delete;
  SmallJsonDocument& operator=(const SmallJsonDocument&) = delete;

  Document& Get() { return document_; }
  const Document& Get() const { return document_; }
  Allocator& GetAllocator() { return allocator_; }

 private:
  alignas(std::max_align_t) char buffer_[kInlineBytes];
  Allocator allocator_;
  Document document_;
};

// The deepest nesting of arrays and objects taken from outside: copying, comparing and writing
// a value recurse, so deeper JSON is refused rather than allowed to exhaust the stack.
constexpr int kMaximumJsonNesting = 256;

// Whether arrays and objects in the value nest more than `limit` levels deep (the value itself,
// when it is one, being the first); found without recursion.
bool IsNestedDeeperThan(const rapidjson::Value& value, int limit);

// A JSON string value holding a copy of the text, allocated from the allocator.
rapidjson::Value MakeJsonString(std::string_view text, rapidjson::Value::AllocatorType& allocator);
// The whole text of a JSON string value, NUL characters included.
std::string JsonStringText(const rapidjson::Value& string);

// The value as compact JSON text (RapidJSON's default writer).
std::string WriteCompactJson(const rapidjson::Value& value);

}  // namespace velmor::data
