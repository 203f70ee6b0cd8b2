/*
 * Gives a stored sync record typed access to four optional text attributes. Each getter and setter
 * passes its key to the base class, so no value is held here, and a change becomes permanent only
 * when the record's context is committed.
 */
#pragma once

#include <optional>
#include <string>

#include "Classes/session/store/CdManagedObject.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A declaration is enough: the base template takes the record class by name, and that class is
// itself derived from this one.
class SynchTask;

// A sync token pair of a user and a content id.
class SynchTaskEntity : public CdManagedObject<SynchTask> {
public:
    static constexpr const char* kUserIDKey = "userID";
    static constexpr const char* kContentIDKey = "contentID";
    static constexpr const char* kOldSyncTokenKey = "oldSyncToken";
    static constexpr const char* kNewSyncTokenKey = "newSyncToken";

    using CdManagedObject::CdManagedObject;

    std::optional<std::string> userID() const { return value(kUserIDKey); }
    void setUserID(std::optional<std::string> id) { setValue(kUserIDKey, std::move(id)); }
    std::optional<std::string> contentID() const { return value(kContentIDKey); }
    void setContentID(std::optional<std::string> id) { setValue(kContentIDKey, std::move(id)); }
    std::optional<std::string> oldSyncToken() const { return value(kOldSyncTokenKey); }
    void setOldSyncToken(std::optional<std::string> token) { setValue(kOldSyncTokenKey, std::move(token)); }
    std::optional<std::string> newSyncToken() const { return value(kNewSyncTokenKey); }
    void setNewSyncToken(std::optional<std::string> token) { setValue(kNewSyncTokenKey, std::move(token)); }
};

}  // namespace velora::app
