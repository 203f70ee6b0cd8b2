#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/session/content/CatalogDelegate.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Deleting cloud items through the virtual delete folder (2009) and sending
// feedback (10002) for the screens, and the folder operations that no
// screen calls yet (2000 tree, 2001 listing, 2002 new folder; 2003 copy,
// 2004 move and 2006 rename with fixed trial values, whose replies reach
// nobody and leave the type registered). A busy reply
// shows the busy alert (not while offline) and leaves the type registered,
// but ends feedback as a reply without a code; a
// token time-out shows the time-out alert; other replies end their type's
// registration and reach the delegate as a list: a delete as its status text
// with the type 2005, feedback as its code ("" when the reply has none).
//
// The delegate is not owned. Main thread; destroying the adapter withdraws
// every registration.
class CatalogRequest {
public:
    static constexpr int kDeleteReportType = 2005;

    CatalogRequest();

    void setDelegate(std::weak_ptr<CatalogDelegate> delegate) { delegate_ = std::move(delegate); }

    void removeCatalog(const DictRef& dict);
    void testFeedBackSave(const DictRef& dict);
    void getWholeCatalog(const DictRef& dict);
    void getCatalogListInfo(const DictRef& dict);
    void mkdirCatalog(const DictRef& dict);
    void moveCatalog();
    void copyCatalog();
    void updataCatalog();
    void unregisterResponseHanderWithType(int type) { registration_.unregister(type); }
    bool isRegisteredFor(int type) const { return registration_.isRegisteredFor(type); }
    static void showAlertView(const std::string& title, const std::string& message,
                              std::weak_ptr<UIAlertViewDelegate> delegate,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::optional<std::string>& otherButtonTtile);

    void handleResponse(const DictRef& dict, int type, int status);

private:
    std::weak_ptr<CatalogDelegate> delegate_;
    ReplyRegistration registration_;

    void post(const DictRef& dict, int type);
    void endWithoutReply(int type);
    static bool isOwnType(int type);
    static void tell(CatalogDelegate& delegate, const DictRef& dict, int type, int status);
    static ArrayRef newCatalogEntry(const DictRef& reply);
};

}  // namespace velora::app
