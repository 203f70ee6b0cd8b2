#pragma once

#include <span>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Namespace.h"

struct evp_md_ctx_st;

namespace velora::platform::crypto {

// Incremental MD5 (the platform's init/update/final): construct, feed pieces
// with update(), read the digest once with final(). One thread at a time.
class Md5Context {
public:
    Md5Context();
    ~Md5Context();
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // Ends the computation; further updates are not allowed.
    Digest::Md5 final();

private:
    evp_md_ctx_st* context_;
};

}  // namespace velora::platform::crypto
