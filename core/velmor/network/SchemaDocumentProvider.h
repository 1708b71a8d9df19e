#pragma once

#include <rapidjson/document.h>
#include <rapidjson/schema.h>

#include <map>
#include <memory>
#include <string>

namespace velmor::network {

// Serves "$ref" targets ("name.json#/pointer") from schema texts registered in memory: each
// document is parsed on first use and kept. Nothing is fetched. A document that refers back
// to itself, directly or through others, gets null for that reference and sets the flag.
// Used by one thread at a time.
class SchemaDocumentProvider : public rapidjson::IRemoteSchemaDocumentProvider {
 public:
  SchemaDocumentProvider();
  ~SchemaDocumentProvider() override;
  SchemaDocumentProvider(const SchemaDocumentProvider&) = delete;
  SchemaDocumentProvider& operator=(const SchemaDocumentProvider&) = delete;

  // `uri` is read up to its terminating zero, so the pointer after "#" is seen too.
  const rapidjson::SchemaDocument* GetRemoteDocument(const char* uri, rapidjson::SizeType length) override;

  // Schema text by document name; the owner fills it before use.
  std::map<std::string, std::string> documents;
  // Set whenever a reference cannot be served; only the owner clears it.
  bool error = false;

 private:
  struct Cached {
    std::unique_ptr<rapidjson::Document> document;
    std::unique_ptr<rapidjson::SchemaDocument> schema;
  };

  const rapidjson::SchemaDocument* Load(const std::string& name, const std::string& pointer, const std::string& text);
  // Null after an ERROR line, with the flag set: the document is still being built.
  const rapidjson::SchemaDocument* RefuseCycle(const std::string& name);
  void CheckPointer(const rapidjson::Value& root, const std::string& pointer);

  std::map<std::string, Cached> cache_;
};

}  // namespace velmor::network
