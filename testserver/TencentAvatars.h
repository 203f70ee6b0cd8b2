#pragma once

#include <string>

#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Avatars of the loopback Tencent friends: below kPath, "<name>/100" is a
// 100 x 100 picture of one colour taken from the name, PNG when the name
// ends in ".png", JPEG otherwise. Any other size or name is 404.
class TencentAvatars {
public:
    static constexpr const char* kPath = "/mb/tencent/head/";
    static constexpr int kSide = 100;

    static void install(TestServer& server);
    // The address a friend's "headurl" holds: without the size part.
    static std::string address(const TestServer& server, const std::string& name);
    // The colour of that name's avatar, as ARGB.
    static std::uint32_t colourOf(const std::string& name);
};

}  // namespace velora::testserver
