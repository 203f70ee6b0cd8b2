#include "testserver/CatalogAnswers.h"

void CatalogAnswers::addTo(CloudAnswers& answers) {
    answers.addAll(*this, {
        {"getWholeCatalog", &CatalogAnswers::getWholeCatalog},
        {"getDisk", &CatalogAnswers::getDisk},
        {"creatCatalog", &CatalogAnswers::creatCatalog},
        {"copyContentCatalog", &CatalogAnswers::copyContentCatalog},
        {"moveContentCatalog", &CatalogAnswers::moveContentCatalog},
        {"delCatalogContent", &CatalogAnswers::delCatalogContent},
        {"updateCatalogInfo", &CatalogAnswers::updateCatalogInfo},
        {"creatMultiCatalog", &CatalogAnswers::creatMultiCatalog},
        {"syncDirFileInfo", &CatalogAnswers::syncDirFileInfo},
        {"mgtVirDirInfo", &CatalogAnswers::mgtVirDirInfo},
    });
}

std::string CatalogAnswers::getWholeCatalog(const RequestXml&) {
    ReplyXml reply;
    fields_.catalogNode(reply, store_.wholeCatalog());
    return reply.finish();
}

std::string CatalogAnswers::getDisk(const RequestXml& request) {
    const std::string catalogID = request.text("catalogID");
    auto listed = store_.list(catalogID, request.number("startNumber"), request.number("endNumber"));
    if (listed.code != CloudStore::kOK) return ReplyXml::refused(listed.code);
    ReplyXml reply;
    reply.open("getDiskResult").add("parentCatalogID", catalogID).add("nodeCount", std::to_string(listed.value.total));
    catalogList(reply, "catalogList", listed.value);
    contentList(reply, "contentList", listed.value);
    reply.close("getDiskResult");
    return reply.finish();
}

std::string CatalogAnswers::creatCatalog(const RequestXml& request) {
    auto created = store_.createCatalog(request.text("parentCatalogID"), request.text("newcatalogName"));
    if (created.code != CloudStore::kOK) return ReplyXml::refused(created.code);
    ReplyXml reply;
    fields_.catalogInfo(reply, created.value, store_);
    return reply.finish();
}

std::string CatalogAnswers::copyContentCatalog(const RequestXml& request) {
    auto copied = store_.copy(request.items("contentInfoList"), request.items("catalogInfoList"),
                              request.text("newCatalogID"));
    if (copied.code != CloudStore::kOK) return ReplyXml::refused(copied.code);
    return ReplyXml().addList("array", "ID", copied.value).finish();
}

std::string CatalogAnswers::moveContentCatalog(const RequestXml& request) {
    const int code = store_.move(request.items("contentInfoList"), request.items("catalogInfoList"),
                                 request.text("newCatalogID"));
    return ReplyXml::outcome(code);
}

std::string CatalogAnswers::delCatalogContent(const RequestXml& request) {
    const int code = store_.remove(request.items("contentIDs"), request.items("catalogIDs"));
    return ReplyXml::outcome(code);
}

std::string CatalogAnswers::updateCatalogInfo(const RequestXml& request) {
    auto renamed = store_.renameCatalog(request.text("catalogID"), request.text("catalogName"));
    return ReplyXml::outcome(renamed.code);
}

std::string CatalogAnswers::creatMultiCatalog(const RequestXml& request) {
    auto body = request.child("creatMultiCatalogReq");
    if (!body) return ReplyXml::refused(CloudStore::kBadRequest);
    std::vector<CloudStore::CatalogNode> created;
    for (const auto& list : body->children("newCtlgLst")) {
        for (const auto& entry : list.children("newCtlg")) {
            for (const auto& name : entry.items("childCtlgNmLst")) {
                auto made = store_.createCatalog(entry.text("prtCtlgID"), name);
                if (made.code != CloudStore::kOK) return ReplyXml::refused(made.code);
                created.push_back({made.value.catalogID, made.value.catalogName, {}});
            }
        }
    }
    ReplyXml reply;
    reply.open("creatMultiCatalogRes").openList("ctlgNodeList", created.size());
    for (const auto& node : created) fields_.catalogNode(reply, node);
    reply.close("ctlgNodeList").close("creatMultiCatalogRes");
    return reply.finish();
}

std::string CatalogAnswers::syncDirFileInfo(const RequestXml& request) {
    auto body = request.child("syncDirFileInfoReq");
    if (!body) return ReplyXml::refused(CloudStore::kBadRequest);
    const std::int64_t token = store_.revision();
    auto changes = store_.changesSince(body->number("syncToken"), body->items("catalogIDList"));
    if (changes.code != CloudStore::kOK) return ReplyXml::refused(changes.code);
    ReplyXml reply;
    reply.open("syncDirFileInfoRsp");
    catalogList(reply, "catalogInfoList", changes.value);
    contentList(reply, "contentInfoList", changes.value);
    reply.add("syncToken", std::to_string(token)).add("completed", "1").close("syncDirFileInfoRsp");
    return reply.finish();
}

std::string CatalogAnswers::mgtVirDirInfo(const RequestXml& request) {
    auto body = request.child("mgtVirDirInfoReq");
    if (!body || body->number("opr") != CloudStore::kDeleteOperation) return ReplyXml::refused(CloudStore::kBadRequest);
    const int code = store_.remove(body->items("contentIDList"), body->items("catalogIDList"));
    return ReplyXml::outcome(code);
}

void CatalogAnswers::catalogList(ReplyXml& reply, const std::string& listName, const CloudStore::Page& page) {
    reply.openList(listName, page.catalogs.size());
    for (const auto& catalog : page.catalogs) fields_.catalogInfo(reply, catalog, store_);
    reply.close(listName);
}

void CatalogAnswers::contentList(ReplyXml& reply, const std::string& listName, const CloudStore::Page& page) {
    reply.openList(listName, page.contents.size());
    for (const auto& content : page.contents) fields_.contentInfo(reply, content);
    reply.close(listName);
}
