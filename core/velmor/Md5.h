#pragma once

#include <array>
#include <cstdint>
#include <memory>

struct evp_md_ctx_st;

namespace velmor {

// An MD5 digest (RFC 1321) of data fed in pieces of any size.
class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // Starts a new digest.
  void Reset();
  // A count of 0 or less does nothing.
  void Append(const void* bytes, std::int32_t count);
  // The digest of everything appended since the last reset; then starts a new digest.
  Digest Finish();

 private:
  struct ContextDeleter {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
};

}  // namespace velmor
