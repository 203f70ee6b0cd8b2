#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's shares between subscribers: a donator grants a donee
// download and comment rights to one of the donator's contents or catalogs.
// The book answers the fifteen sharing requests by their root element; lists
// of shares come newest first, paged by the 1-based "startNumber" and
// "endNumber" when both are given. Collaborations are not kept, so their
// unread sum is always 0. Every member may be called from any thread.
class ShareBook {
public:
    // Object kinds, as "shareType" and "type" carry them; "onlyCtnOrCtlg"
    // selects one kind with the same values, both with any other.
    static constexpr const char* kContentKind = "1";
    static constexpr const char* kCatalogKind = "2";
    static constexpr int kBadRequest = 9401;
    static constexpr int kNoSuchShare = 9402;
    static constexpr int kNotAllowed = 9403;

    struct Share {
        std::string donator;
        std::string donee;
        std::string kind;
        std::string objectID;
        std::string canDownload;
        std::string canComment;
        bool unread = true;
        std::string time;
    };
    struct Copy {
        std::string owner;
        std::string sourceID;
        std::string newID;
        std::string catalogID;
    };

    bool answers(const std::string& rootName) const;
    // The reply to a request the book answers.
    std::string reply(const XmlRequest& request);

    std::vector<Share> shares() const;
    std::vector<Copy> copies() const;

private:
    using Operation = std::string (ShareBook::*)(const XmlRequest&);
    using Filter = bool (*)(const Share&, const XmlRequest&);

    mutable std::mutex mutex_;
    // Oldest first.
    std::vector<Share> shares_;
    std::vector<Copy> copies_;
    int nextCopy_ = 1;

    static const std::map<std::string, Operation>& operations();

    std::string getUnreadShareSum(const XmlRequest& request);
    std::string getUnreadCollabSum(const XmlRequest& request);
    std::string addContentCatalogShare(const XmlRequest& request);
    std::string setShareStatus(const XmlRequest& request);
    std::string cancelShareToUser(const XmlRequest& request);
    std::string getShareToOther(const XmlRequest& request);
    std::string deleteShare(const XmlRequest& request);
    std::string modShare(const XmlRequest& request);
    std::string getShareToMeByTime(const XmlRequest& request);
    std::string getShareToMeByUser(const XmlRequest& request);
    std::string getShareToMeUserList(const XmlRequest& request);
    std::string cancelShare(const XmlRequest& request);
    std::string getShareToOtherUserList(const XmlRequest& request);
    std::string getMultiObjectShareInfoList(const XmlRequest& request);
    std::string copyShared(const XmlRequest& request);

    void grant(Share share);
    // Removes the shares the filter selects; the reply says whether any was.
    std::string removeWhere(const XmlRequest& request, Filter filter);
    // The selected shares, newest first.
    std::vector<const Share*> newestWhere(const XmlRequest& request, Filter filter) const;
    std::string shareToMe(const XmlRequest& request, Filter filter) const;
    Share* find(const std::string& donator, const std::string& donee, const std::string& kind,
                const std::string& objectID);
};

}  // namespace velora::testserver
