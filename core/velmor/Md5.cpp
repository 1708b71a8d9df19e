#include "velmor/Md5.h"

#include <openssl/evp.h>

#include "velmor/logging/Log.h"

namespace velmor {
namespace {

void Check(int result, const char* step) {
  // Only a crypto provider without MD5 (a FIPS-only configuration) fails here.
  if (result != 1) VELMOR_LOG_ERROR(Core) << "MD5 digest failed at " << step << ": OpenSSL refused it.";
}

}  // namespace

void Md5::ContextDeleter::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Md5::Md5() : context_(EVP_MD_CTX_new()) { Reset(); }

Md5::~Md5() = default;

void Md5::Reset() { Check(EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr), "initialisation"); }

void Md5::Append(const void* bytes, std::int32_t count) {
  if (count <= 0) return;
  Check(EVP_DigestUpdate(context_.get(), bytes, static_cast<std::size_t>(count)), "append");
}

Md5::Digest Md5::Finish() {
  Digest digest{};
  unsigned int length = 0;
  Check(EVP_DigestFinal_ex(context_.get(), digest.data(), &length), "finish");
  Reset();
  return digest;
}

}  // namespace velmor
