#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "velmor/filesystem/FileOperationResults.h"

namespace velmor::testing {

// An operation for work functions run directly: records progress and cancels on request.
struct FakeOperation {
  using OperationContext = filesystem::OperationContext;

  bool cancelled = false;
  // Called with each progress update; may cancel.
  std::function<void(double, std::uint64_t)> onProgress;
  std::vector<std::pair<double, std::uint64_t>> progress;

  OperationContext Context() {
    return {[this] { return cancelled; },
            [this](double fraction, std::uint64_t item) {
              progress.emplace_back(fraction, item);
              if (onProgress) onProgress(fraction, item);
            }};
  }
};

}  // namespace velmor::testing
