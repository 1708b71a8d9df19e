#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "velmor/thread/CommandOwner.h"

namespace velmor::thread {

// Every queued command lives in place in one slot of a command queue.
inline constexpr std::size_t kCommandSlotSize = 152;
inline constexpr std::size_t kCommandSlotAlignment = alignof(std::max_align_t);

struct alignas(kCommandSlotAlignment) CommandSlot {
  std::byte bytes[kCommandSlotSize];
};

template <typename T>
inline constexpr bool kFitsCommandSlot = sizeof(T) <= kCommandSlotSize && alignof(T) <= kCommandSlotAlignment;

// One queued call, type-erased so that queues can hold calls of any target and argument list.
class CommandBase {
 public:
  virtual ~CommandBase() = default;
  // Runs the call; false when it was dropped because its target is gone.
  virtual bool Execute() = 0;
  // Moves the command into the given slot and returns it there; the caller destroys the source.
  virtual CommandBase* MoveTo(CommandSlot& destination) noexcept = 0;
};

// A call of a member function of Target with its arguments stored by value, optionally guarded
// by the target's CommandOwner.
template <typename Target, typename... Args>
class Command final : public CommandBase {
 public:
  using Method = void (Target::*)(Args...);

  template <typename... Values>
  Command(std::shared_ptr<CommandOwner> owner, Method method, Target* target, Values&&... values)
      : method_(method), target_(target), arguments_(std::forward<Values>(values)...), owner_(std::move(owner)) {}

  bool Execute() override {
    if (!owner_) {
      Call(std::index_sequence_for<Args...>{});
      return true;
    }
    if (!owner_->TryBeginExecution()) return false;
    // Hands the owner back also when the call throws, so its destructor cannot wait forever.
    struct ExecutionGuard {
      CommandOwner& owner;
      ~ExecutionGuard() { owner.EndExecution(); }
    } guard{*owner_};
    Call(std::index_sequence_for<Args...>{});
    return true;
  }

  CommandBase* MoveTo(CommandSlot& destination) noexcept override {
    return new (destination.bytes) Command(std::move(*this));
  }

 private:
  template <std::size_t... I>
  void Call(std::index_sequence<I...>) {
    // Each command runs once: arguments taken by value or by rvalue are moved out.
    (target_->*method_)(Pass<Args>(std::get<I>(arguments_))...);
  }

  template <typename Arg, typename Stored>
  static decltype(auto) Pass(Stored& stored) {
    if constexpr (std::is_lvalue_reference_v<Arg>) {
      return static_cast<Stored&>(stored);
    } else {
      return static_cast<Stored&&>(stored);
    }
  }

  Method method_;
  Target* target_;
  std::tuple<std::decay_t<Args>...> arguments_;
  std::shared_ptr<CommandOwner> owner_;
};

}  // namespace velmor::thread
