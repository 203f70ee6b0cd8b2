#pragma once

#include <functional>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The addresses the loopback cloud service hands out in its replies: where
// upload chunks go, where a file is downloaded, its thumbnail, a share link
// and an MMS body.
class CloudAddresses {
public:
    static constexpr const char* kUploadPath = "/salvoriaApp/uploadChunk";
    static constexpr const char* kDownloadPrefix = "/salvoriaApp/download/";
    static constexpr const char* kThumbnailPrefix = "/salvoriaApp/thumbnail/";
    static constexpr const char* kSharePrefix = "/salvoriaApp/share/";
    static constexpr const char* kMmsBodyPrefix = "/salvoriaApp/mms/";

    // Gives "http://host:port", without a final slash, when an address is
    // made: a server knows its port only once it listens.
    using BaseUrl = std::function<std::string()>;

    explicit CloudAddresses(BaseUrl baseUrl) : baseUrl_(std::move(baseUrl)) {}

    std::string upload() const { return baseUrl_() + kUploadPath; }
    std::string download(const std::string& contentID) const { return baseUrl_() + kDownloadPrefix + contentID; }
    // What a download request answers: the file's address with the content
    // id and its owner in the query, as the operator's service writes it.
    std::string downloadTicket(const std::string& contentID, const std::string& owner) const {
        return download(contentID) + "?contentID=" + contentID + "&ownerMSISDN=" + owner;
    }
    std::string thumbnail(const std::string& contentID) const { return baseUrl_() + kThumbnailPrefix + contentID; }
    std::string share(const std::string& linkID) const { return baseUrl_() + kSharePrefix + linkID; }
    // Where the Base64 text of a message's MMS body is fetched.
    std::string mmsBody(const std::string& msgID) const { return baseUrl_() + kMmsBodyPrefix + msgID; }

private:
    BaseUrl baseUrl_;
};

}  // namespace velora::testserver
