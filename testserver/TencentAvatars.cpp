/*
 * Serves avatars drawn on request: the route below kPath takes the name out of the path, fills a
 * square with the colour hashed from it and encodes that as PNG or JPEG. Nothing is stored, and a
 * name gives the same colour each time.
 */
#include "testserver/TencentAvatars.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kSizeSuffix = "/100";

}  // namespace

std::uint32_t TencentAvatars::colourOf(const std::string& name) {
    // A 32-bit FNV-1a hash whose top byte is replaced by FF, so the colour is always opaque; an
    // empty name gives 0xFF1C9DC5.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return 0xFF000000u | (hash & 0x00FFFFFFu);
}

std::string TencentAvatars::address(const TestServer& server, const std::string& name) {
    return server.baseUrl() + kPath + name;
}

void TencentAvatars::install(TestServer& server) {
    server.routePrefix("GET", kPath, [](const httplib::Request& request, httplib::Response& response) {
        const std::string rest = request.path.substr(std::string(kPath).size());
        // "li_lei/100" passes, while "/100" alone has no name and gets 404.
        if (!rest.ends_with(kSizeSuffix) || rest.size() == std::string(kSizeSuffix).size()) {
            response.status = 404;
            return;
        }
        const std::string name = rest.substr(0, rest.size() - std::string(kSizeSuffix).size());
        auto bitmap = platform::graphics::Bitmap::create(kSide, kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) bitmap->row(y)[x] = colourOf(name);
        }
        bitmap->markDirty();
        const platform::graphics::Image picture(bitmap);
        // The ".png" ending stays part of the name, so it counts in the colour too.
        const bool png = name.ends_with(".png");
        const auto encoded = png ? platform::graphics::PngCodec::encode(picture)
                                 : platform::graphics::JpegCodec::encode(picture, 0.9);
        if (!encoded) {
            response.status = 500;
            return;
        }
        response.set_content(std::string(encoded->begin(), encoded->end()), png ? "image/png" : "image/jpeg");
    });
}

}  // namespace velora::testserver
