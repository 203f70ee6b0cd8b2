#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Classes/sharing/microblog/MbRequest.h"
#include "Classes/sharing/microblog/MbShareKitDelegate.h"
#include "Classes/sharing/oauth/Oa1FetchDelegate.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Url.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The OAuth 1.0a client of the four microblog services (MbRequest names
// them): it signs the application in, in three steps that outlive the
// screen that started them, and posts statuses signed with the token it
// keeps.
//
// Sign-in: start...Oauth fetches a request token and opens the service's
// authorization page through the application's openURL: (where that does
// not reach the desktop's browser, an alert shows kOpenPageNotice and the
// page's address for the user to open); the browser's
// return reaches handleOpenURL:, which exchanges the request token for an
// access token and keeps it; the outcome goes to the delegate decoded from
// "MbShareKit.delegate" in Documents (setDelegate). A sign-in is pending
// from a sound request-token reply until its return. Only a return to the
// configured callback (MicroblogSettings) naming the pending request token
// continues it; any other URL leaves it alone. A token reply is taken only
// when its status is 2xx and it holds "oauth_token" and "oauth_token_secret";
// a refused reply, a failed exchange or a refused return end the sign-in
// with the failure operation. Tokens live in the keychain (MbTokenStore);
// the user defaults keep the operation names and the service.
//
// Posts: each fetch reports to the delegate it was given. Main thread only;
// exchanges are asynchronous on the main run loop.
class MbShareKit : public std::enable_shared_from_this<MbShareKit> {
public:
    static constexpr const char* kSuccessSelectorKey = "MbShareKit_SSel";
    static constexpr const char* kFailureSelectorKey = "MbShareKit_ESel";
    static constexpr const char* kTypeKey = "MbShareKit_type";
    static constexpr const char* kDelegateFileName = "MbShareKit.delegate";
    static constexpr const char* kMultipartBoundary = "MbShareKit_Oauth_Kit";
    static constexpr const char* kDefaultFormat = "json";
    static constexpr const char* kClientIp = "127.0.0.1";
    static constexpr double kPictureQuality = 0.55;
    static constexpr const char* kOpenPageNotice = "请在浏览器中打开下面的地址完成授权：\n";

    static constexpr const char* kErrorDomain = "MbShareKitErrorDomain";
    // A token reply that is not 2xx or lacks the token or its secret; the
    // user information holds "status".
    static constexpr int kErrorRefusedReply = 1;
    // A return without the pending token or without a sound verifier.
    static constexpr int kErrorRefusedReturn = 2;

    static MbShareKit& mainShare();
    // Lets archives of that class be decoded as the delegate.
    template <class T>
    static void registerDelegateClass(const std::string& className) {
        Archivable::registerClass<T>(className);
        addDelegateClass(className);
    }

    // False when the object cannot be archived or the file not written.
    bool setDelegate(const std::shared_ptr<MbShareKitDelegate>& delegate);

    void startSinaOauthWithSelector(const std::string& successOperation, const std::string& failedOperation);
    void startTxOauthWithSelector(const std::string& successOperation, const std::string& failedOperation);
    void startDoubanOauthWithSelector(const std::string& successOperation, const std::string& failedOperation);
    void startTwitterOauthWithSelector(const std::string& successOperation, const std::string& failedOperation);
    // True when the URL was the pending sign-in's return, taken or refused.
    bool handleOpenURL(const Url& url);

    void startSinaAccessWithVerifier(const std::string& verifier);
    void startTxAccessWithVerifier(const std::string& verifier);
    void startDoubanAccess();
    void startTwitterAccess();

    // Tencent "t/add_pic": the JPEG at kPictureQuality of the picture at the
    // path, an empty "pic" part without one. No format is "json".
    void sendTxRecordWithStatus(const std::optional<std::string>& status, double lat, double lng,
                                const std::optional<std::string>& format, const std::optional<std::string>& path,
                                Oa1FetchDelegate delegate);
    // Tencent "t/add".
    void sendTxRecordWithStatus(const std::optional<std::string>& status, double lat, double lng,
                                const std::optional<std::string>& format, Oa1FetchDelegate delegate);
    void sendSinaRecordWithStatus(const std::string& status, double lat, double lng, Oa1FetchDelegate delegate);
    void sendSinaPhotoWithStatus(const std::string& status, double lat, double lng, const std::string& path,
                                 Oa1FetchDelegate delegate);
    void sendDoubanShuoWithStatus(const std::string& status, Oa1FetchDelegate delegate);
    void sendTwitterWithStatus(const std::string& status, double lat, double lng, Oa1FetchDelegate delegate);

    // Unsigned requests under the service's consumer and kept token; the
    // dictionary's entries become extra header parameters. Nullptr when the
    // address does not parse.
    Oa1MutableURLRequestRef sinaRequestWithURL(const std::string& url, const Dict* dic,
                                               const std::optional<std::string>& method);
    Oa1MutableURLRequestRef txRequestWithURL(const std::string& url, const Dict* dic,
                                             const std::optional<std::string>& method);
    Oa1MutableURLRequestRef doubanRequestWithURL(const std::string& url, const Dict* dic,
                                                 const std::optional<std::string>& method);
    Oa1MutableURLRequestRef twitterRequestWithURL(const std::string& url, const Dict* dic,
                                                  const std::optional<std::string>& method);

    // A form-data part for each entry, in the dictionary's order.
    static std::string nameValString(const Dict& dic);
    static std::string replaceURLPlus(const std::string& text);

private:
    struct Service;

    MbShareKit() = default;
    static void addDelegateClass(const std::string& className);
    static std::set<std::string> delegateClasses();
    static std::string delegatePath();

    void startOauth(const Service& service, const std::string& successOperation, const std::string& failedOperation,
                    Oa1MutableURLRequestRef request);
    void requestTokenReplied(const Service& service, const Oa1ServiceTicket& ticket, const Bytes& data);
    void accessTokenReplied(const Service& service, const Oa1ServiceTicket& ticket, const Bytes& data);
    void fetchForSignIn(const Service& service, Oa1MutableURLRequestRef request, bool accessToken);
    bool takeReturn(const Service& service, const Url& url, const std::string& pendingToken);
    void startAccess(const Service& service, const std::string& verifier);
    void finishSignIn(const std::string& operationKey, const Value& object);
    void failSignIn(const ErrorRef& error);

    Oa1MutableURLRequestRef requestWithURL(const std::string& serviceName, const std::string& url, const Dict* dic,
                                           const std::optional<std::string>& method);
    void sendTxRecord(const std::string& path, const std::optional<std::string>& status, double lat, double lng,
                      const std::optional<std::string>& format, const std::optional<Bytes>& picture,
                      Oa1FetchDelegate delegate);
    void sendFormStatus(Oa1MutableURLRequestRef request, const std::string& status, double lat, double lng,
                        Oa1FetchDelegate delegate);
    static void fetch(Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate);
};

}  // namespace velora::app
