/*
 * Lets every verifying store draw on one shared store of system authorities through a custom
 * OpenSSL lookup. A store from newVerifyingStore starts with the extra file's certificates at
 * most; when OpenSSL needs a subject the store lacks, it calls lookUpBySubject, which searches the
 * shared store and adds the matches to the asking one. The shared store and the lookup method are
 * function statics, so each is made once, even when threads race for it.
 */
#include "platform/net/SystemTrustStore.h"

#include <openssl/x509.h>

#include "platform/net/Namespace.h"

namespace velora::platform::net {

X509_STORE* SystemTrustStore::systemStore() {
    static X509_STORE* shared = [] {  // lives for the process, like the contexts that use it
        X509_STORE* store = X509_STORE_new();
        if (store) X509_STORE_set_default_paths(store);
        return store;
    }();
    return shared;
}

int SystemTrustStore::lookUpBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                                      X509_OBJECT* found) {
    // Only certificates are served; a request for a revocation list is answered as not found.
    if (type != X509_LU_X509) return 0;
    X509_STORE* system = systemStore();
    X509_STORE_CTX* search = X509_STORE_CTX_new();
    if (!system || !search || !X509_STORE_CTX_init(search, system, nullptr, nullptr)) {
        // Freeing accepts null, so this one exit covers all three failures.
        X509_STORE_CTX_free(search);
        return 0;
    }
    // Every authority of that name goes into the verifying store, as the
    // hashed-folder lookup does, so that the issuer search can choose among
    // cross-signed ones.
    STACK_OF(X509)* certificates = X509_STORE_CTX_get1_certs(search, name);
    X509_STORE_CTX_free(search);
    const int count = certificates ? sk_X509_num(certificates) : 0;
    for (int i = 0; i < count; ++i) X509_STORE_add_cert(X509_LOOKUP_get_store(lookup), sk_X509_value(certificates, i));
    const bool answered = count > 0 && X509_OBJECT_set1_X509(found, sk_X509_value(certificates, 0));
    // The list holds its own references, which is why it could outlive the search context. The
    // verifying store and the found object have taken theirs by now, so these can be dropped.
    sk_X509_pop_free(certificates, X509_free);
    return answered ? 1 : 0;
}

X509_LOOKUP_METHOD* SystemTrustStore::lookupMethod() {
    // Stores keep a pointer to the method, so it has to outlive them all and is not freed.
    static X509_LOOKUP_METHOD* method = [] {
        X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("velora shared system authorities");
        if (made) X509_LOOKUP_meth_set_get_by_subject(made, &SystemTrustStore::lookUpBySubject);
        return made;
    }();
    return method;
}

X509_STORE* SystemTrustStore::newVerifyingStore(const std::string& extraAuthorityFile) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    if (!extraAuthorityFile.empty()) X509_STORE_load_file(store, extraAuthorityFile.c_str());
    if (X509_LOOKUP_METHOD* method = lookupMethod()) X509_STORE_add_lookup(store, method);
    return store;
}

}  // namespace velora::platform::net
