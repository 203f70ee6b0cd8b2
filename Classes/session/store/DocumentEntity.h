#pragma once

#include <optional>
#include <string>

#include "Classes/session/store/CdManagedObject.h"
#include "Classes/Namespace.h"

namespace velora::app {

class Document;

// An uploaded photo: whose it is, its cloud content id, its address in the
// photo library and the path of the application's local copy.
class DocumentEntity : public CdManagedObject<Document> {
public:
    static constexpr const char* kUserIDKey = "userID";
    static constexpr const char* kContentIDKey = "contentID";
    static constexpr const char* kPhotoURLKey = "photoURL";
    static constexpr const char* kPicDocumentPathKey = "picDocumentPath";

    using CdManagedObject::CdManagedObject;

    std::optional<std::string> userID() const { return value(kUserIDKey); }
    void setUserID(std::optional<std::string> id) { setValue(kUserIDKey, std::move(id)); }
    std::optional<std::string> contentID() const { return value(kContentIDKey); }
    void setContentID(std::optional<std::string> id) { setValue(kContentIDKey, std::move(id)); }
    std::optional<std::string> photoURL() const { return value(kPhotoURLKey); }
    void setPhotoURL(std::optional<std::string> url) { setValue(kPhotoURLKey, std::move(url)); }
    std::optional<std::string> picDocumentPath() const { return value(kPicDocumentPathKey); }
    void setPicDocumentPath(std::optional<std::string> path) { setValue(kPicDocumentPathKey, std::move(path)); }
};

}  // namespace velora::app
