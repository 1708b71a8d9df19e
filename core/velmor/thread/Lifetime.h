#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace velmor::thread {

// The token that lets callbacks find out whether their owner still exists. The owner makes it
// in its constructor with its own address and keeps the only strong reference as a member;
// callbacks it gives away hold weak references through the wrappers below and do nothing once
// the owner (and with it the token) is gone. A wrapper protects against calls after the
// owner's destruction, not against one running at the same time: owners run their wrapped
// callbacks on the thread that destroys them.
template <typename T>
class Lifetime : public std::enable_shared_from_this<Lifetime<T>> {
 public:
  explicit Lifetime(T* owner) : owner_(owner) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  T* GetOwner() const { return owner_; }

  // Calls a member function of the owner while it exists.
  template <typename... Args>
  class MemberFunctionWrapper {
   public:
    MemberFunctionWrapper(std::weak_ptr<Lifetime> lifetime, void (T::*method)(Args...))
        : lifetime_(std::move(lifetime)), method_(method) {}
    void operator()(Args... args) const {
      if (const auto lifetime = lifetime_.lock()) (lifetime->GetOwner()->*method_)(std::forward<Args>(args)...);
    }

   private:
    std::weak_ptr<Lifetime> lifetime_;
    void (T::*method_)(Args...);
  };

  // Calls a function while the owner exists.
  template <typename... Args>
  class StdFunctionWrapper {
   public:
    StdFunctionWrapper(std::weak_ptr<Lifetime> lifetime, std::function<void(Args...)> function)
        : lifetime_(std::move(lifetime)), function_(std::move(function)) {}
    void operator()(Args... args) const {
      if (const auto lifetime = lifetime_.lock()) function_(std::forward<Args>(args)...);
    }

   private:
    std::weak_ptr<Lifetime> lifetime_;
    std::function<void(Args...)> function_;
  };

  // Returns the function's result while the owner exists, else a value-initialised R (false
  // for the bool results this is used with).
  template <typename R, typename... Args>
  class StdFunctionWithResultsWrapper {
   public:
    StdFunctionWithResultsWrapper(std::weak_ptr<Lifetime> lifetime, std::function<R(Args...)> function)
        : lifetime_(std::move(lifetime)), function_(std::move(function)) {}
    R operator()(Args... args) const {
      if (const auto lifetime = lifetime_.lock()) return function_(std::forward<Args>(args)...);
      return R{};
    }

   private:
    std::weak_ptr<Lifetime> lifetime_;
    std::function<R(Args...)> function_;
  };

 private:
  T* const owner_;
};

}  // namespace velmor::thread
