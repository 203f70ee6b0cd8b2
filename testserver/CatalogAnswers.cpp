/*
 * Turns catalog requests into store calls and the store's answers into reply XML. addTo registers
 * the members by root element name; a request then reaches its member, which reads the fields,
 * calls the store and checks the returned code before it uses the value. Folder and file elements
 * come from the shared CloudFields, while failures and empty successes go through the CloudAnswers
 * helpers. The object keeps only references, so the store and the fields must outlive it.
 */
#include "testserver/CatalogAnswers.h"

#include "testserver/ListingParameters.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

void CatalogAnswers::addTo(CloudAnswers& answers) {
    // The names must match the request's root element exactly, odd spellings included. The
    // registered answers hold a reference to this object, so it must live as long as they are
    // used.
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

std::string CatalogAnswers::getWholeCatalog(const XmlRequest&) {
    return XmlReply::result(XmlReply::kSuccess, fields_.catalogNode(store_.wholeCatalog()));
}

std::string CatalogAnswers::getDisk(const XmlRequest& request) {
    const std::string catalogID = request.text("catalogID");
    auto listed = store_.list(catalogID, 1, 0);
    // A missing folder gets a code of its own in a listing; the store's other codes pass through
    // unchanged.
    if (listed.code == CloudStore::kNoSuchCatalog) return CloudAnswers::refused(CloudStore::kNoSuchListedCatalog);
    if (listed.code != CloudStore::kOK) return CloudAnswers::refused(listed.code);
    // The page sent is chosen here, by the request's own listing parameters, from the folders and
    // files the store returned. nodeCount then reports the page's total, not the length of the two
    // lists.
    const CloudStore::Page page =
        ListingParameters::of(request).chosen(std::move(listed.value.catalogs), std::move(listed.value.contents));
    const std::string lists = fields_.catalogList("catalogList", page.catalogs, store_) +
                              fields_.contentList("contentList", page.contents);
    return XmlReply::result(
        XmlReply::kSuccess,
        XmlReply::record("getDiskResult", {{"parentCatalogID", catalogID}, {"nodeCount", std::to_string(page.total)}},
                         lists));
}

std::string CatalogAnswers::creatCatalog(const XmlRequest& request) {
    auto created = store_.createCatalog(request.text("parentCatalogID"), request.text("newcatalogName"));
    if (created.code != CloudStore::kOK) return CloudAnswers::refused(created.code);
    return XmlReply::result(XmlReply::kSuccess, fields_.catalogInfo(created.value, store_));
}

std::string CatalogAnswers::copyContentCatalog(const XmlRequest& request) {
    auto copied = store_.copy(request.texts("contentInfoList", "ID"), request.texts("catalogInfoList", "ID"),
                              request.text("newCatalogID"));
    // A copy makes new entries, so its reply carries the ids the store returned; a move or a
    // delete answers with the outcome alone.
    return copied.code == CloudStore::kOK ? CloudAnswers::ids(copied.value) : CloudAnswers::refused(copied.code);
}

std::string CatalogAnswers::moveContentCatalog(const XmlRequest& request) {
    return CloudAnswers::outcome(store_.move(request.texts("contentInfoList", "ID"),
                                             request.texts("catalogInfoList", "ID"), request.text("newCatalogID")));
}

std::string CatalogAnswers::delCatalogContent(const XmlRequest& request) {
    return CloudAnswers::outcome(store_.remove(request.texts("contentIDs", "ID"), request.texts("catalogIDs", "ID")));
}

std::string CatalogAnswers::updateCatalogInfo(const XmlRequest& request) {
    // The renamed folder in the store's answer is dropped; the client gets only the code.
    return CloudAnswers::outcome(store_.renameCatalog(request.text("catalogID"), request.text("catalogName")).code);
}

// Creates several folders, possibly under different parents: each newCtlg names one parent and a
// list of child names. One entry with the names A and B gives two catalogNode elements in the
// reply, in request order.
std::string CatalogAnswers::creatMultiCatalog(const XmlRequest& request) {
    auto body = request.child("creatMultiCatalogReq");
    if (!body) return CloudAnswers::refused(CloudStore::kBadRequest);
    std::vector<std::string> created;
    for (const auto& list : body->children("newCtlgLst")) {
        for (const auto& entry : list.children("newCtlg")) {
            for (const auto& name : entry.texts("childCtlgNmLst", "item")) {
                auto made = store_.createCatalog(entry.text("prtCtlgID"), name);
                // The first refusal ends the request with its code. Folders created before it stay
                // in the store, since nothing here takes them back.
                if (made.code != CloudStore::kOK) return CloudAnswers::refused(made.code);
                // A folder just made has no children, so its node is built with an empty child
                // list.
                created.push_back(fields_.catalogNode({made.value.catalogID, made.value.catalogName, {}}));
            }
        }
    }
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("creatMultiCatalogRes", {}, XmlReply::list("ctlgNodeList", created)));
}

std::string CatalogAnswers::syncDirFileInfo(const XmlRequest& request) {
    auto body = request.child("syncDirFileInfoReq");
    if (!body) return CloudAnswers::refused(CloudStore::kBadRequest);
    // The revision is read before the changes. A change that lands between the two calls is then
    // reported again at the next sync; read afterwards, the token could cover a change the client
    // was not told about.
    const std::int64_t token = store_.revision();
    auto changes = store_.changesSince(body->number("syncToken"), body->texts("catalogIDList", "catalogID"));
    if (changes.code != CloudStore::kOK) return CloudAnswers::refused(changes.code);
    const std::string lists = fields_.catalogList("catalogInfoList", changes.value.catalogs, store_) +
                              fields_.contentList("contentInfoList", changes.value.contents);
    // "completed" is 1 in every successful reply, because all the changes found go out in this one
    // answer.
    const std::string state = XmlReply::element("syncToken", std::to_string(token)) + XmlReply::element("completed", "1");
    return XmlReply::result(XmlReply::kSuccess, XmlReply::record("syncDirFileInfoRsp", {}, lists + state));
}

std::string CatalogAnswers::mgtVirDirInfo(const XmlRequest& request) {
    auto body = request.child("mgtVirDirInfoReq");
    // Deleting is the one operation answered here: both the operation number and the virtual
    // catalog id must match before anything is removed.
    if (!body || body->number("opr") != CloudStore::kDeleteOperation ||
        body->text("virCatalogID") != CloudStore::kDeleteVirCatalogID) {
        return CloudAnswers::refused(CloudStore::kBadRequest);
    }
    return CloudAnswers::outcome(
        store_.remove(body->texts("contentIDList", "contentID"), body->texts("catalogIDList", "catalogID")));
}

}  // namespace velora::testserver
