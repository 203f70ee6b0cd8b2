/*
 * Supplies the download's two hooks: endsAtStepZero() reports its failure itself before returning
 * true, and beforeSucceeding() tidies groups once writing is over.
 */
#include "Classes/contacts/sync/DownloadContactEngine.h"

#include "Classes/contacts/book/BookContactsManager.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool DownloadContactEngine::endsAtStepZero() {
    if (webContactCount() != 0) return false;
    fail(kLocalFailure, kCloudBookEmpty);
    return true;
}

void DownloadContactEngine::beforeSucceeding() { BookContactsManager::sharedBookContactsManager().deleteNullGroup(); }

}  // namespace velora::app
