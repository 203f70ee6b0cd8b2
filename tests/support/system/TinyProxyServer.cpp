/*
 * Runs tinyproxy as a child process with a configuration written into a temporary folder. The
 * constructor picks a port, writes the file, spawns the program and returns only once the port
 * takes connections, so callers can use it straight away. The destructor stops the child before
 * the folder goes.
 */
#include "support/system/TinyProxyServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/system/LoopbackPort.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {

constexpr const char* kTinyProxy = "/usr/bin/tinyproxy";

}  // namespace

bool TinyProxyServer::available() { return access(kTinyProxy, X_OK) == 0; }

TinyProxyServer::TinyProxyServer(const std::string& user, const std::string& password) : port_(LoopbackPort::unused()) {
    std::string configPath = directory_ / "tinyproxy.conf";
    {
        // The inner scope closes the file, so its whole text is on disk before tinyproxy reads it.
        std::ofstream config(configPath);
        config << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 32\nLogLevel Critical\n"
               << "LogFile \"" << (directory_ / "tinyproxy.log") << "\"\nAllow 127.0.0.1\nDisableViaHeader Yes\n";
        if (!user.empty()) config << "BasicAuth " << user << " " << password << "\n";
    }
    // With -d tinyproxy stays in the foreground, so `pid_` is the server itself and not a parent
    // that has already exited.
    char* argv[] = {const_cast<char*>(kTinyProxy), const_cast<char*>("-d"), const_cast<char*>("-c"),
                    configPath.data(), nullptr};
    if (posix_spawn(&pid_, kTinyProxy, nullptr, nullptr, argv, environ) != 0) {
        pid_ = -1;
        throw std::runtime_error("TinyProxyServer: could not start tinyproxy");
    }
    // Up to 500 tries with 10 ms between them: about five seconds.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (LoopbackPort::acceptsConnections(port_)) return;
        int status = 0;
        // WNOHANG only looks, so a child that died early is reported now instead of after all the
        // tries.
        if (waitpid(pid_, &status, WNOHANG) == pid_) throw std::runtime_error("TinyProxyServer: tinyproxy exited");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("TinyProxyServer: tinyproxy did not start listening");
}

TinyProxyServer::~TinyProxyServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits for the exit: `directory_` is removed after this body, when tinyproxy no longer writes
    // its log there.
    waitpid(pid_, &status, 0);
}

}  // namespace velora::testsupport
