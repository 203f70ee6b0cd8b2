/*
 * Prepares a directory with certificates and a configuration, runs nginx on it as a child process
 * and waits until its ports take connections. The order in the constructor matters: directories
 * and certificates come first because nginx needs them as it starts, and each attempt then picks
 * ports, writes them into the configuration and launches. pid_ is above zero while there is a
 * child to stop and reap, and -1 otherwise. When listens() returns false the child has been reaped
 * already, so the next attempt can start another.
 */
#include "support/system/NginxServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/system/LoopbackPort.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

}  // namespace

// Looks at the same fixed path that launch() runs; the PATH plays no part.
bool NginxServer::available() { return access(kNginx, X_OK) == 0; }

// root_ is built from directory_, which therefore has to stay declared before it in the class.
NginxServer::NginxServer(bool askForClientCertificates) : root_(directory_.path() / "www") {
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(directory_.path() / "temp");
    generateCertificate();
    if (askForClientCertificates) generateClientIdentity();
    // A port found free can be taken by another process before nginx binds
    // it, and nginx then exits: it starts again on other ports.
    constexpr int kStartAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        port_ = LoopbackPort::unused();
        securePort_ = LoopbackPort::unused();
        // Stays 0 when not asked for, which writeConfiguration() and listens() take as no third
        // port.
        if (askForClientCertificates) clientCertificatePort_ = LoopbackPort::unused();
        writeConfiguration();
        launch();
        if (listens()) return;
        if (attempt == kStartAttempts) throw std::runtime_error("NginxServer: nginx exited");
    }
}

NginxServer::~NginxServer() {
    // A pid of -1 must not reach kill(), which would then signal every process this one may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child. Members are destroyed after this body, so nginx has ended before directory_
    // goes.
    waitpid(pid_, &status, 0);
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string NginxServer::secureURL(const std::string& path) const {
    return "https://localhost:" + std::to_string(securePort_) + path;
}

std::string NginxServer::clientCertificateURL(const std::string& path) const {
    return "https://localhost:" + std::to_string(clientCertificatePort_) + path;
}

std::string NginxServer::clientIdentityPath() const { return (directory_.path() / "client.p12").string(); }

std::string NginxServer::certificatePath() const { return (directory_.path() / "cert.pem").string(); }

void NginxServer::writeFile(const std::string& name, const std::string& contents) const {
    // The unnamed stream is closed at the end of the statement, so a request made after the return
    // finds the contents written.
    std::ofstream(root_ / name, std::ios::binary) << contents;
}

void NginxServer::generateCertificate() const {
    // -nodes leaves the key without a passphrase, which nginx would otherwise need in order to
    // load it.
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                          " -addext subjectAltName=DNS:localhost -keyout '" +
                          (directory_.path() / "key.pem").string() + "' -out '" + certificatePath() +
                          "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("NginxServer: openssl req failed");
}

void NginxServer::generateClientIdentity() const {
    const std::string base = directory_.path().string();
    // Makes an authority, then a client key with a signing request, signs that request with the
    // authority, and packs key and certificate into client.p12. Each step reads files that an
    // earlier one wrote, and && stops at the first failure, so the one exit status covers them
    // all. The cd happens in the shell that std::system() starts and leaves this process's
    // directory alone.
    const std::string command =
        "cd '" + base + "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2"
        " -subj /CN=clients -keyout clientca.key -out clientca.pem >/dev/null 2>&1"
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=tablet"
        " -keyout client.key -out client.csr >/dev/null 2>&1"
        " && openssl x509 -req -in client.csr -CA clientca.pem -CAkey clientca.key -CAcreateserial -days 2"
        " -out client.pem >/dev/null 2>&1"
        " && openssl pkcs12 -export -inkey client.key -in client.pem -passout pass:" +
        std::string(kClientIdentityPassword) + " -out client.p12 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("NginxServer: client certificates failed");
}

void NginxServer::writeConfiguration() const {
    const std::string base = directory_.path().string();
    const std::string temp = base + "/temp";
    std::ofstream config(directory_.path() / "nginx.conf");
    // With daemon and master process off, nginx stays the one process that launch() started, so a
    // signal to pid_ stops the whole server. $request_body is filled only once nginx has read the
    // body into memory, so /echo proxies to /reflect on the same server and passes the body in a
    // header: a POST of "hi" is answered "POST hi". The 64k buffer bounds the bodies that are kept
    // in memory for this.
    config << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << base << "/nginx.pid;\n"
           << "error_log " << base << "/error.log warn;\n"
           << "events { worker_connections 256; }\n"
           << "http {\n  access_log off;\n  default_type application/octet-stream;\n"
           << "  client_body_temp_path " << temp << "/body;\n  proxy_temp_path " << temp << "/proxy;\n"
           << "  fastcgi_temp_path " << temp << "/fastcgi;\n  uwsgi_temp_path " << temp << "/uwsgi;\n"
           << "  scgi_temp_path " << temp << "/scgi;\n"
           << "  sendfile on;\n  keepalive_timeout 60;\n  keepalive_requests 1000;\n"
           << "  gzip on;\n  gzip_min_length 1;\n  gzip_types text/plain text/xml;\n"
           << "  types { text/plain txt; text/xml xml; }\n"
           << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
           << "    listen 127.0.0.1:" << securePort_ << " ssl;\n"
           << "    ssl_certificate " << certificatePath() << ";\n"
           << "    ssl_certificate_key " << base << "/key.pem;\n"
           << "    root " << root_.string() << ";\n"
           << "    client_body_buffer_size 64k;\n"
           << "    location = /echo {\n      proxy_set_header X-Echo-Body $request_body;\n"
           << "      proxy_pass http://127.0.0.1:" << port_ << "/reflect;\n    }\n"
           << "    location = /reflect { return 200 \"$request_method $http_x_echo_body\"; }\n"
           << "    location = /sink { client_max_body_size 0; return 200; }\n"
           << "    location /protected/ {\n      auth_basic \"" << kProtectedRealm << "\";\n"
           << "      auth_basic_user_file " << base << "/htpasswd;\n    }\n"
           << "  }\n";
    // nginx loads clientca.pem as it starts, so generateClientIdentity() must have run before this
    // server is configured.
    if (clientCertificatePort_) {
        config << "  server {\n    listen 127.0.0.1:" << clientCertificatePort_ << " ssl;\n"
               << "    ssl_certificate " << certificatePath() << ";\n"
               << "    ssl_certificate_key " << base << "/key.pem;\n"
               << "    ssl_verify_client on;\n    ssl_client_certificate " << base << "/clientca.pem;\n"
               << "    root " << root_.string() << ";\n  }\n";
    }
    config << "}\n";
    // {PLAIN} tells nginx that the password follows as it is, not hashed.
    std::ofstream(directory_.path() / "htpasswd") << kProtectedUser << ":{PLAIN}" << kProtectedPassword << "\n";
}

void NginxServer::launch() {
    std::string configPath = (directory_.path() / "nginx.conf").string();
    std::string prefix = directory_.path().string() + "/";
    char* argv[] = {const_cast<char*>(kNginx), const_cast<char*>("-p"), prefix.data(),
                    const_cast<char*>("-c"), configPath.data(), nullptr};
    if (posix_spawn(&pid_, kNginx, nullptr, nullptr, argv, environ) != 0) {
        // After a failed posix_spawn() the value in pid_ is unspecified, so it is set back to mean
        // no child.
        pid_ = -1;
        throw std::runtime_error("NginxServer: could not start nginx");
    }
}

bool NginxServer::listens() {
    for (const int port : {port_, securePort_, clientCertificatePort_}) {
        if (port && !waitUntilListening(port)) return false;
    }
    return true;
}

bool NginxServer::waitUntilListening(int port) {
    // 500 tries with pauses of 10 ms give each port at least five seconds. Running out of tries
    // throws, whereas an exit of nginx returns false and leads to another attempt.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (LoopbackPort::acceptsConnections(port)) return true;
        int status = 0;
        // WNOHANG gives 0 at once while nginx runs. Once it has exited, this call reaps it and its
        // number may go to another process, so pid_ must not keep it.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("NginxServer: nginx did not start listening");
}

}  // namespace velora::testsupport
