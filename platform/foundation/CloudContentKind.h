#pragma once

#include <string_view>

namespace velora::platform {

// The kind the cloud service files a content under, numbered as its listings
// give it, by the extension of the content's name in any case. The loopback
// service files uploads by it, and the program knows a file it has just
// uploaded by it before any listing names the file. Thread-safe.
class CloudContentKind {
public:
    enum Kind : int { kOther = 0, kImage = 1, kMusic = 2, kVideo = 3, kDocument = 5, kEBook = 13 };

    static Kind ofExtension(std::string_view extension);
};

}  // namespace velora::platform
