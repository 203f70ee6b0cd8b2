#include "testserver/ContentAnswers.h"


namespace {



std::vector<std::string> split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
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

std::string ContentAnswers::getContentInfo(const RequestXml& request) {
    auto content = store_.content(request.text("ContentID"));
    if (!content) return ReplyXml::refused(CloudStore::kNoSuchContent);
    ReplyXml reply;
    fields_.contentInfo(reply, *content);
    return reply.finish();
}

std::string ContentAnswers::updateContentInfo(const RequestXml& request) {
    std::optional<std::vector<std::string>> tags;
    if (request.child("RequestContentUpd_TagList")) tags = request.items("RequestContentUpd_TagList");
    auto updated = store_.updateContent(request.text("ContentID"), request.optionalText("RequestContentUpd_Name"),
                                        request.optionalText("RequestContentUpd_Desc"), tags);
    return ReplyXml::outcome(updated.code);
}

std::string ContentAnswers::getMutiCtnThbnlURLs(const RequestXml& request) {
    auto lists = request.children("array");
    const auto contentIDs = lists.size() > 0 ? lists[0].childTexts() : std::vector<std::string>();
    std::vector<CloudStore::Content> contents;
    for (const auto& id : contentIDs) {
        if (auto content = store_.content(id)) contents.push_back(*content);
    }
    if (contents.size() != contentIDs.size()) return ReplyXml::refused(CloudStore::kNoSuchContent);
    const auto sizes = lists.size() > 1 ? lists[1].childTexts() : std::vector<std::string>();
    ReplyXml reply;
    reply.openList("array", contents.size());
    for (const auto& content : contents) {
        const bool picture = content.contentType == CloudStore::kImage;
        reply.open("thbnlURL").add("contentID", content.contentID).openList("url", picture ? sizes.size() : 0);
        if (picture) {
            for (const auto& size : sizes) reply.add("item", addresses_.thumbnail(content.contentID) + "?size=" + size);
        }
        reply.close("url").close("thbnlURL");
    }
    reply.close("array");
    return reply.finish();
}

std::string ContentAnswers::getContentInfosByType(const RequestXml& request) {
    return listing(store_.contentsByType(static_cast<int>(request.number("contentType")), request.text("tag"),
                                         request.number("startNumber"), request.number("endNumber")));
}

std::string ContentAnswers::getAllContentInfosBySuffix(const RequestXml& request) {
    auto found = store_.contentsBySuffix(split(request.text("contentSuffix"), kSuffixSeparators),
                                         request.text("catalogID"), request.number("startNumber"),
                                         request.number("endNumber"));
    return found.code == CloudStore::kOK ? listing(found.value) : ReplyXml::refused(found.code);
}

std::string ContentAnswers::getOutLink(const RequestXml& request) {
    auto body = request.child("getOutLinkReq");
    if (!body) return ReplyXml::refused(CloudStore::kBadRequest);
    auto links = store_.shareLinks(joinedItems(body->items("coIDLst"), body->items("caIDLst")));
    if (links.code != CloudStore::kOK) return ReplyXml::refused(links.code);
    ReplyXml reply;
    reply.open("getOutLinkRes").openList("getOutLinkResSet", links.value.size());
    for (const auto& link : links.value) {
        reply.open("getOutLinkResOne")
            .add("objID", link.objectID)
            .add("linkID", link.linkID)
            .add("linkUrl", addresses_.share(link.linkID))
            .close("getOutLinkResOne");
    }
    reply.close("getOutLinkResSet").close("getOutLinkRes");
    return reply.finish();
}

std::string ContentAnswers::downloadToDisk(const RequestXml& request) {
    auto copied = store_.copyToCatalog(request.items("ctnIDs"), request.text("ctlgID"));
    if (copied.code != CloudStore::kOK) return ReplyXml::refused(copied.code);
    return ReplyXml().addList("array", "ID", copied.value).finish();
}

std::string ContentAnswers::listing(const CloudStore::Page& page) {
    ReplyXml reply;
    reply.open("getDiskResult").add("nodeCount", std::to_string(page.total));
    reply.openList("contentList", page.contents.size());
    for (const auto& content : page.contents) fields_.contentInfo(reply, content);
    reply.close("contentList").close("getDiskResult");
    return reply.finish();
}
