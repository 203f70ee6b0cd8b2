#pragma once

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What SyncDirFileInfo_Service tells its delegate, on the main thread; every
// operation is optional. The sign-in screens treat creatsynDirHandle and
// creatsynDirFailHandle alike as the end of the sync-folder step.
class SyncDirFileInfoDelegate {
public:
    virtual ~SyncDirFileInfoDelegate() = default;

    // The sync-folder listing succeeded; the argument is always nil.
    virtual void creatsynDirHandle(const Value& /*nothing*/) {}
    // The sync-folder listing failed, with its status.
    virtual void creatsynDirFailHandle(int /*status*/) {}
    // The reply to the changes after the sync token, whatever its status.
    virtual void syncSucessHandle(const DictRef& /*reply*/) {}
    // Declared for the sync step; nothing calls it.
    virtual void syncFailHandle(const DictRef& /*reply*/) {}
};

}  // namespace velora::app
