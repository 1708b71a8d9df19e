#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace velmor {

// A tagged union of a closed list of types, told apart by the run time's type hash of the
// held alternative. Default construction gives the undefined state.
template <typename... Ts>
class variant {
 public:
  struct undefined_type {
    friend bool operator==(undefined_type, undefined_type) { return true; }
  };

  variant() = default;

  template <typename T, typename D = std::decay_t<T>,
            typename = std::enable_if_t<(std::is_same_v<D, Ts> || ...)>>
  variant(T&& value) : storage_(std::in_place_type<D>, std::forward<T>(value)) {}  // NOLINT

  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(storage_);
  }
  bool IsUndefined() const { return Is<undefined_type>(); }

  // The held alternative, or null when another one is held.
  template <typename T>
  const T* Get() const {
    return std::get_if<T>(&storage_);
  }
  template <typename T>
  T* Get() {
    return std::get_if<T>(&storage_);
  }

  // The numeric alternative as a double: a bool 1 or 0, integers converted, a double as it
  // is; any other alternative 0.
  double ToDouble() const {
    return std::visit(
        [](const auto& held) -> double {
          using Held = std::decay_t<decltype(held)>;
          if constexpr (std::is_same_v<Held, bool>) {
            return held ? 1.0 : 0.0;
          } else if constexpr (std::is_same_v<Held, std::int32_t> || std::is_same_v<Held, std::uint32_t> ||
                               std::is_same_v<Held, double>) {
            return static_cast<double>(held);
          } else {
            return 0.0;
          }
        },
        storage_);
  }

  // The tag: the type hash of the held alternative.
  std::uint64_t GetTypeHash() const {
    return std::visit([](const auto& held) -> std::uint64_t { return typeid(held).hash_code(); }, storage_);
  }

  friend bool operator==(const variant&, const variant&) = default;

 private:
  std::variant<undefined_type, Ts...> storage_;
};

}  // namespace velmor
