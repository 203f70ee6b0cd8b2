#pragma once

#include <string>

#include "testserver/CloudAnswers.h"
#include "testserver/CloudFields.h"
#include "testserver/CloudStore.h"

// The loopback service's catalog interface: the folder tree, folder pages,
// creating, copying, moving, deleting and renaming folders and files, and the
// changes after a sync token, answered from the store.
class CatalogAnswers {
public:
    CatalogAnswers(CloudStore& store, const CloudFields& fields) : store_(store), fields_(fields) {}

    void addTo(CloudAnswers& answers);

    std::string getWholeCatalog(const RequestXml& request);
    std::string getDisk(const RequestXml& request);
    std::string creatCatalog(const RequestXml& request);
    std::string copyContentCatalog(const RequestXml& request);
    std::string moveContentCatalog(const RequestXml& request);
    std::string delCatalogContent(const RequestXml& request);
    std::string updateCatalogInfo(const RequestXml& request);
    std::string creatMultiCatalog(const RequestXml& request);
    std::string syncDirFileInfo(const RequestXml& request);
    std::string mgtVirDirInfo(const RequestXml& request);

private:
    CloudStore& store_;
    const CloudFields& fields_;

    void catalogList(ReplyXml& reply, const std::string& listName, const CloudStore::Page& page);
    void contentList(ReplyXml& reply, const std::string& listName, const CloudStore::Page& page);
};
