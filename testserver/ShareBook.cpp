/*
 * Answers XML requests about shares between subscribers from two in-memory lists, the shares and
 * the copies made from them. A request passes from reply(), which takes the lock, through a table
 * of member functions to the handler for its root element, which reads the request, works on the
 * lists and returns an XML reply. Listings built on newestWhere get pointers into shares_,
 * removals hand a filter to removeWhere, and new rights go through grant. The handlers rely on the
 * lock reply() holds, and their pointers into shares_ are good only until that list changes.
 */
#include "testserver/ShareBook.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Format.h"
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// Fixed width with the largest unit first, so comparing two times as text also orders them in
// time, which getMultiObjectShareInfoList relies on: "20231231235959" sorts before
// "20240101000000".
constexpr const char* kTimePattern = "yyyyMMddHHmmss";

using Texts = std::vector<std::string>;

bool contains(const Texts& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The time is written in GMT whatever the host's zone, so stored times from different seasons stay
// comparable.
std::string now() {
    return DateFormatter(kTimePattern, DateFormatter::kPosixLocale, DateFormatter::kGmt)
        .stringFromDate(Clock::current().wallNow());
}

// Reads a 1-based position. Zero counts as not given, just like text that does not parse, because
// pageOf subtracts 1 from the start and an unsigned 0 would wrap around.
std::optional<std::size_t> position(const std::string& text) {
    const auto value = DecimalNumber::parse<std::size_t>(text);
    return value == std::size_t{0} ? std::nullopt : value;
}

// The 1-based "startNumber" to "endNumber" of the list, when both are given.
std::vector<const ShareBook::Share*> pageOf(const std::vector<const ShareBook::Share*>& all,
                                            const XmlRequest& request) {
    const auto first = position(request.text("startNumber"));
    const auto last = position(request.text("endNumber"));
    // One usable bound is not enough: without both, the whole list is returned instead of an
    // open-ended page.
    if (!first || !last) return all;
    // This must come before the iterators are formed, since a start past the end or a reversed
    // range would make them invalid. An empty list ends here too, as the smallest start is 1.
    if (*first > all.size() || *last < *first) return {};
    // The end is inclusive and cut to the list. With 4 shares, positions 3 to 9 become offsets 2
    // up to, but not including, 4, which gives the third and fourth share.
    return {all.begin() + static_cast<std::ptrdiff_t>(*first - 1),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(*last, all.size()))};
}

// A missing or unknown selector lets both kinds through; only the two exact kind values narrow the
// list.
bool ofSelectedKind(const ShareBook::Share& share, const XmlRequest& request) {
    const std::string only = request.text("onlyCtnOrCtlg");
    if (only != ShareBook::kContentKind && only != ShareBook::kCatalogKind) return true;
    return share.kind == only;
}

// The objects a request names in two lists: contents first, then catalogs.
struct Objects {
    Texts contents;
    Texts catalogs;

    bool empty() const { return contents.empty() && catalogs.empty(); }
    // Contents and catalogs are looked up in separate lists, so a catalog never matches a content
    // that happens to have the same ID. With both lists empty nothing is held, and callers that
    // want "empty means everything" must test empty() first.
    bool holds(const ShareBook::Share& share) const {
        return contains(share.kind == ShareBook::kContentKind ? contents : catalogs, share.objectID);
    }
};

// The requests name the same two lists differently, so each caller passes its own element names:
// first the list, then the entry inside it.
Objects objectsOf(const XmlRequest& request, const char* contentList, const char* contentEntry,
                  const char* catalogList, const char* catalogEntry) {
    return {request.texts(contentList, contentEntry), request.texts(catalogList, catalogEntry)};
}

std::string rightsXml(const ShareBook::Share& share) {
    return XmlReply::record("shareRight", {{"canDownload", share.canDownload}, {"canComment", share.canComment}});
}

std::string toOtherEntry(const ShareBook::Share& share) {
    return XmlReply::record("contentInfo", {{"ID", share.objectID},
                                            {"shareType", share.kind},
                                            {"doneeMSISDN", share.donee},
                                            {"canDownload", share.canDownload},
                                            {"canComment", share.canComment},
                                            {"shareTime", share.time}});
}

// The record name and the ID field both follow the kind. The read flag is the inverse of the
// stored one: an unread share is sent as "0".
std::string toMeEntry(const ShareBook::Share& share) {
    const bool content = share.kind == ShareBook::kContentKind;
    return XmlReply::record(content ? "shareToMeContentInfo" : "shareToMeCatalogInfo",
                            {{"donatorMSISDN", share.donator},
                             {content ? "contentID" : "catalogID", share.objectID},
                             {"shareTime", share.time},
                             {"readFlag", share.unread ? "0" : "1"}},
                            rightsXml(share));
}

std::string intReply(std::size_t count) { return XmlReply::result(XmlReply::kSuccess, XmlReply::element("int", std::to_string(count))); }

std::string textsReply(const Texts& texts) {
    std::vector<std::string> entries;
    for (const auto& text : texts) entries.push_back(XmlReply::element("item", text));
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

}  // namespace

// The table is built once, on first use, which the language makes thread-safe, and is const from
// then on; that is why answers() can read it without the lock. A new request needs its root
// element entered here.
const std::map<std::string, ShareBook::Operation>& ShareBook::operations() {
    static const std::map<std::string, Operation> table{
        {"getUnreadShareSum", &ShareBook::getUnreadShareSum},
        {"getUnreadCollabSum", &ShareBook::getUnreadCollabSum},
        {"addContentCatalogShare", &ShareBook::addContentCatalogShare},
        {"setShareStatus", &ShareBook::setShareStatus},
        {"cancelShareToUser", &ShareBook::cancelShareToUser},
        {"getShareToOther", &ShareBook::getShareToOther},
        {"deleteShare", &ShareBook::deleteShare},
        {"modShare", &ShareBook::modShare},
        {"getShareToMeByTime", &ShareBook::getShareToMeByTime},
        {"getShareToMeByUser", &ShareBook::getShareToMeByUser},
        {"getShareToMeUserList", &ShareBook::getShareToMeUserList},
        {"cancelShare", &ShareBook::cancelShare},
        {"getShareToOtherUserList", &ShareBook::getShareToOtherUserList},
        {"getMultiObjectShareInfoList", &ShareBook::getMultiObjectShareInfoList},
        {"copyShared", &ShareBook::copyShared},
    };
    return table;
}

bool ShareBook::answers(const std::string& rootName) const { return operations().contains(rootName); }

// The caller must have asked answers() first, as at() throws for an unknown root element. The lock
// is taken here once for the whole request; std::mutex is not recursive, so a handler must not
// call shares(), copies() or reply() itself.
std::string ShareBook::reply(const XmlRequest& request) {
    std::lock_guard lock(mutex_);
    return (this->*operations().at(request.rootName()))(request);
}

// Returns a copy made under the lock, so the caller can go through it while requests keep changing
// the book.
std::vector<ShareBook::Share> ShareBook::shares() const {
    std::lock_guard lock(mutex_);
    return shares_;
}

std::vector<ShareBook::Copy> ShareBook::copies() const {
    std::lock_guard lock(mutex_);
    return copies_;
}

std::string ShareBook::getUnreadShareSum(const XmlRequest& request) {
    // Filter is a plain function pointer, so the lambdas given to it cannot capture anything; the
    // request is passed along as their second argument instead.
    return intReply(newestWhere(request, [](const Share& share, const XmlRequest& request) {
                        return share.unread && share.donee == request.text("ownerMSISDN");
                    }).size());
}

std::string ShareBook::getUnreadCollabSum(const XmlRequest&) { return intReply(0); }

std::string ShareBook::addContentCatalogShare(const XmlRequest& request) {
    const std::string donator = request.text("donatorMSISDN");
    const auto objects = objectsOf(request, "contentIDList", "contentID", "catalogIDList", "catalogID");
    const auto rights = request.records("shareRightList", "shareRight");
    // All three parts are needed: someone who shares, at least one object and at least one right,
    // each right naming a donee.
    if (donator.empty() || objects.empty() || rights.empty()) return XmlReply::failure(kBadRequest, "nothing to share");
    // Every donee is checked before the first grant, so a bad one in the middle of the list leaves
    // the book unchanged. Sharing with oneself is refused as well.
    for (const auto& right : rights) {
        const auto donee = right.find("doneeMSISDN");
        if (donee == right.end() || donee->second.empty() || donee->second == donator) {
            return XmlReply::failure(kBadRequest, "no such donee");
        }
    }
    // Each right is combined with each object: 2 rights for 3 contents and 1 catalog make 8 calls
    // of grant. A right that is not mentioned counts as "0", and the time is left empty because
    // grant fills it in.
    for (const auto& right : rights) {
        auto rightOf = [&right](const char* name) { return right.contains(name) ? right.at(name) : "0"; };
        for (const auto& id : objects.contents) {
            grant({donator, right.at("doneeMSISDN"), kContentKind, id, rightOf("canDownload"), rightOf("canComment"), true, {}});
        }
        for (const auto& id : objects.catalogs) {
            grant({donator, right.at("doneeMSISDN"), kCatalogKind, id, rightOf("canDownload"), rightOf("canComment"), true, {}});
        }
    }
    return XmlReply::result(XmlReply::kSuccess);
}

std::string ShareBook::setShareStatus(const XmlRequest& request) {
    // A content ID decides the kind; the catalog ID is read only when no content ID is given.
    const bool content = !request.text("contentID").empty();
    Share* share = find(request.text("donatorMSISDN"), request.text("doneeMSISDN"),
                        content ? kContentKind : kCatalogKind, request.text(content ? "contentID" : "catalogID"));
    if (!share) return XmlReply::failure(kNoSuchShare, "no such share");
    // Only "1" marks the share as read. Any other value, and a missing flag too, makes it unread
    // again.
    share->unread = request.text("readFlag") != "1";
    return XmlReply::result(XmlReply::kSuccess);
}

std::string ShareBook::cancelShareToUser(const XmlRequest& request) {
    return removeWhere(request, [](const Share& share, const XmlRequest& request) {
        // In this request the lists themselves are called contentID and catalogID, with their IDs
        // in item elements. When neither names an object, all the donator's shares to the listed
        // donees are withdrawn.
        const auto objects = objectsOf(request, "contentID", "item", "catalogID", "item");
        return share.donator == request.text("donatorMSISDN") &&
               contains(request.texts("doneeMSISDN", "item"), share.donee) &&
               (objects.empty() || objects.holds(share));
    });
}

std::string ShareBook::getShareToOther(const XmlRequest& request) {
    auto selected = newestWhere(request, [](const Share& share, const XmlRequest& request) {
        const std::string donee = request.text("doneeMSISDN");
        // An empty donee stands for all donees, so one request serves both the full list and the
        // list for one subscriber.
        return share.donator == request.text("MSISDN") && (donee.empty() || share.donee == donee) &&
               ofSelectedKind(share, request);
    });
    std::vector<std::string> entries;
    // Only the page is printed, but the count below comes from the whole selection, which tells
    // the client how many entries there are to page through.
    for (const Share* share : pageOf(selected, request)) entries.push_back(toOtherEntry(*share));
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("shareItemSet", {}, XmlReply::list("contentList", entries) +
                                                                     XmlReply::element("count", std::to_string(selected.size()))));
}

std::string ShareBook::deleteShare(const XmlRequest& request) {
    return removeWhere(request, [](const Share& share, const XmlRequest& request) {
        // The donee gives up shares received from others, so the donator is not compared: the same
        // object shared by two donators goes away for both.
        return share.donee == request.text("doneeMSISDN") &&
               objectsOf(request, "contentIDList", "contentID", "catalogIDList", "catalogID").holds(share);
    });
}

std::string ShareBook::modShare(const XmlRequest& request) {
    const auto targets = request.records("shareList", "shareIdx");
    const auto changes = request.records("modShare", "modShare");
    // One change applies to every share named, or one change per share.
    if (targets.empty() || changes.empty() || (changes.size() != 1 && changes.size() != targets.size())) {
        return XmlReply::failure(kBadRequest, "shares and changes do not match");
    }
    // All targets are resolved before any is changed, so one unknown share fails the request
    // without a partial update. The pointers stay valid because nothing is added to or removed
    // from shares_ in between.
    std::vector<Share*> found;
    for (const auto& target : targets) {
        auto field = [&target](const char* name) { return target.contains(name) ? target.at(name) : std::string(); };
        // MSISDN appears twice with different roles: in the request it is the donator, inside a
        // target it is the donee.
        Share* share = find(request.text("MSISDN"), field("MSISDN"), field("type"), field("ID"));
        if (!share) return XmlReply::failure(kNoSuchShare, "no such share");
        found.push_back(share);
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        // With 3 targets and 1 change, index 0 serves all three; with 3 changes, each target gets
        // its own. Rights the change does not mention, the read state and the share time stay as
        // they were.
        const auto& change = changes[changes.size() == 1 ? 0 : i];
        if (change.contains("canDnld")) found[i]->canDownload = change.at("canDnld");
        if (change.contains("canCmnt")) found[i]->canComment = change.at("canCmnt");
    }
    return XmlReply::result(XmlReply::kSuccess);
}

std::string ShareBook::getShareToMeByTime(const XmlRequest& request) {
    return shareToMe(request, [](const Share& share, const XmlRequest& request) {
        return share.donee == request.text("ownerMSISDN") && (request.text("isUnread") != "1" || share.unread);
    });
}

std::string ShareBook::getShareToMeByUser(const XmlRequest& request) {
    return shareToMe(request, [](const Share& share, const XmlRequest& request) {
        return share.donee == request.text("ownerMSISDN") && share.donator == request.text("donatorMSISDN") &&
               ofSelectedKind(share, request);
    });
}

std::string ShareBook::getShareToMeUserList(const XmlRequest& request) {
    auto selected = newestWhere(request, [](const Share& share, const XmlRequest& request) {
        return share.donee == request.text("ownerMSISDN") && ofSelectedKind(share, request);
    });
    // The map only counts; the vector keeps the order in which donators first turn up in the
    // selection. If that is A unread, B read, A read, the reply lists A with 2 shares and 1
    // unread, then B with 1 and 0.
    std::vector<std::string> donators;
    std::map<std::string, std::pair<int, int>> counts;
    for (const Share* share : selected) {
        if (!counts.contains(share->donator)) donators.push_back(share->donator);
        // The subscript creates a missing pair as zeros, so this must follow the contains() test
        // above, which would otherwise always find the donator. The unread flag adds 1 or 0.
        auto& [all, unread] = counts[share->donator];
        ++all;
        unread += share->unread;
    }
    std::vector<std::string> entries;
    for (const auto& donator : donators) {
        entries.push_back(XmlReply::record("donatorInfo", {{"donatorMSISDN", donator},
                                                           {"shareCount", std::to_string(counts[donator].first)},
                                                           {"unreadCount", std::to_string(counts[donator].second)}}));
    }
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

std::string ShareBook::cancelShare(const XmlRequest& request) {
    return removeWhere(request, [](const Share& share, const XmlRequest& request) {
        // Unlike cancelShareToUser, this withdraws the named objects from every donee, and naming
        // no object selects nothing, which ends in the failure reply.
        return share.donator == request.text("account") &&
               objectsOf(request, "contentIDList", "item", "catalogIDList", "item").holds(share);
    });
}

std::string ShareBook::getShareToOtherUserList(const XmlRequest& request) {
    Texts donees;
    // Each donee is listed once, in the order of the stored shares.
    for (const Share& share : shares_) {
        if (share.donator == request.text("account") && !contains(donees, share.donee)) donees.push_back(share.donee);
    }
    return textsReply(donees);
}

std::string ShareBook::getMultiObjectShareInfoList(const XmlRequest& request) {
    // Both lists come under the same element names, so the index tells them apart: 0 for the
    // contents, 1 for the catalogs.
    const Objects objects{request.texts("array", "item", 0), request.texts("array", "item", 1)};
    std::vector<std::string> entries;
    auto describe = [&](const std::string& kind, const std::string& id) {
        std::string rights;
        // The empty text sorts before any time, so the first matching share always replaces it.
        std::string latest;
        for (const Share& share : shares_) {
            if (share.donator != request.text("account") || share.kind != kind || share.objectID != id) continue;
            rights += XmlReply::record("shareRight", {{"doneeMSISDN", share.donee},
                                                      {"canDownload", share.canDownload},
                                                      {"canComment", share.canComment}});
            latest = std::max(latest, share.time);
        }
        // An object the account has not shared is left out of the reply rather than reported with
        // an empty list of rights.
        if (rights.empty()) return;
        entries.push_back(XmlReply::record("shareObjectRight",
                                           {{"shareObjectType", kind}, {"id", id}, {"updateShareTime", latest}},
                                           XmlReply::record("shareRights", {}, rights)));
    };
    for (const auto& id : objects.contents) describe(kContentKind, id);
    for (const auto& id : objects.catalogs) describe(kCatalogKind, id);
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

std::string ShareBook::copyShared(const XmlRequest& request) {
    const std::string owner = request.text("MSISDN");
    const std::string catalogID = request.text("newCatalogID");
    const auto objects = objectsOf(request, "contentInfoList", "ID", "catalogInfoList", "ID");
    if (owner.empty() || catalogID.empty() || objects.empty()) return XmlReply::failure(kBadRequest, "nothing to copy");
    // This pass only checks and collects. The first object without a share or without the download
    // right ends the request before any copy is recorded or a number from nextCopy_ is used.
    Texts sources;
    for (const auto& [kindName, ids] :
         {std::pair{kContentKind, objects.contents}, std::pair{kCatalogKind, objects.catalogs}}) {
        const std::string kind(kindName);
        for (const auto& id : ids) {
            auto granted = std::find_if(shares_.begin(), shares_.end(), [&](const Share& share) {
                return share.donee == owner && share.kind == kind && share.objectID == id;
            });
            if (granted == shares_.end()) return XmlReply::failure(kNoSuchShare, "no such share");
            if (granted->canDownload != "1") return XmlReply::failure(kNotAllowed, "no download right");
            sources.push_back(id);
        }
    }
    Texts newIDs;
    // The reply lists the new IDs in the order of sources, contents before catalogs, so the client
    // can match them to what it asked for. Two objects on a new book become "copy-1" and "copy-2";
    // the counter never goes back.
    for (const auto& source : sources) {
        newIDs.push_back(format("copy-%d", nextCopy_++));
        copies_.push_back({owner, source, newIDs.back(), catalogID});
    }
    return textsReply(newIDs);
}

// Keeps at most one share for each donator, donee, kind and object: granting again replaces the
// rights, the time and the read flag instead of adding a second entry. find and modShare depend on
// this to address a share by those four values.
void ShareBook::grant(Share share) {
    share.time = now();
    if (Share* existing = find(share.donator, share.donee, share.kind, share.objectID)) {
        *existing = std::move(share);
        return;
    }
    shares_.push_back(std::move(share));
}

// Erasing moves the remaining shares, so no pointer from find or newestWhere may be used after
// this call.
std::string ShareBook::removeWhere(const XmlRequest& request, Filter filter) {
    const auto removed = std::erase_if(shares_, [&](const Share& share) { return filter(share, request); });
    return removed == 0 ? XmlReply::failure(kNoSuchShare, "no such share") : XmlReply::result(XmlReply::kSuccess);
}

// Walks backwards because grant appends new shares at the end. The pointers lead into shares_
// itself, so they must be used under the same lock and before the list changes.
std::vector<const ShareBook::Share*> ShareBook::newestWhere(const XmlRequest& request, Filter filter) const {
    std::vector<const Share*> selected;
    for (auto share = shares_.rbegin(); share != shares_.rend(); ++share) {
        if (filter(*share, request)) selected.push_back(&*share);
    }
    return selected;
}

std::string ShareBook::shareToMe(const XmlRequest& request, Filter filter) const {
    const auto selected = newestWhere(request, filter);
    std::vector<std::string> catalogs;
    std::vector<std::string> contents;
    // The page is cut from the mixed selection and only then split by kind, so the bounds count
    // catalogs and contents together. Positions 1 to 10 may yield 4 catalogs and 6 contents, while
    // nodeCount still gives the full number.
    for (const Share* share : pageOf(selected, request)) {
        (share->kind == kContentKind ? contents : catalogs).push_back(toMeEntry(*share));
    }
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("shareToMe", {}, XmlReply::list("shareCatalogList", catalogs) +
                                                                  XmlReply::list("shareContentList", contents) +
                                                                  XmlReply::element("nodeCount", std::to_string(selected.size()))));
}

// Returns null when there is no such share. The result can be written through, which changes the
// stored share.
ShareBook::Share* ShareBook::find(const std::string& donator, const std::string& donee, const std::string& kind,
                                  const std::string& objectID) {
    for (Share& share : shares_) {
        if (share.donator == donator && share.donee == donee && share.kind == kind && share.objectID == objectID) {
            return &share;
        }
    }
    return nullptr;
}

}  // namespace velora::testserver
