#include "velmor/data/DataGroupSerializationJSON.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "velmor/data/DataGroup.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataResources.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/JsonText.h"
#include "velmor/data/SmallJsonDocument.h"
#include "velmor/logging/Log.h"

namespace velmor::data {

namespace {

using Allocator = rapidjson::Document::AllocatorType;

// Bounds chains of references, and with them references that lead back to themselves.
constexpr int kMaximumReferenceDepth = 16;

// A failure inside reference resolution; it never leaves reading.
class ResolveError : public std::runtime_error {
 public:
  ResolveError() : std::runtime_error("resolve error") {}
};

class ReferenceResolver {
 public:
  ReferenceResolver(DataResources& resources, Allocator& allocator) : resources_(resources), allocator_(allocator) {}

  void Resolve(rapidjson::Value& value, int nesting, int references) {
    if (nesting > kMaximumJsonNesting) {
      VELMOR_LOG_ERROR(Data) << "The JSON holding references is nested too deeply";
      throw ResolveError();
    }
    if (value.IsArray()) {
      for (auto& element : value.GetArray()) Resolve(element, nesting + 1, references);
      return;
    }
    if (!value.IsObject()) return;
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
      if (JsonStringText(member->name) != "$ref") {
        Resolve(member->value, nesting + 1, references);
        continue;
      }
      if (value.MemberCount() != 1) {
        VELMOR_LOG_ERROR(Data) << "The object containing a reference contains more than one member";
        throw ResolveError();
      }
      value = ReadReference(member->value, references);
      Resolve(value, nesting, references + 1);
      return;
    }
  }

 private:
  rapidjson::Value ReadReference(const rapidjson::Value& reference, int references) {
    if (references >= kMaximumReferenceDepth) {
      VELMOR_LOG_ERROR(Data) << "References are nested too deeply, or refer back to themselves";
      throw ResolveError();
    }
    if (!reference.IsString() || !IsSafeResourcePath(JsonStringText(reference))) {
      VELMOR_LOG_ERROR(Data) << "A reference must name a resource by a relative path inside the resources";
      throw ResolveError();
    }
    const std::string text = resources_.ReadResource(JsonStringText(reference));
    rapidjson::Document parsed;
    if (ParseJsonText(parsed, text).IsError()) {
      VELMOR_LOG_ERROR(Data) << "Invalid json reference file";
      throw ResolveError();
    }
    return rapidjson::Value(parsed, allocator_);
  }

  DataResources& resources_;
  Allocator& allocator_;
};

// Id values given as reference texts, resolved once the whole tree has been read.
struct PendingReference {
  DataValue<Id>* value;
  std::string reference;
};
using PendingReferences = std::vector<PendingReference>;

class TreeWriter {
 public:
  TreeWriter(bool writeIds, bool writeFlaggedValues, Allocator& allocator)
      : writeIds_(writeIds), writeFlaggedValues_(writeFlaggedValues), allocator_(allocator) {}

  rapidjson::Value Write(const DataGroup& group, unsigned childIndex) {
    rapidjson::Value object(rapidjson::kObjectType);
    rapidjson::Value ids(rapidjson::kObjectType);
    for (const auto& value : group.GetValues()) {
      if (value->IsFullSerialisationOnly() && !writeFlaggedValues_) continue;
      if (writeIds_) {
        ids.AddMember(MakeJsonString(value->GetName(), allocator_), rapidjson::Value(value->GetId()), allocator_);
      }
      object.AddMember(MakeJsonString(value->GetName(), allocator_), VariantToJson(value->GetVariant(), allocator_),
                       allocator_);
    }
    unsigned index = 0;
    for (const DataGroup* child : group.GetAllChildren()) AddChild(object, *child, index++);
    if (writeIds_) {
      ids.AddMember("this", rapidjson::Value(group.GetId()), allocator_);
      ids.AddMember("child_index", rapidjson::Value(childIndex), allocator_);
      object.AddMember("ids", ids, allocator_);
    }
    return object;
  }

 private:
  void AddChild(rapidjson::Value& object, const DataGroup& child, unsigned index) {
    rapidjson::Value written = Write(child, index);
    const auto existing = object.FindMember(child.GetName().c_str());
    if (existing == object.MemberEnd()) {
      object.AddMember(MakeJsonString(child.GetName(), allocator_), written, allocator_);
      return;
    }
    rapidjson::Value array(rapidjson::kArrayType);
    if (existing->value.IsArray()) {
      array = existing->value;  // moves
    } else {
      array.PushBack(existing->value, allocator_);  // moves
    }
    array.PushBack(written, allocator_);
    // The last member takes the removed one's place; the array goes to the end.
    object.RemoveMember(existing);
    object.AddMember(MakeJsonString(child.GetName(), allocator_), array, allocator_);
  }

  bool writeIds_;
  bool writeFlaggedValues_;
  Allocator& allocator_;
};

class TreeReader {
 public:
  TreeReader(bool readIds, DataGroupFactory& factory) : readIds_(readIds), factory_(factory) {}

  // The child index found in the object's "ids", or -1.
  int Read(const rapidjson::Value& object, DataGroup& group, PendingReferences& pending, int nesting) {
    int childIndex = -1;
    // Children that carry an index wait for the whole object, then go in by index.
    std::multimap<int, std::pair<std::unique_ptr<DataGroup>, PendingReferences>> indexed;
    for (const auto& member : object.GetObject()) {
      const std::string name = JsonStringText(member.name);
      if (name == "ids") {
        if (readIds_ && member.value.IsObject()) ReadIds(member.value, group, childIndex);
      } else if (DataValueBase* value = group.GetValue(name)) {
        ReadValue(member.value, *value, pending);
      } else if (member.value.IsArray()) {
        for (const auto& element : member.value.GetArray()) ReadChild(element, name, group, pending, indexed, nesting);
      } else if (member.value.IsObject()) {
        ReadChild(member.value, name, group, pending, indexed, nesting);
      } else {
        AddNewValue(member.value, name, group);
      }
    }
    for (auto& [index, child] : indexed) Insert(std::move(child.first), group, child.second, pending);
    return childIndex;
  }

 private:
  void ReadIds(const rapidjson::Value& ids, DataGroup& group, int& childIndex) {
    for (const auto& entry : ids.GetObject()) {
      if (!entry.value.IsInt()) continue;
      const std::string name = JsonStringText(entry.name);
      const int id = entry.value.GetInt();
      if (name == "this") {
        group.SetId(id);
      } else if (name == "child_index") {
        childIndex = id;
      } else if (DataValueBase* value = group.GetValue(name)) {
        value->SetId(id);
      }
    }
  }

  static void ReadValue(const rapidjson::Value& json, DataValueBase& value, PendingReferences& pending) {
    auto* idValue = dynamic_cast<DataValue<Id>*>(&value);
    if (idValue != nullptr && json.IsString()) {
      pending.push_back({idValue, JsonStringText(json)});
      return;
    }
    value.AssignVariant(JsonToVariant(json));
  }

  void ReadChild(const rapidjson::Value& json, const std::string& key, DataGroup& group, PendingReferences& pending,
                 std::multimap<int, std::pair<std::unique_ptr<DataGroup>, PendingReferences>>& indexed, int nesting) {
    if (!json.IsObject() || nesting >= kMaximumJsonNesting) return;
    std::unique_ptr<DataGroup> child = factory_.Create(key);
    if (!child) return;
    PendingReferences childPending;
    const int index = Read(json, *child, childPending, nesting + 1);
    if (index == -1) {
      Insert(std::move(child), group, childPending, pending);
    } else {
      indexed.emplace(index, std::make_pair(std::move(child), std::move(childPending)));
    }
  }

  // The references of a refused child die with it.
  static void Insert(std::unique_ptr<DataGroup> child, DataGroup& group, PendingReferences& childPending,
                     PendingReferences& pending) {
    if (group.AddChild(std::move(child)) == nullptr) return;
    pending.insert(pending.end(), std::make_move_iterator(childPending.begin()),
                   std::make_move_iterator(childPending.end()));
  }

  static void AddNewValue(const rapidjson::Value& json, const std::string& name, DataGroup& group) {
    if (json.IsString()) {
      group.RegisterValue(std::make_unique<DataValue<std::string>>(name, JsonStringText(json), "", false, false));
    } else if (json.IsBool()) {
      group.RegisterValue(std::make_unique<DataValue<bool>>(name, json.GetBool(), "", false, false));
    } else if (json.IsNumber()) {
      group.RegisterValue(std::make_unique<DataValue<double>>(name, json.GetDouble(), "", false, false));
    }
  }

  bool readIds_;
  DataGroupFactory& factory_;
};

}  // namespace

DataGroupSerializationJSON::DataGroupSerializationJSON(bool writeIds, bool writeFlaggedValues,
                                                       DataGroupFactory& factory, DataResources* resources)
    : writeIds_(writeIds), writeFlaggedValues_(writeFlaggedValues), factory_(factory), resources_(resources) {}

std::string DataGroupSerializationJSON::Serialize(const DataGroup& group) const {
  rapidjson::Document document(rapidjson::kObjectType);
  auto& allocator = document.GetAllocator();
  TreeWriter writer(writeIds_, writeFlaggedValues_, allocator);
  rapidjson::Value root = writer.Write(group, 0);
  document.AddMember(MakeJsonString(group.GetName(), allocator), root, allocator);
  return WriteCompactJson(document);
}

bool DataGroupSerializationJSON::Deserialize(DataGroup& group, const std::string& text) const {
  rapidjson::Document document;
  if (ParseJsonText(document, text).IsError() || !document.IsObject()) return false;
  if (resources_ != nullptr) {
    try {
      ReferenceResolver(*resources_, document.GetAllocator()).Resolve(document, 0, 0);
    } catch (const ResolveError&) {
      VELMOR_LOG_ERROR(Data) << "Resolving all references failed";
      return false;
    }
    if (!document.IsObject()) return false;
  }
  const auto member = document.FindMember(group.GetName().c_str());
  if (member == document.MemberEnd() || !member->value.IsObject()) return false;
  PendingReferences pending;
  TreeReader(writeIds_, factory_).Read(member->value, group, pending, 0);
  for (const PendingReference& reference : pending) {
    DataGroup* parent = reference.value->GetParent();
    const Id id = parent->ResolveIdReference(reference.value->GetName(), reference.reference);
    reference.value->Set(id, nullptr);
  }
  return true;
}

}  // namespace velmor::data
