#pragma once

#include <string>

namespace velmor::data {

// The files the application ships, read by path relative to their root.
class DataResources {
 public:
  virtual ~DataResources() = default;
  // The whole text of the resource; empty when it cannot be read.
  virtual std::string ReadResource(const std::string& path) = 0;
};

// Whether a resource path stays below the resource root: relative, with no drive or scheme,
// and without ".." segments. Paths from data files must pass before they are used.
bool IsSafeResourcePath(const std::string& path);

}  // namespace velmor::data
