#pragma once

#include <string>

#include "testserver/CloudAnswers.h"
#include "testserver/CloudFields.h"
#include "testserver/CloudStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's content and share-link interfaces: a file's
// information and its change, thumbnail addresses, files by type and by
// suffix, share links, and copying files into a folder, from the store.
class ContentAnswers {
public:
    static constexpr const char* kSuffixSeparators = ",;| ";

    ContentAnswers(CloudStore& store, const CloudFields& fields, const CloudAddresses& addresses)
        : store_(store), fields_(fields), addresses_(addresses) {}

    void addTo(CloudAnswers& answers);

    std::string getContentInfo(const XmlRequest& request);
    std::string updateContentInfo(const XmlRequest& request);
    std::string getMutiCtnThbnlURLs(const XmlRequest& request);
    std::string getContentInfosByType(const XmlRequest& request);
    std::string getAllContentInfosBySuffix(const XmlRequest& request);
    std::string getOutLink(const XmlRequest& request);
    std::string downloadToDisk(const XmlRequest& request);

private:
    CloudStore& store_;
    const CloudFields& fields_;
    const CloudAddresses& addresses_;

    std::string listing(const CloudStore::Page& page);
};

}  // namespace velora::testserver
