/*
 * Caches up to two OpenSSL client contexts, one for each validation choice, and hands out counted
 * references to them. acquire builds a context when its slot is empty, using the authority file
 * set at that moment, and setExtraTrustedAuthorityFile empties both slots so that later calls
 * build anew. One mutex guards the path and both slots.
 */
#include "platform/net/TLSContext.h"

#include "platform/net/SystemTrustStore.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

struct Contexts {
    std::string extraAuthorityFile;
    SSL_CTX* validating = nullptr;
    SSL_CTX* trusting = nullptr;

    // Drops only the cache's references: a stream that acquired a context earlier keeps it, with
    // the old authorities, until it frees its own.
    void reset() {
        SSL_CTX_free(validating);
        SSL_CTX_free(trusting);
        validating = trusting = nullptr;
    }
};

Contexts& contexts() {
    static Contexts* shared = new Contexts();  // lives for the process, like the streams using it
    return *shared;
}

}  // namespace

std::mutex& TLSContext::mutex() {
    static std::mutex lock;
    return lock;
}

void TLSContext::setExtraTrustedAuthorityFile(const std::string& path) {
    std::lock_guard guard(mutex());
    contexts().extraAuthorityFile = path;
    contexts().reset();
}

std::string TLSContext::extraTrustedAuthorityFile() {
    std::lock_guard guard(mutex());
    return contexts().extraAuthorityFile;
}

SSL_CTX* TLSContext::acquire(bool validatesCertificateChain) {
    std::lock_guard guard(mutex());
    Contexts& shared = contexts();
    SSL_CTX*& slot = validatesCertificateChain ? shared.validating : shared.trusting;
    // A failed build leaves the slot null, so the caller gets null and the next call tries again.
    if (!slot) slot = build(validatesCertificateChain, shared.extraAuthorityFile);
    // One reference stays with the slot and one goes to the caller, whose free would otherwise
    // destroy the cached context.
    if (slot) SSL_CTX_up_ref(slot);
    return slot;
}

SSL_CTX* TLSContext::build(bool validates, const std::string& extraAuthorityFile) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // A write may report success after part of the data, and a repeated write may pass the same
    // bytes from another address.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (validates) {
        if (X509_STORE* store = SystemTrustStore::newVerifyingStore(extraAuthorityFile)) {
            // The context takes ownership of the store, so it is not freed here.
            SSL_CTX_set_cert_store(context, store);
        }
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    }
    return context;
}

}  // namespace velora::platform::net
