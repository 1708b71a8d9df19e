#include "velmor/network/SchemaDocumentProvider.h"

#include <string_view>
#include <vector>

#include "velmor/URI.h"
#include "velmor/data/JsonText.h"
#include "velmor/logging/Log.h"

namespace velmor::network {
namespace {

// Member names only, as written: the escapes "~0" and "~1" are not decoded and array elements
// cannot be named.
bool Resolves(const rapidjson::Value& root, const std::string& pointer) {
  if (pointer.empty() || pointer == "/") return true;
  std::vector<std::string> tokens = SplitString(std::string_view(pointer).substr(1), "/", false);
  if (!tokens.empty() && tokens.back().empty()) tokens.pop_back();  // an empty last token does not count
  const rapidjson::Value* current = &root;
  for (const std::string& token : tokens) {
    if (!current->IsObject()) return false;
    const auto member = current->FindMember(rapidjson::StringRef(token.data(), token.size()));
    if (member == current->MemberEnd()) return false;
    current = &member->value;
  }
  return true;
}

}  // namespace

SchemaDocumentProvider::SchemaDocumentProvider() = default;

SchemaDocumentProvider::~SchemaDocumentProvider() {
  // Schema documents refer into their parsed documents: destroy them first.
  for (auto& [name, cached] : cache_) cached.schema.reset();
  cache_.clear();
}

const rapidjson::SchemaDocument* SchemaDocumentProvider::GetRemoteDocument(const char* uri, rapidjson::SizeType) {
  if (uri == nullptr) return nullptr;
  const std::string_view reference(uri);
  const std::size_t hash = reference.find('#');
  const std::string name(reference.substr(0, hash));
  const std::string pointer(hash == std::string_view::npos ? std::string_view() : reference.substr(hash + 1));

  if (const auto cached = cache_.find(name); cached != cache_.end()) {
    if (!cached->second.schema) return RefuseCycle(name);
    CheckPointer(*cached->second.document, pointer);
    return cached->second.schema.get();
  }
  if (const auto text = documents.find(name); text != documents.end()) return Load(name, pointer, text->second);
  VELMOR_LOG_ERROR(Network) << "No remote schema for: " << name;
  return nullptr;
}

const rapidjson::SchemaDocument* SchemaDocumentProvider::Load(const std::string& name, const std::string& pointer,
                                                              const std::string& text) {
  auto document = std::make_unique<rapidjson::Document>();
  if (data::ParseJsonText(*document, text).IsError()) {
    VELMOR_LOG_ERROR(Network) << "Failed to parse remote document : " << name;
    error = true;
    return nullptr;
  }
  CheckPointer(*document, pointer);
  // Building the schema asks for the documents it refers to; until it is built, its entry
  // holds no schema, so a reference back to it is a cycle.
  Cached& entry = cache_[name];
  entry.document = std::move(document);
  entry.schema = std::make_unique<rapidjson::SchemaDocument>(*entry.document, this);
  return entry.schema.get();
}

const rapidjson::SchemaDocument* SchemaDocumentProvider::RefuseCycle(const std::string& name) {
  VELMOR_LOG_ERROR(Network) << "Remote schema refers back to itself: " << name;
  error = true;
  return nullptr;
}

void SchemaDocumentProvider::CheckPointer(const rapidjson::Value& root, const std::string& pointer) {
  if (Resolves(root, pointer)) return;
  VELMOR_LOG_ERROR(Network) << "Failed to find referenced object";
  error = true;
}

}  // namespace velmor::network
