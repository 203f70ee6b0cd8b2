/*
 * Checks that a post is delivered on the posting thread, to observers of that sender, and no
 * longer once the observer is removed. The other tests change the course of a delivery from inside
 * it: an observer added there waits for the next post, and an exception ends that delivery but
 * leaves the center usable.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace velora::platform;

TEST(NotificationCenterTest, PostsFromAnotherThreadAndHonoursSenderAndRemoval) {
    NotificationCenter center;
    int owner = 0, sender = 0, otherSender = 0;
    std::vector<std::string> seen;
    std::thread::id deliveredOn;
    center.addObserver(&owner, "Changed", &sender, [&](const Notification& n) {
        seen.push_back(n.name + ":" + n.userInfo->get("k").string());
        deliveredOn = std::this_thread::get_id();
    });
    std::thread poster([&] {
        center.post("Changed", &sender, Dict::make({{"k", "v"}}));
        center.post("Changed", &otherSender, Dict::make({{"k", "other"}}));
    });
    // Read before join(), which leaves the thread object without an id. The join also makes it
    // safe to read what the observer wrote.
    auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(seen, std::vector<std::string>{"Changed:v"});
    EXPECT_EQ(deliveredOn, posterId);

    center.removeObserver(&owner);
    center.post("Changed", &sender, Dict::make({{"k", "late"}}));
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForNextPost) {
    NotificationCenter center;
    int a = 0, b = 0;
    int lateCalls = 0;
    center.addObserver(&a, "N", nullptr, [&](const Notification&) {
        center.addObserver(&b, "N", nullptr, [&](const Notification&) { ++lateCalls; });
    });
    center.post("N");
    EXPECT_EQ(lateCalls, 0);
    // Left in place, this observer would add the second one once more during the next post.
    center.removeObserver(&a);
    center.post("N");
    EXPECT_EQ(lateCalls, 1);
}

TEST(NotificationCenterTest, AThrowingObserverEndsTheDeliveryAndTheCenterGoesOn) {
    NotificationCenter center;
    int first = 0, thrower = 0, last = 0;
    std::vector<std::string> calls;
    bool throwing = true;
    center.addObserver(&first, "N", nullptr, [&](const Notification&) { calls.push_back("first"); });
    center.addObserver(&thrower, "N", nullptr, [&](const Notification&) {
        calls.push_back("thrower");
        if (throwing) throw std::runtime_error("observer failed");
    });
    center.addObserver(&last, "N", nullptr, [&](const Notification&) { calls.push_back("last"); });

    EXPECT_THROW(center.post("N"), std::runtime_error);
    // Observers are called in the order added, so the exception, which reaches the poster, costs
    // the last one its call.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower"}));

    throwing = false;
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "thrower", "last"}));
}
