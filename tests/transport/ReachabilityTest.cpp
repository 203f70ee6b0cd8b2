/*
 * Checks how network flags become a status, how reachability objects are keyed and compared, and
 * how a change of flags becomes a notification. Under the fixture a manual source stands in for
 * the system's flags: a test sets flags on it, then either queries an object directly or runs the
 * main loop until a recorder has heard of the change. The two tests at the end do without the
 * fixture and ask the machine itself.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/foundation/QuietLoops.h"
#include "transport/Reachability.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

constexpr std::uint32_t kReachable = kReachabilityFlagReachable;
constexpr std::uint32_t kTransient = kReachabilityFlagTransientConnection;
constexpr std::uint32_t kRequired = kReachabilityFlagConnectionRequired;
constexpr std::uint32_t kOnTraffic = kReachabilityFlagConnectionOnTraffic;
constexpr std::uint32_t kIntervention = kReachabilityFlagInterventionRequired;
constexpr std::uint32_t kOnDemand = kReachabilityFlagConnectionOnDemand;
constexpr std::uint32_t kLocal = kReachabilityFlagIsLocalAddress;
constexpr std::uint32_t kDirect = kReachabilityFlagIsDirect;
constexpr std::uint32_t kWWAN = kReachabilityFlagIsWWAN;

// The text must be a valid dotted quad: one that inet_pton cannot read leaves the zeroed address,
// 0.0.0.0. The stored address is in network byte order.
sockaddr_in ipv4(const char* dotted) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, dotted, &address.sin_addr);
    return address;
}

// Counts the change notifications the main run loop delivers, and where.
class ChangeRecorder {
public:
    // Registers its own address and captures it in the callback, so a recorder must stay where it
    // was built until the destructor removes it.
    ChangeRecorder() {
        NotificationCenter::defaultCenter().addObserver(this, kNetworkReachabilityChangedNotification, nullptr,
                                                        [this](const Notification& note) {
                                                            senders.push_back(note.sender);
                                                            // Once one delivery comes from another thread, this
                                                            // stays false for good.
                                                            onMainThread = onMainThread && RunLoop::isMainThread();
                                                        });
    }
    ~ChangeRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }

    // The count is the total since the recorder was built, not the number of new arrivals, so a
    // second wait asks for 2. The loop runs for at most five seconds.
    bool waitFor(std::size_t count) {
        return RunLoop::main().runUntil([&] { return senders.size() >= count; }, std::chrono::seconds(5));
    }
    // For showing that nothing more arrives, which waitFor cannot do because it stops as soon as
    // the count is reached.
    void pump() { QuietLoops::settle(); }

    std::vector<const void*> senders;
    bool onMainThread = true;
};

class ReachabilityTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install(kReachable);
    // Takes the manual source away again, so that the tests on this machine's own network do not
    // read its flags.
    void TearDown() override { NetworkFlagsSource::install(nullptr); }
};

}  // namespace

TEST_F(ReachabilityTest, StatusForFlags) {
    struct Case {
        std::uint32_t flags;
        NetworkStatus status;
    };
    // The rows fix how the flags combine. Without kReachable the status is None. kWWAN then wins,
    // even beside kRequired and kTransient. Otherwise those two give None only together, since
    // either alone is still WiFi, and kOnTraffic gives None unless kRequired is there too.
    const std::vector<Case> cases = {
        {0, ReachabilityStatusNone},
        {kWWAN | kDirect, ReachabilityStatusNone},
        {kReachable, ReachabilityStatusWiFi},
        {kReachable | kWWAN, ReachabilityStatusWWAN},
        {kReachable | kWWAN | kRequired | kTransient, ReachabilityStatusWWAN},
        {kReachable | kRequired | kTransient, ReachabilityStatusNone},
        {kReachable | kRequired | kTransient | kLocal | kDirect, ReachabilityStatusNone},
        {kReachable | kTransient, ReachabilityStatusWiFi},
        {kReachable | kRequired, ReachabilityStatusWiFi},
        {kReachable | kOnTraffic, ReachabilityStatusNone},
        {kReachable | kRequired | kOnTraffic, ReachabilityStatusWiFi},
        {kReachable | kLocal | kDirect, ReachabilityStatusWiFi},
    };
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet);
    for (const auto& c : cases) EXPECT_EQ(internet->networkStatusForFlags(c.flags), c.status) << "flags " << c.flags;
}

TEST_F(ReachabilityTest, LocalWiFiNeedsDirectWhateverElse) {
    auto wifi = Reachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(wifi);
    // Both kReachable and kDirect are needed, and no other flag tried here changes that. With
    // kWWAN added the answer is still WiFi, although an internet object reports kReachable with
    // kWWAN as WWAN.
    for (std::uint32_t others : {0u, kWWAN, kRequired | kTransient, kLocal | kOnTraffic}) {
        EXPECT_EQ(wifi->networkStatusForFlags(kReachable | others), ReachabilityStatusNone) << others;
        EXPECT_EQ(wifi->networkStatusForFlags(kReachable | kDirect | others), ReachabilityStatusWiFi) << others;
        EXPECT_EQ(wifi->networkStatusForFlags(kDirect | others), ReachabilityStatusNone) << others;
    }
}

TEST_F(ReachabilityTest, KeysAndEquality) {
    EXPECT_EQ(Reachability::makeAddressKey(ipv4("169.254.0.0").sin_addr.s_addr), "169.254.0.0");
    EXPECT_EQ(Reachability::makeAddressKey(INADDR_ANY), "0.0.0.0");
    // Bytes above 127 show that the key is built from unsigned values: 200 read as a signed byte
    // would come out as -56.
    EXPECT_EQ(Reachability::makeAddressKey(ipv4("10.200.3.255").sin_addr.s_addr), "10.200.3.255");

    EXPECT_EQ(Reachability::reachabilityForInternetConnection()->key(), "InternetConnection");
    EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->key(), "LocalWiFiConnection");
    EXPECT_EQ(Reachability::reachabilityWithAddress(ipv4("192.0.2.7"))->key(), "192.0.2.7");

    auto first = Reachability::reachabilityWithHostName("cloud.example");
    auto second = Reachability::reachabilityWithHostName("cloud.example");
    ASSERT_TRUE(first && second);
    // Two separate objects for one host name count as equal, so equality does not rest on
    // identity.
    EXPECT_TRUE(first->isEqual(*second));
    EXPECT_FALSE(first->isEqual(*Reachability::reachabilityWithHostName("other.example")));

    // An empty host name or an address of another family gives no object at all, so callers must
    // test the result before using it.
    EXPECT_FALSE(Reachability::reachabilityWithHostName(""));
    sockaddr_in notIPv4{};
    notIPv4.sin_family = AF_INET6;
    EXPECT_FALSE(Reachability::reachabilityWithAddress(notIPv4));
}

TEST_F(ReachabilityTest, QueriesReadTheFlagsAfresh) {
    auto internet = Reachability::reachabilityForInternetConnection();
    // No notifier is started and no loop runs in this test, so each answer has to come from the
    // flags set just before it.
    network->setFlags(kReachable | kWWAN);
    EXPECT_EQ(internet->currentReachabilityStatus(), ReachabilityStatusWWAN);
    EXPECT_TRUE(internet->isReachableViaWWAN());

    network->setFlags(kReachable | kRequired | kOnDemand | kIntervention);
    EXPECT_TRUE(internet->isReachableViaWiFi());
    EXPECT_TRUE(internet->isConnectionRequired());
    EXPECT_TRUE(internet->connectionRequired());
    EXPECT_TRUE(internet->isConnectionOnDemand());
    EXPECT_TRUE(internet->isInterventionRequired());

    // kIntervention is still set, but kRequired is gone and the status is None, so the
    // intervention query now answers false.
    network->setFlags(kReachable | kOnTraffic | kIntervention);
    EXPECT_FALSE(internet->isReachable());
    EXPECT_FALSE(internet->isConnectionOnDemand());
    EXPECT_FALSE(internet->isInterventionRequired());

    // A source with no flags to give reads as 0, and so as not reachable.
    network->setFlags(std::nullopt);
    EXPECT_EQ(internet->reachabilityFlags(), 0u);
    EXPECT_EQ(internet->currentReachabilityStatus(), ReachabilityStatusNone);
}

TEST_F(ReachabilityTest, ChangesArePostedOnTheMainRunLoopWithTheObjectAsSender) {
    ChangeRecorder recorder;
    auto internet = Reachability::reachabilityForInternetConnection();
    ASSERT_TRUE(internet->startNotifier());

    // The change is made on another thread and joined before the wait, so a delivery on the main
    // thread proves that it was handed over to the main loop.
    std::thread([&] { network->setFlags(kReachable | kWWAN); }).join();
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.senders, std::vector<const void*>{internet.get()});
    EXPECT_TRUE(recorder.onMainThread);
    EXPECT_EQ(internet->currentReachabilityStatus(), ReachabilityStatusWWAN);

    network->setFlags(kReachable | kWWAN);  // no change, no notification
    network->setFlags(kReachable);
    ASSERT_TRUE(recorder.waitFor(2));
    // Waiting for two would also succeed if a third were on its way. Settling first lets a
    // notification for the repeated flags show up in the count.
    recorder.pump();
    EXPECT_EQ(recorder.senders.size(), 2u);
}

TEST_F(ReachabilityTest, NoNotificationAfterStopOrAfterTheObjectIsGone) {
    ChangeRecorder recorder;
    auto stopped = Reachability::reachabilityForInternetConnection();
    auto gone = Reachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(stopped->startNotifier());
    ASSERT_TRUE(gone->startNotifier());

    stopped->stopNotifier();
    network->setFlags(kReachable | kWWAN);  // posted to the loop before `gone` goes away
    // The order matters: the change is made while this object is alive and notifying, and the loop
    // runs only after it is gone. Whatever is already queued must then post nothing.
    gone.reset();
    recorder.pump();
    EXPECT_TRUE(recorder.senders.empty());

    // Stopping is not final: the same object can start again and reports the next change.
    EXPECT_TRUE(stopped->startNotifier());
    network->setFlags(kReachable);
    EXPECT_TRUE(recorder.waitFor(1));
}

TEST_F(ReachabilityTest, NotifierNeedsSharedOwnership) {
    // Lives on the stack with no shared_ptr owning it, and startNotifier must refuse such an
    // object.
    Reachability unowned(NetworkReachability::createWithAddress(ipv4("192.0.2.7")));
    EXPECT_FALSE(unowned.startNotifier());
}

// The system's own flags, from this machine's routes and interfaces.
TEST(ReachabilityOnThisMachineTest, LoopbackByNameAndByAddressIsLocal) {
    for (auto loopback : {Reachability::reachabilityWithHostName("localhost"),
                          Reachability::reachabilityWithAddress(ipv4("127.0.0.1"))}) {
        ASSERT_TRUE(loopback);
        std::uint32_t flags = loopback->reachabilityFlags();
        // The mask leaves out other flags the system may set, which differ between machines.
        EXPECT_EQ(flags & (kReachable | kLocal | kDirect), kReachable | kLocal | kDirect) << loopback->key();
        EXPECT_EQ(loopback->currentReachabilityStatus(), ReachabilityStatusWiFi) << loopback->key();
    }
}

TEST(ReachabilityOnThisMachineTest, InternetAndLocalWiFiAnswerAndNotify) {
    for (auto reachability :
         {Reachability::reachabilityForInternetConnection(), Reachability::reachabilityForLocalWiFi()}) {
        ASSERT_TRUE(reachability);
        NetworkStatus status = reachability->currentReachabilityStatus();
        // The answer depends on the machine, so only its range is checked. This relies on None
        // being the lowest status value and WiFi the highest.
        EXPECT_GE(status, ReachabilityStatusNone);
        EXPECT_LE(status, ReachabilityStatusWiFi);
        EXPECT_TRUE(reachability->startNotifier());
        reachability->stopNotifier();
    }
}
