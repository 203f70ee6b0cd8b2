/*
 * Serves pictures to an image loader from a loopback server with two routes, one that answers at
 * once and one that hangs. TearDown sets the flag the hanging route waits for, so its handler can
 * return while the mutex and condition variable still exist.
 */
#include "support/app/ImageLoaderFixture.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "support/graphics/TestPictures.h"

namespace velora::testsupport {

void ImageLoaderFixture::SetUp() {
    server.routeRegex("GET", "/pic/(\\w+)", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(pictureBytes().begin(), pictureBytes().end()), "image/png");
    });
    server.route("GET", "/stall", [this](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        // The wait gives the mutex up while it sleeps, so TearDown can take it. The predicate
        // guards against spurious wake-ups.
        ended_.wait(lock, [&] { return ending_; });
        response.status = 503;
    });
    server.start();
}

void ImageLoaderFixture::TearDown() {
    // Changing the flag under the lock keeps a handler from missing the signal between its check
    // and its sleep.
    std::lock_guard lock(mutex_);
    ending_ = true;
    ended_.notify_all();
}

const Bytes& ImageLoaderFixture::pictureBytes() {
    // Encoded once and then reused. The largest colours are 19 * 9 = 171 and 9 * 9 = 81, so they
    // stay within a byte.
    static const Bytes bytes =
        *PngCodec::encode(TestPictures::make(20, 10, [](int x, int y) { return Rgba{x * 9, y * 9, 40, 255}; }));
    return bytes;
}

Url ImageLoaderFixture::picture(const std::string& name) const {
    return *Url::parse(server.baseUrl() + "/pic/" + name);
}

Url ImageLoaderFixture::stalled() const { return *Url::parse(server.baseUrl() + "/stall"); }

std::size_t ImageLoaderFixture::gets(const std::string& name) {
    const auto requests = server.recorder().requests();
    return static_cast<std::size_t>(
        std::ranges::count_if(requests, [&](const auto& request) { return request.path == "/pic/" + name; }));
}

void ImageLoaderFixture::runUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(RunLoop::main().runUntil(done, std::chrono::seconds(60)));
}

}  // namespace velora::testsupport
