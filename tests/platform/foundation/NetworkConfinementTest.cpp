#include "platform/foundation/NetworkConfinement.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/ChildProcess.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using velora::testsupport::TempDirectory;
using namespace std::chrono_literals;

namespace {

constexpr uid_t kNobody = 65534;

// A listening socket on the loopback that takes no connection by itself.
class Listener {
public:
    Listener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(socket_, 8), 0);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(socket_); }
    int port() const { return port_; }
    // Whether a connection came, without waiting for one.
    bool tookConnection() {
        const int flags = fcntl(socket_, F_GETFL);
        fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
        const int connection = accept(socket_, nullptr, nullptr);
        fcntl(socket_, F_SETFL, flags);
        if (connection < 0) return false;
        close(connection);
        return true;
    }

private:
    int socket_;
    int port_ = 0;
};

// Runs the shell's line in a child, prepared as given; its exit status, -1 when it did not start.
int runShell(const std::string& line, const ChildProcess::InChild& inChild) {
    auto child = ChildProcess::start("bash", {"-c", line}, {}, inChild);
    return child ? child->wait(60s).exitStatus : -1;
}

// As a process of that user's own: a change of user leaves it undumpable,
// its /proc files root's.
bool becomeNobody() {
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
}

}  // namespace

// Kept off the network, a child is in a network of its own and reaches not
// even the loopback, as this process's user or as a user without
// privileges (through a user namespace of its own, in which the files it
// makes are still its user's).
TEST(NetworkConfinementTest, AChildReachesNoAddressNotEvenTheLoopback) {
    Listener listener;
    TempDirectory folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const std::string seen = folder / "network";
    // Says which network it is in, then connects.
    const std::string line =
        "readlink /proc/self/ns/net > " + seen + " && exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(listener.port());
    const std::string ours = std::filesystem::read_symlink("/proc/self/ns/net");
    const auto network = [&] {
        std::ifstream file(seen);
        std::string name;
        std::getline(file, name);
        return name;
    };
    ASSERT_EQ(runShell(line, [] { return true; }), 0) << "unconfined, it connects";
    ASSERT_TRUE(listener.tookConnection());

    EXPECT_EQ(runShell(line, [] { return NetworkConfinement::enter(); }), 1);
    EXPECT_FALSE(listener.tookConnection());
    EXPECT_NE(network(), "");
    EXPECT_NE(network(), ours);

    if (getuid() != 0) GTEST_SKIP() << "only root may try as another user";
    std::filesystem::remove(seen);
    EXPECT_NE(runShell(line, [] { return becomeNobody() && NetworkConfinement::enter(); }), 0);
    EXPECT_FALSE(listener.tookConnection());
    struct stat status {};
    ASSERT_EQ(stat(seen.c_str(), &status), 0) << "it makes files";
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_NE(network(), ours);
}
