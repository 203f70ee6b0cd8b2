#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "Classes/photos/webimages/CiWebImageManager.h"
#include "support/system/TempDirectory.h"
#include "testserver/TestServer.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// An image loader over a scratch cache, and a loopback server whose
// "/pic/<name>" answers the same small PNG (pictureBytes) every time and
// whose "/stall" answers nothing until the test ends.
class ImageLoaderFixture : public ::testing::Test {
protected:
    TempDirectory temp;
    app::CiImageCache cache{temp / "ImageCache"};
    app::CiWebImageManagerRef manager = app::CiWebImageManager::create(cache);
    TestServer server;

    void SetUp() override;
    void TearDown() override;

    static const Bytes& pictureBytes();
    Url picture(const std::string& name) const;
    Url stalled() const;
    std::size_t gets(const std::string& name);
    // Runs the main loop until done, for at most a minute.
    static void runUntil(const std::function<bool()>& done);

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
};

}  // namespace velora::testsupport
