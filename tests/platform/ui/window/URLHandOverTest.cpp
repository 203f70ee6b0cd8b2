#include "platform/ui/window/URLHandOver.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <linux/securebits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui::window;
using velora::testsupport::TempDirectory;

namespace {

// Connects to the hand-over's socket as any program of the user could, and
// sends raw bytes; answers whether they all went (the peer may hang up first).
// With `awaitHangUp` it returns once the instance has hung up, done with them.
bool sendRaw(const std::string& bytes, bool awaitHangUp = false) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = URLHandOver::socketPath();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    for (std::size_t offset = 0; sent && offset < bytes.size();) {
        const ssize_t written = ::send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        sent = written > 0;
        offset += sent ? static_cast<std::size_t>(written) : 0;
    }
    if (awaitHangUp) {
        ::shutdown(fd, SHUT_WR);
        char byte;
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    }
    ::close(fd);
    return sent;
}

class URLHandOverTest : public ::testing::Test {
protected:
    void SetUp() override { Paths::setDataDirectory(data_.path().string()); }
    void TearDown() override { Paths::setDataDirectory(""); }

    std::unique_ptr<URLHandOver> listen() {
        return URLHandOver::listen([this](const Url& url) { received_.push_back(url.absoluteString()); });
    }
    // Serves the main loop while `client` runs on a thread of its own, then
    // until the hand-over has heard `expected` URLs in all. A client that
    // waits for the hang-ups leaves nothing more to hear once it is done.
    void serveWhile(const std::function<void()>& client, std::size_t expected) {
        bool done = false;
        std::thread thread([&] {
            client();
            RunLoop::main().post([&] { done = true; });
        });
        RunLoop::main().runUntil([&] { return done && received_.size() >= expected; }, std::chrono::seconds(10));
        thread.join();
    }

    TempDirectory data_;
    std::vector<std::string> received_;
};

}  // namespace

TEST_F(URLHandOverTest, ASecondInstancesURLReachesTheHandlerAndHostileInputIsDropped) {
    auto handOver = listen();
    ASSERT_NE(handOver, nullptr);
    struct stat folder {};
    ASSERT_EQ(::stat(std::filesystem::path(URLHandOver::socketPath()).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    serveWhile([] { EXPECT_TRUE(URLHandOver::passToRunningInstance("oauth://t.example/?oauth_verifier=123456")); }, 1);
    EXPECT_EQ(received_, (std::vector<std::string>{"oauth://t.example/?oauth_verifier=123456"}));

    received_.clear();
    serveWhile(
        [] {
            sendRaw(std::string(1 << 20, 'a'), true);                 // a 1 MiB line
            sendRaw("oauth://t.example/?a=" + std::string(1 << 20, 'b') + "\n", true);
            sendRaw(std::string("\x00\xff\x1b[2J\x7f\n", 7), true);  // garbage
            sendRaw("oauth://a/\noauth://b/\n", true);              // two lines
            sendRaw("", true);                                     // nothing at all
            sendRaw("not a url\n", true);
        },
        0);
    EXPECT_TRUE(received_.empty()) << received_.front();

    // Still serving, and another scheme goes to the application, which decides.
    serveWhile([] { EXPECT_TRUE(sendRaw("https://elsewhere.example/x\r\n", true)); }, 1);
    EXPECT_EQ(received_, (std::vector<std::string>{"https://elsewhere.example/x"}));
}

TEST_F(URLHandOverTest, OnlyOneInstanceListensAndItsSocketGoesWithIt) {
    auto first = listen();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(listen(), nullptr) << "a live instance's socket is left alone";
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(URLHandOver::socketPath()));
    EXPECT_FALSE(URLHandOver::passToRunningInstance("oauth://a/")) << "nobody runs";
}

TEST_F(URLHandOverTest, AFolderOthersMayEnterIsNotUsed) {
    const std::string folder = std::filesystem::path(URLHandOver::socketPath()).parent_path();
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(listen(), nullptr);
    EXPECT_FALSE(URLHandOver::passToRunningInstance("oauth://a/"));
    ::chmod(folder.c_str(), 0700);
    EXPECT_NE(listen(), nullptr);
}

TEST_F(URLHandOverTest, APeerOfAnotherUserIsHungUpOnUnheard) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can connect as another user";
    auto handOver = listen();
    ASSERT_NE(handOver, nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Another user that keeps root's right to pass the owner-only folder,
        // so that only the peer check stands in its way.
        ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP);
        if (::seteuid(65534) != 0) ::_exit(2);
        ::_exit(sendRaw("oauth://t.example/?from=another\n") ? 0 : 1);
    }
    // The bytes wait in the socket until the instance serves it: it hangs
    // up on them only after they went out.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's bytes went out";
    // Accepted after the other user's connection, and read after it.
    serveWhile([] { EXPECT_TRUE(sendRaw("oauth://t.example/?from=this\n", true)); }, 1);
    EXPECT_EQ(received_, std::vector<std::string>{"oauth://t.example/?from=this"});
}
