/*
 * Carries a URL from one process of a user to another over a Unix stream socket. The sender
 * connects, checks who listens, writes the URL and a newline, and closes. The listener's run-loop
 * watch accepts the waiting connections, keeps each one's partial line and time limit under its
 * descriptor, and calls the handler when a line yields a URL. A stored connection ends through
 * close(), which undoes its watch, timer, descriptor and map entry together. Both sides demand the
 * same private folder and the same effective user.
 */
#include "platform/ui/window/URLHandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

namespace {

// The folder exists, is the user's and nobody else's.
bool ownFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR; mode
    // 0755 fails as well, since 0755 & 077 is 055.
    if (::lstat(path.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

std::optional<sockaddr_un> addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Room is kept for the final NUL: with Linux's 108-byte sun_path, 107 characters fit and 108
    // are refused.
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

// A connected socket to the path, or -1 with errno saying why not.
int connectTo(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // listen() decides from errno whether the socket file is stale, and the close could
        // overwrite it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a peer that has gone an EPIPE error here instead of a SIGPIPE, which
        // by default ends the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

std::string URLHandOver::socketPath() {
    return Paths::libraryDirectory() + "/" + kFolderName + "/" + kSocketName;
}

bool URLHandOver::passToRunningInstance(const std::string& url) {
    const std::string path = socketPath();
    const auto address = addressOf(path);
    if (!address || !ownFolder(path.substr(0, path.rfind('/')))) return false;
    const int fd = connectTo(*address);
    if (fd < 0) return false;
    // The listener is checked before a byte is sent; true says the bytes were queued, not that the
    // handler ran.
    const bool passed = peerIsThisUser(fd) && sendAll(fd, url + "\n");
    ::close(fd);
    return passed;
}

std::unique_ptr<URLHandOver> URLHandOver::listen(Handler handler) {
    assertMainThread();
    const std::string path = socketPath();
    const auto address = addressOf(path);
    if (!address || !ownFolder(path.substr(0, path.rfind('/')))) {
        ConsoleLog::write("URL hand-over: no folder of this user's alone for " + path);
        return nullptr;
    }
    if (const int live = connectTo(*address); live >= 0) {
        ::close(live);
        return nullptr;
    }
    // Left by an instance that was killed: nobody answers on it.
    if (errno == ECONNREFUSED) ::unlink(path.c_str());
    // Non-blocking, because accept() loops until accept4 fails; a blocking socket would hold the
    // main thread there.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(fd, 8) != 0) {
        ConsoleLog::write("URL hand-over: cannot listen on " + path + ": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<URLHandOver>(new URLHandOver(fd, path, std::move(handler)));
}

URLHandOver::URLHandOver(int fd, std::string path, Handler handler)
    : fd_(fd), path_(std::move(path)), handler_(std::move(handler)) {
    watch_ = RunLoop::main().watch(fd_, POLLIN, [this](short) { accept(); });
}

URLHandOver::~URLHandOver() {
    while (!connections_.empty()) close(connections_.begin()->first);
    RunLoop::main().unwatch(watch_);
    ::close(fd_);
    ::unlink(path_.c_str());
}

void URLHandOver::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        Connection& connection = connections_[fd];
        connection.fd = fd;
        connection.watch = RunLoop::main().watch(fd, POLLIN, [this, fd](short) { read(fd); });
        // Set once and not renewed by arriving bytes, so a slow sender gets five seconds in all.
        connection.limit = RunLoop::main().performAfter(kReadLimit, [this, fd] { close(fd); });
    }
}

void URLHandOver::read(int fd) {
    Connection& connection = connections_.at(fd);
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // End of stream and the remaining read errors both finish the line with what has come.
    const HandOverLine::State state =
        got > 0 ? connection.line.feed({buffer, static_cast<std::size_t>(got)}) : connection.line.finish();
    if (state == HandOverLine::State::Reading) return;
    // One line a connection; a refused one is dropped unheard.
    const std::optional<Url> url = state == HandOverLine::State::Complete ? connection.line.url() : std::nullopt;
    // The URL was copied out above, as this erases the connection that holds the line.
    close(fd);
    if (url) handler_(*url);
}

void URLHandOver::close(int fd) {
    auto found = connections_.find(fd);
    if (found == connections_.end()) return;
    RunLoop::main().unwatch(found->second.watch);
    // Descriptor numbers are reused: if 9 closed after 1 s and were accepted anew at 2 s, the old
    // timer would cut the newcomer off at 5 s, after only 3 s.
    found->second.limit->invalidate();
    ::close(fd);
    connections_.erase(found);
}

}  // namespace velora::platform::ui::window
