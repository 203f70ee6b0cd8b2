#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Timer.h"
#include "platform/foundation/Url.h"
#include "platform/ui/window/HandOverLine.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// URLs opened while the application runs: a second start of the program with
// "--open-url URL" hands the URL to the running instance and ends, as a
// browser's return to the "oauth" scheme does (desktop/velora.desktop).
//
// The running instance listens on a Unix socket in a folder of the data
// directory that only its owner may enter; a folder that others may enter,
// or that another user owns, is not used. Each connection carries one
// HandOverLine; a peer of another user (SO_PEERCRED) is hung up on
// unheard, and a line refused, or not complete within kReadLimit, is
// dropped. A socket left by an instance that was killed is taken over; a
// live instance's is left alone. Main thread only.
class URLHandOver {
public:
    static constexpr const char* kFolderName = "HandOver";
    static constexpr const char* kSocketName = "url";
    static constexpr auto kReadLimit = std::chrono::seconds(5);

    using Handler = std::function<void(const Url&)>;

    // Where the socket is: Library/HandOver/url of the data directory.
    static std::string socketPath();
    // The second instance's side: false when no instance of this user
    // answers there.
    static bool passToRunningInstance(const std::string& url);
    // The running instance's side: each URL handed over goes to `handler`,
    // on the main run loop. Null when another instance listens already, or
    // the folder or the socket cannot be had.
    static std::unique_ptr<URLHandOver> listen(Handler handler);
    ~URLHandOver();
    URLHandOver(const URLHandOver&) = delete;
    URLHandOver& operator=(const URLHandOver&) = delete;

private:
    struct Connection {
        int fd;
        int watch;
        HandOverLine line;
        TimerRef limit;
    };

    URLHandOver(int fd, std::string path, Handler handler);
    void accept();
    void read(int fd);
    void close(int fd);

    int fd_;
    int watch_;
    std::string path_;
    Handler handler_;
    std::map<int, Connection> connections_;
};

}  // namespace velora::platform::ui::window
