/*
 * Answers XML requests about stored contents: a handler reads its arguments from the request, asks
 * the store and builds the reply from what comes back. addTo enters the handlers under their
 * interface names. When the store reports a failure, the reply is built from its code and carries
 * no data. The searches by type and by suffix share one reply form through listing. The object
 * holds only references, so the store, the fields and the addresses must outlive it.
 */
#include "testserver/ContentAnswers.h"

#include "testserver/ListingParameters.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {



// Gives the non-empty runs between separators. With ",;| " the text "jpg, png" is cut at 3 and at
// 4; the empty run between the comma and the blank is dropped, leaving "jpg" and "png". The
// minimum turns "not found" into the text's end, so the last run is taken and the loop then stops.
std::vector<std::string> splitAtAny(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Keeps a field that was not sent (nullopt) apart from one sent empty, so that updateContentInfo
// can hand the store that difference.
std::optional<std::string> optionalText(const XmlRequest& request, const char* name) {
    return request.has(name) ? std::optional(request.text(name)) : std::nullopt;
}

std::vector<std::string> joinedItems(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::vector<std::string> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
}

}  // namespace

void ContentAnswers::addTo(CloudAnswers& answers) {
    answers.addAll(*this, {
        {"getContentInfo", &ContentAnswers::getContentInfo},
        {"updateContentInfo", &ContentAnswers::updateContentInfo},
        {"getMutiCtnThbnlURLs", &ContentAnswers::getMutiCtnThbnlURLs},
        {"getContentInfosByType", &ContentAnswers::getContentInfosByType},
        {"getAllContentInfosBySuffix", &ContentAnswers::getAllContentInfosBySuffix},
        {"getOutLink", &ContentAnswers::getOutLink},
        {"downloadToDisk", &ContentAnswers::downloadToDisk},
    });
}

std::string ContentAnswers::getContentInfo(const XmlRequest& request) {
    auto content = store_.content(request.text("ContentID"));
    if (!content) return CloudAnswers::refused(CloudStore::kNoSuchContent);
    return XmlReply::result(XmlReply::kSuccess, fields_.contentInfo(*content));
}

std::string ContentAnswers::updateContentInfo(const XmlRequest& request) {
    std::optional<std::vector<std::string>> tags;
    // A tag list element without tags still sets the optional; only a request without the element
    // leaves it unset.
    if (request.has("RequestContentUpd_TagList")) tags = request.texts("RequestContentUpd_TagList", "tag");
    auto updated = store_.updateContent(request.text("ContentID"), optionalText(request, "RequestContentUpd_Name"),
                                        optionalText(request, "RequestContentUpd_Desc"), tags);
    return CloudAnswers::outcome(updated.code);
}

std::string ContentAnswers::getMutiCtnThbnlURLs(const XmlRequest& request) {
    const auto contentIDs = request.texts("array", "contentid", 0);
    std::vector<CloudStore::Content> contents;
    for (const auto& id : contentIDs) {
        if (auto content = store_.content(id)) contents.push_back(*content);
    }
    // Unknown ids were skipped above, so a shorter list means that at least one was missing. The
    // whole request is then refused rather than answered in part.
    if (contents.size() != contentIDs.size()) return CloudAnswers::refused(CloudStore::kNoSuchContent);
    const auto sizes = request.texts("array", "picSize", 1);
    std::vector<std::string> entries;
    for (const auto& content : contents) {
        std::vector<std::string> urls;
        // A content that is no image still gets its entry, with an empty url list, so the entries
        // match the requested ids one for one and in order.
        if (content.contentType == CloudContentKind::kImage) {
            for (const auto& size : sizes) {
                urls.push_back(XmlReply::element("item", addresses_.thumbnail(content.contentID) + "?size=" + size));
            }
        }
        entries.push_back(
            XmlReply::record("thbnlURL", {{"contentID", content.contentID}}, XmlReply::list("url", urls)));
    }
    return XmlReply::result(XmlReply::kSuccess, XmlReply::list("array", entries));
}

std::string ContentAnswers::getContentInfosByType(const XmlRequest& request) {
    auto matching = store_.contentsByType(static_cast<int>(request.number("contentType")), request.text("tag"), 1, 0);
    // The store has matched type and tag only; the request's own listing parameters are applied to
    // that result here, before the reply is written.
    return listing(ListingParameters::of(request).chosen({}, std::move(matching.contents)));
}

std::string ContentAnswers::getAllContentInfosBySuffix(const XmlRequest& request) {
    auto found = store_.contentsBySuffix(splitAtAny(request.text("contentSuffix"), kSuffixSeparators),
                                         request.text("catalogID"), 1, 0);
    // Unlike the search by type, this search returns a code, which has to be checked before the
    // value is used.
    if (found.code != CloudStore::kOK) return CloudAnswers::refused(found.code);
    return listing(ListingParameters::of(request).chosen({}, std::move(found.value.contents)));
}

std::string ContentAnswers::getOutLink(const XmlRequest& request) {
    auto body = request.child("getOutLinkReq");
    if (!body) return CloudAnswers::refused(CloudStore::kBadRequest);
    // The ids of both lists go to the store in one call, those of coIDLst first, so a failure
    // refuses them all together. In the reply, objID tells which id a link belongs to.
    auto links = store_.shareLinks(joinedItems(body->texts("coIDLst", "item"), body->texts("caIDLst", "item")));
    if (links.code != CloudStore::kOK) return CloudAnswers::refused(links.code);
    std::vector<std::string> entries;
    for (const auto& link : links.value) {
        entries.push_back(XmlReply::record("getOutLinkResOne", {{"objID", link.objectID},
                                                                {"linkID", link.linkID},
                                                                {"linkUrl", addresses_.share(link.linkID)}}));
    }
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("getOutLinkRes", {}, XmlReply::list("getOutLinkResSet", entries)));
}

// Copies inside the store and sends no file bytes; a successful reply carries the ids that the
// store returned.
std::string ContentAnswers::downloadToDisk(const XmlRequest& request) {
    auto copied = store_.copyToCatalog(request.texts("ctnIDs", "id"), request.text("ctlgID"));
    return copied.code == CloudStore::kOK ? CloudAnswers::ids(copied.value) : CloudAnswers::refused(copied.code);
}

// nodeCount comes from page.total and is not counted from page.contents, so whoever builds the
// page must set both.
std::string ContentAnswers::listing(const CloudStore::Page& page) {
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("getDiskResult", {{"nodeCount", std::to_string(page.total)}},
                                             fields_.contentList("contentList", page.contents)));
}

}  // namespace velora::testserver
