#include "velmor/logging/ErrorHook.h"

#include <atomic>
#include <mutex>

namespace velmor::logging {
namespace {

std::atomic<int> suppressionCount{0};

struct HookSlot {
  std::mutex mutex;
  ErrorHook hook;
};

HookSlot& Slot() {
  static HookSlot slot;
  return slot;
}

}  // namespace

void SetErrorHook(ErrorHook hook) {
  HookSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.hook = std::move(hook);
}

void InvokeErrorHook(const char* file, int line) {
  if (suppressionCount.load() > 0) return;
  ErrorHook hook;
  {
    HookSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    hook = slot.hook;
  }
  // Called outside the lock: a hook may itself log an error.
  if (hook) hook(file, line);
}

ScopedErrorHookSuppression::ScopedErrorHookSuppression() { suppressionCount.fetch_add(1); }

ScopedErrorHookSuppression::~ScopedErrorHookSuppression() { suppressionCount.fetch_sub(1); }

}  // namespace velmor::logging
