/*
 * Builds a self-signed authority certificate and a server certificate signed by it, then writes
 * PEM files into a new temporary folder for servers and clients to load. The constructor does all
 * the work, and the authority comes first because the server certificate takes its issuer name,
 * key identifier and signature from it. Failed OpenSSL calls become exceptions through check().
 * The authority's private key stays in memory; only the server's key is written out.
 */
#include "testserver/TestCertificateAuthority.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kAuthorityName = "Velora Test Authority";
constexpr const char* kServerName = "localhost";
constexpr const char* kServerAltNames = "DNS:localhost,IP:127.0.0.1";
constexpr long kValiditySeconds = 30L * 24 * 3600;
// Tolerates a client clock slightly behind this machine's.
constexpr long kBackdateSeconds = 3600;

using Extensions = std::vector<std::pair<int, const char*>>;

[[noreturn]] void fail(const std::string& what) {
    char reason[256] = "";
    // Takes the oldest entry off OpenSSL's error queue, so the message names the first recorded
    // cause.
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    throw std::runtime_error("test certificate authority: " + what + ": " + reason);
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

TestCertificateAuthority::KeyPtr generateKey() {
    TestCertificateAuthority::KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

void setRandomSerial(X509* certificate) {
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
    // 63 bits keep the serial positive and within eight bytes once encoded as a signed integer.
    check(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "serial number");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate)) != nullptr, "serial number");
}

void setCommonName(X509* certificate, const char* name) {
    // This pointer belongs to the certificate, so adding an entry edits the certificate directly
    // and nothing is freed here.
    X509_NAME* subject = X509_get_subject_name(certificate);
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(name), -1, -1, 0),
          "subject name");
}

void addExtensions(X509* certificate, X509* issuer, const Extensions& extensions) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // Order matters: each extension is attached before the next is built. In the self-signed case
    // the issuer is this same certificate, so the authority key identifier can only be found if
    // the subject key identifier came earlier in the list.
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        check(extension != nullptr, "certificate extension");
        // X509_add_ext stores a copy, so ours is freed either way, and before check() may throw.
        bool added = X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
        check(added, "certificate extension");
    }
}

// Signs a certificate for `name` and `key`; a null issuer makes it self-signed.
TestCertificateAuthority::CertificatePtr makeCertificate(const char* name, EVP_PKEY* key, X509* issuer,
                                                         EVP_PKEY* issuerKey, const Extensions& extensions) {
    TestCertificateAuthority::CertificatePtr certificate(X509_new(), X509_free);
    X509* raw = certificate.get();
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    check(raw && X509_set_version(raw, 2), "certificate");
    setRandomSerial(raw);
    // Both times are offsets from now, so the certificate is valid from one hour ago until 30 days
    // ahead.
    check(X509_gmtime_adj(X509_getm_notBefore(raw), -kBackdateSeconds) &&
              X509_gmtime_adj(X509_getm_notAfter(raw), kValiditySeconds),
          "validity");
    check(X509_set_pubkey(raw, key), "public key");
    setCommonName(raw, name);
    // A self-signed certificate copies its own subject as issuer, so the common name must be set
    // before this point.
    X509* signer = issuer ? issuer : raw;
    check(X509_set_issuer_name(raw, X509_get_subject_name(signer)), "issuer name");
    // The "hash" key identifier is computed from the public key, which must already be set.
    addExtensions(raw, signer, extensions);
    // Signing comes last because the signature covers every field set above. X509_sign returns the
    // signature's size, or 0 on failure.
    check(X509_sign(raw, issuerKey, EVP_sha256()) > 0, "signature");
    return certificate;
}

std::string makeTemporaryFolder() {
    // mkdtemp replaces the six X's in place, so the pattern becomes the path of the folder it
    // created.
    std::string pattern = (std::filesystem::temp_directory_path() / "velora-ca-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("test certificate authority: mkdtemp failed");
    return pattern;
}

// Opens a new file that only the owner may read, for PEM output.
std::unique_ptr<FILE, decltype(&fclose)> createPrivateFile(const std::string& path) {
    // O_EXCL refuses a path that already exists, and the mode applies from creation, so the key is
    // at no moment readable by others. O_CLOEXEC keeps the descriptor out of programs this process
    // executes.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("test certificate authority: cannot create " + path);
    std::unique_ptr<FILE, decltype(&fclose)> file(fdopen(fd, "w"), fclose);
    if (!file) {
        // A failed fdopen leaves the descriptor with us; after success fclose closes it.
        close(fd);
        throw std::runtime_error("test certificate authority: cannot open " + path);
    }
    return file;
}

void writeCertificate(const std::string& path, X509* certificate) {
    auto file = createPrivateFile(path);
    check(PEM_write_X509(file.get(), certificate), "writing a certificate");
}

}  // namespace

// Members are initialised in the header's declaration order, which must keep each key ahead of its
// certificate and the authority ahead of the server. CA:TRUE with keyCertSign lets the first
// certificate sign others; the second is limited to server authentication for the names in
// kServerAltNames.
TestCertificateAuthority::TestCertificateAuthority()
    : folder_(makeTemporaryFolder()),
      caKey_(generateKey()),
      caCertificate_(makeCertificate(kAuthorityName, caKey_.get(), nullptr, caKey_.get(),
                                     {{NID_basic_constraints, "critical,CA:TRUE"},
                                      {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                      {NID_subject_key_identifier, "hash"},
                                      {NID_authority_key_identifier, "keyid:always"}})),
      serverKey_(generateKey()),
      serverCertificate_(makeCertificate(kServerName, serverKey_.get(), caCertificate_.get(), caKey_.get(),
                                         {{NID_basic_constraints, "critical,CA:FALSE"},
                                          {NID_key_usage, "critical,digitalSignature"},
                                          {NID_ext_key_usage, "serverAuth"},
                                          {NID_subject_alt_name, kServerAltNames},
                                          {NID_subject_key_identifier, "hash"},
                                          {NID_authority_key_identifier, "keyid,issuer"}})) {
    writeFiles();
}

TestCertificateAuthority::~TestCertificateAuthority() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(folder_, ignored);
}

void TestCertificateAuthority::writeFiles() {
    caCertificatePath_ = folder_ + "/ca.pem";
    serverCertificatePath_ = folder_ + "/server.pem";
    serverKeyPath_ = folder_ + "/server-key.pem";
    writeCertificate(caCertificatePath_, caCertificate_.get());
    writeCertificate(serverCertificatePath_, serverCertificate_.get());
    auto keyFile = createPrivateFile(serverKeyPath_);
    // A null cipher writes the key unencrypted, so a server can load it without a passphrase; the
    // file's mode is what restricts access.
    check(PEM_write_PrivateKey(keyFile.get(), serverKey_.get(), nullptr, nullptr, 0, nullptr, nullptr),
          "writing the server key");
}

}  // namespace velora::testserver
