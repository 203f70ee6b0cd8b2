#pragma once

#include <string>

#include "testserver/CloudAnswers.h"
#include "testserver/CloudFields.h"
#include "testserver/CloudStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's catalog interface: the folder tree, folder pages,
// creating, copying, moving, deleting and renaming folders and files, and the
// changes after a sync token, answered from the store.
class CatalogAnswers {
public:
    CatalogAnswers(CloudStore& store, const CloudFields& fields) : store_(store), fields_(fields) {}

    void addTo(CloudAnswers& answers);

    std::string getWholeCatalog(const XmlRequest& request);
    std::string getDisk(const XmlRequest& request);
    std::string creatCatalog(const XmlRequest& request);
    std::string copyContentCatalog(const XmlRequest& request);
    std::string moveContentCatalog(const XmlRequest& request);
    std::string delCatalogContent(const XmlRequest& request);
    std::string updateCatalogInfo(const XmlRequest& request);
    std::string creatMultiCatalog(const XmlRequest& request);
    std::string syncDirFileInfo(const XmlRequest& request);
    std::string mgtVirDirInfo(const XmlRequest& request);

private:
    CloudStore& store_;
    const CloudFields& fields_;
};

}  // namespace velora::testserver
