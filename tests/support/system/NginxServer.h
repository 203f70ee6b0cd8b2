#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/system/TempDirectory.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Debian's nginx on two ephemeral loopback ports (HTTP and HTTPS with a
// freshly generated self-signed certificate for "localhost"), serving the
// files put under root(): gzip on the fly for text, ranges, keep-alive, and
// "/echo", which answers a POST with its body, "/sink", which drops what is
// POSTed to it and answers 200 with nothing; files under "/protected/" ask
// for Basic credentials (kProtectedUser, kProtectedPassword). With client
// certificates asked for, a third (HTTPS) port serves the same files only to
// a client presenting a certificate of a client authority made up on the spot
// ("ssl_verify_client on"); clientIdentityPath() holds such a certificate and
// its key (PKCS #12, kClientIdentityPassword). Started by the constructor and
// stopped by the destructor. available() is false when nginx is not installed.
class NginxServer {
public:
    explicit NginxServer(bool askForClientCertificates = false);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static bool available();
    static constexpr const char* kProtectedRealm = "Velora files";
    static constexpr const char* kProtectedUser = "alice";
    static constexpr const char* kProtectedPassword = "wonderland";
    static constexpr const char* kMissingMessage = "nginx is not installed (scripts/setup installs nginx-light)";

    const std::filesystem::path& root() const { return root_; }
    std::string url(const std::string& path) const;
    std::string secureURL(const std::string& path) const;
    // Only with client certificates asked for.
    std::string clientCertificateURL(const std::string& path) const;
    std::string clientIdentityPath() const;
    static constexpr const char* kClientIdentityPassword = "velora";
    // The certificate to trust for secureURL().
    std::string certificatePath() const;
    void writeFile(const std::string& name, const std::string& contents) const;

private:
    TempDirectory directory_;
    std::filesystem::path root_;
    int port_ = 0;
    int securePort_ = 0;
    int clientCertificatePort_ = 0;
    pid_t pid_ = -1;

    void generateCertificate() const;
    void generateClientIdentity() const;
    void writeConfiguration() const;
    void launch();
    // Whether nginx listens on every port; false when it exited.
    bool listens();
    bool waitUntilListening(int port);
};

}  // namespace velora::testsupport
