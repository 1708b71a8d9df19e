#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace velmor::data {

class DataGroup;

// Turns a type key into a new group of the right class, and keeps one prototype per key from
// which the constants of a group type can be read. A key without a creator gives a plain open
// group of that name.
class DataGroupFactory {
 public:
  class CreatorBase {
   public:
    virtual ~CreatorBase() = default;
    virtual std::unique_ptr<DataGroup> Create() = 0;
  };

  // Builds a T with its constructor without arguments.
  template <typename T>
  class Creator : public CreatorBase {
   public:
    std::unique_ptr<DataGroup> Create() override { return std::make_unique<T>(); }
  };

  DataGroupFactory();
  // Prototypes first, then creators.
  virtual ~DataGroupFactory();
  DataGroupFactory(const DataGroupFactory&) = delete;
  DataGroupFactory& operator=(const DataGroupFactory&) = delete;

  // The first registration of a key stays in force.
  template <typename T>
  void Register(const std::string& typeKey) {
    if (creators_.contains(typeKey)) return;
    Store(typeKey, std::make_unique<Creator<T>>());
  }

  // A new group of the key's class, owned by the caller; callers accept null.
  virtual std::unique_ptr<DataGroup> Create(const std::string& typeKey);
  // Null when the key is not registered. Prototypes are read only, never inserted.
  const DataGroup* GetPrototype(const std::string& typeKey) const;

 private:
  void Store(const std::string& typeKey, std::unique_ptr<CreatorBase> creator);

  std::unordered_map<std::string, std::unique_ptr<CreatorBase>> creators_;
  std::unordered_map<std::string, std::unique_ptr<DataGroup>> prototypes_;
};

}  // namespace velmor::data
