/*
 * Runs the OAuth 1 sign-in of four microblog services and sends status posts, some with a picture.
 * A sign-in fetches a request token, opens the authorization page, takes the browser's return in
 * handleOpenURL, exchanges the token and stores the reply. Between these steps the state lives in
 * MbTokenStore and the user defaults, and the delegate in an archive file. Posts use the stored
 * access token and report to the fetch delegate their caller passes. Both paths end in fetch,
 * which turns a request that could not be built into a failure call.
 */
#include "Classes/sharing/microblog/MbShareKit.h"

#include <mutex>

#include "Classes/uikit/OutsideAddress.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/sharing/microblog/MbCallbackAddress.h"
#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/SDK/MicroblogLog.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/oauth/Oa1AsynchronousDataFetcher.h"
#include "Classes/sharing/oauth/Oa1ParameterAdditions.h"
#include "Classes/sharing/oauth/Oa1URLEncoding.h"
#include "formats/xml/ZXml.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageRepresentation.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kShareGet = "GET";
constexpr const char* kSharePost = "POST";
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kContentTypeField = "Content-Type";
constexpr const char* kContentLength = "Content-Length";
constexpr const char* kCallbackName = "oauth_callback";
constexpr const char* kAtomNamespace = "http://www.w3.org/2005/Atom";
constexpr const char* kDoubanNamespace = "http://www.douban.com/xmlns/";
constexpr int kFirstSuccess = 200;
constexpr int kFirstNonSuccess = 300;

std::string encoded(std::string_view text) { return Oa1URLEncoding::URLEncodedString(text); }

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void setBody(URLRequest& request, const Bytes& body, const std::string& type) {
    request.setHTTPBody(body);
    request.setValueForHTTPHeaderField(type, kContentTypeField);
    // The length is taken from the finished body in bytes, so a later change to the body needs
    // another call of this function.
    request.setValueForHTTPHeaderField(format("%d", static_cast<int>(body.size())), kContentLength);
}

// The boundary announced here must be the one nameValString and pictureClosing write, or the
// receiver cannot split the body.
std::string multipartType() { return format("multipart/form-data; boundary=%@", MbShareKit::kMultipartBoundary); }

// The picture part and the closing delimiter of a multipart post.
std::string pictureClosing(const Bytes& jpeg) {
    // The empty line ends the part's headers, and the "--" after the last boundary ends the whole
    // body, so this text must follow the parameter parts. Building the string from iterators keeps
    // zero bytes inside the JPEG.
    return std::string("--") + MbShareKit::kMultipartBoundary + kLineEnd +
           "Content-Disposition: form-data; name=\"pic\";filename=\"image.jpg\"" + kLineEnd +
           "Content-Type: image/jpeg" + kLineEnd + kLineEnd + std::string(jpeg.begin(), jpeg.end()) + kLineEnd + "--" +
           MbShareKit::kMultipartBoundary + "--" + kLineEnd;
}

// The JPEG of the picture at the path; no bytes without a readable picture.
Bytes jpegAt(const std::optional<std::string>& path) {
    const UIImageRef image = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
    // A missing path, an unreadable picture and a failed encoding give the same empty result, so
    // the post still goes out, with an empty picture part.
    return image ? UIImageJPEGRepresentation(image, MbShareKit::kPictureQuality).value_or(Bytes()) : Bytes();
}

std::vector<Oa1RequestParameter> requestParameters(const Dict& dic) {
    std::vector<Oa1RequestParameter> parameters;
    for (const auto& [name, value] : dic) parameters.emplace_back(name, value.stringValue());
    return parameters;
}

// When the address does not parse, the request keeps its old one and false comes back; the callers
// then drop the request instead of sending it.
bool replaceAddress(URLRequest& request, const std::string& address) {
    const auto url = Url::parse(address);
    if (url) request.setURL(*url);
    return url.has_value();
}

// A verifier that travels unencoded without changing the address.
bool isSoundVerifier(const std::string& verifier) {
    // The verifier is later written into the access-token address as it stands, so one that
    // encoding would alter is turned away: "a&b" would become "a%26b" and fails, while "81b3"
    // passes.
    return !verifier.empty() && encoded(verifier) == verifier;
}

// The token of a 2xx UTF-8 reply that holds a token and its secret.
std::optional<Oa1Token> soundToken(const Oa1ServiceTicket& ticket, const std::string& text) {
    // Without a response the status counts as 0 and fails the range test below, which takes 200 to
    // 299 and refuses 300.
    const int status = ticket.response() ? ticket.response()->statusCode() : 0;
    if (status < kFirstSuccess || status >= kFirstNonSuccess || !Text::isValidUtf8(text)) return std::nullopt;
    Oa1Token token = Oa1Token::fromHTTPResponseBody(text);
    // A 2xx reply can still lack the fields; an empty key or secret could not sign the next
    // request, so it counts as no token.
    if (token.key().empty() || token.secret().empty()) return std::nullopt;
    return token;
}

ErrorRef refusedReply(const Oa1ServiceTicket& ticket) {
    const int status = ticket.response() ? ticket.response()->statusCode() : 0;
    // The status travels in the error's dictionary, for example 401, or 0 when there was no
    // response.
    return std::make_shared<const Error>(
        MbShareKit::kErrorDomain, MbShareKit::kErrorRefusedReply,
        Dict::make({{Error::kLocalizedDescriptionKey, "the service refused the sign-in"}, {"status", status}}));
}

// The mutex and the set are function-local statics, built on first use, so a class can be
// registered even while other static objects are still being initialised.
std::mutex& delegateClassesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& registeredDelegateClasses() {
    static std::set<std::string> classes;
    return classes;
}

}  // namespace

// One service's sign-in addresses, from the settings of the moment.
struct MbShareKit::Service {
    std::string name;
    std::string requestTokenUrl;
    std::string authorizeUrl;
    std::string accessTokenUrl;
    std::string callback;
    // Sina and Tencent returns carry a verifier.
    bool takesVerifier;

    static std::optional<Service> named(const std::string& name) {
        // Sina, Tencent and Douban share the configured callback while Twitter has a constant of
        // its own, so handleOpenURL needs the stored service name to know which address to expect.
        const MicroblogSettings& settings = MicroblogSettings::shared();
        const std::string callback = settings.oauthCallback();
        if (name == MbRequest::kSina) return of(name, settings.sinaHttpHost() + "/oauth/", callback, true);
        if (name == MbRequest::kTencent) return of(name, settings.tencentHttpsHost() + "/cgi-bin/", callback, true);
        if (name == MbRequest::kDouban) {
            return of(name, settings.doubanSiteHost() + "/service/auth/", callback, false);
        }
        if (name == MbRequest::kTwitter) {
            return of(name, settings.twitterHttpsHost() + "/oauth/", MicroblogSettings::kTwitterCallback, false);
        }
        return std::nullopt;
    }

    static Service of(const std::string& name, const std::string& base, const std::string& callback,
                      bool takesVerifier) {
        // The base must end in "/", as the names are appended directly: a host followed by
        // "/cgi-bin/" gives "/cgi-bin/request_token", "/cgi-bin/authorize" and
        // "/cgi-bin/access_token".
        return {name, base + "request_token", base + "authorize", base + "access_token", callback, takesVerifier};
    }
};

MbShareKit& MbShareKit::mainShare() {
    // Held by a shared_ptr because fetchForSignIn calls weak_from_this, which yields an empty
    // reference for an object no shared_ptr owns.
    static const std::shared_ptr<MbShareKit> instance(new MbShareKit);
    return *instance;
}

void MbShareKit::addDelegateClass(const std::string& className) {
    std::lock_guard lock(delegateClassesMutex());
    registeredDelegateClasses().insert(className);
}

std::set<std::string> MbShareKit::delegateClasses() {
    std::lock_guard lock(delegateClassesMutex());
    // Returned by value, so the caller works on its own copy once the lock is released.
    return registeredDelegateClasses();
}

std::string MbShareKit::delegatePath() { return Paths::documentsDirectory() + "/" + kDelegateFileName; }

bool MbShareKit::setDelegate(const std::shared_ptr<MbShareKitDelegate>& delegate) {
    // The delegate is written to a file, not held. finishSignIn decodes a new object from it, so
    // the object's class must be registered with addDelegateClass, and changes made to the
    // original after this call do not reach the decoded one.
    return KeyedArchiver::archiveRootObject(Value(delegate), delegatePath());
}

// --- Sign-in ---------------------------------------------------------------

void MbShareKit::startSinaOauthWithSelector(const std::string& successOperation, const std::string& failedOperation) {
    // The dereference relies on `named` having a branch for this constant; the same holds in the
    // other methods that look up a fixed service.
    const Service service = *Service::named(MbRequest::kSina);
    startOauth(service, successOperation, failedOperation,
               MbRequest::requestWithURL(service.requestTokenUrl, nullptr, kShareGet, service.name, true, false));
}

void MbShareKit::startTxOauthWithSelector(const std::string& successOperation, const std::string& failedOperation) {
    const Service service = *Service::named(MbRequest::kTencent);
    Oa1MutableURLRequestRef request = txRequestWithURL(service.requestTokenUrl, nullptr, kShareGet);
    if (request) {
        // txRequestWithURL attaches the access token of an earlier sign-in if one is stored. A
        // request-token call belongs to no token yet, so a blank one takes its place.
        request->setToken(Oa1Token());
        Oa1ParameterAdditions::setParameters(*request, {Oa1RequestParameter(kCallbackName, service.callback)});
        // Taken after the token and parameters are set, since the text is computed from the
        // request as it then stands. It becomes the rest of the query below.
        const std::string signedText = request->txBaseString();
        const std::string address = service.requestTokenUrl + "?" + kCallbackName + "=" + encoded(service.callback) +
                                    "&" + signedText;
        if (!replaceAddress(*request, address)) request = nullptr;
    }
    // A null request is passed on deliberately: startOauth first records the operation names, and
    // fetch then reports the failure through the new failure operation.
    startOauth(service, successOperation, failedOperation, request);
}

void MbShareKit::startDoubanOauthWithSelector(const std::string& successOperation,
                                              const std::string& failedOperation) {
    const Service service = *Service::named(MbRequest::kDouban);
    startOauth(service, successOperation, failedOperation,
               MbRequest::requestWithURL(service.requestTokenUrl, nullptr, kShareGet, service.name, true, false));
}

void MbShareKit::startTwitterOauthWithSelector(const std::string& successOperation,
                                               const std::string& failedOperation) {
    const Service service = *Service::named(MbRequest::kTwitter);
    // As the request is a GET, MbRequest puts this entry into the query, giving "?oauth_callback="
    // and the address as it stands.
    const Dict callback{{kCallbackName, service.callback}};
    startOauth(service, successOperation, failedOperation,
               MbRequest::requestWithURL(service.requestTokenUrl, &callback, kShareGet, service.name, true, false));
}

// A new sign-in ends the one pending, so its late return is refused.
void MbShareKit::startOauth(const Service& service, const std::string& successOperation,
                            const std::string& failedOperation, Oa1MutableURLRequestRef request) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The operation names are stored because the sign-in ends in a later call, after a trip to the
    // browser, where finishSignIn looks them up by key.
    defaults.setObject(successOperation, kSuccessSelectorKey);
    defaults.setObject(failedOperation, kFailureSelectorKey);
    defaults.synchronize();
    // This must precede the fetch, whose reply writes the new request token under the same key.
    MbTokenStore::remove(MbTokenStore::kResponseBodyKey);
    fetchForSignIn(service, std::move(request), false);
}

void MbShareKit::fetchForSignIn(const Service& service, Oa1MutableURLRequestRef request, bool accessToken) {
    Oa1FetchDelegate delegate{weak_from_this(),
                              [this, service, accessToken](const Oa1ServiceTicket& ticket, const Bytes& data) {
                                  if (accessToken) return accessTokenReplied(service, ticket, data);
                                  requestTokenReplied(service, ticket, data);
                              },
                              [this](const Oa1ServiceTicket&, const ErrorRef& error) { failSignIn(error); }};
    fetch(std::move(request), std::move(delegate));
}

void MbShareKit::requestTokenReplied(const Service& service, const Oa1ServiceTicket& ticket, const Bytes& data) {
    const std::string text(data.begin(), data.end());
    const auto token = soundToken(ticket, text);
    if (!token) return failSignIn(refusedReply(ticket));
    // The whole reply is kept, not just the key, because the exchange later needs the token's
    // secret to sign. A failed write ends the sign-in here, as the return could not be matched to
    // anything.
    if (!MbTokenStore::write(MbTokenStore::kResponseBodyKey, text)) return failSignIn(nullptr);
    // handleOpenURL needs both the reply and this name, so both are stored before the page opens
    // and the browser can come back.
    UserDefaults::standardUserDefaults().setObject(service.name, kTypeKey);
    UserDefaults::standardUserDefaults().synchronize();
    const std::string page = service.authorizeUrl + "?oauth_token=" + encoded(token->key()) + "&" + kCallbackName +
                             "=" + service.callback;
    // The address carries the request token, so its masked form goes to the log.
    MicroblogLog::write("MbShareKit: opening the authorization page " + MicroblogLog::maskedAddress(page));
    OutsideAddress::open(page, kOpenPageNotice);
}

// False means the address is not for this kit and nothing has changed: no request token is
// pending, the stored service name is unknown, or the address is not that service's callback. True
// means the return was consumed, even when it was refused and the sign-in failed.
bool MbShareKit::handleOpenURL(const Url& url) {
    const auto body = MbTokenStore::read(MbTokenStore::kResponseBodyKey);
    // A missing name becomes the empty string, for which Service::named has no branch, so the call
    // ends with false below.
    const Value type = UserDefaults::standardUserDefaults().stringForKey(kTypeKey);
    const auto service = Service::named(type.isString() ? type.string() : std::string());
    if (!body || !service || !MbCallbackAddress::matches(url.absoluteString(), service->callback)) return false;
    if (takeReturn(*service, url, Oa1Token::fromHTTPResponseBody(*body).key())) return true;
    // The pending token goes on a refusal as well, so a sign-in gets a single try: a second return
    // finds no stored reply and is answered with false.
    MbTokenStore::remove(MbTokenStore::kResponseBodyKey);
    MicroblogLog::write("MbShareKit: refused the return " + MicroblogLog::maskedAddress(url.absoluteString()));
    failSignIn(Error::make(kErrorDomain, kErrorRefusedReturn, "the sign-in return was refused"));
    return true;
}

// The exchange starts from the pending request token, which then ends.
bool MbShareKit::takeReturn(const Service& service, const Url& url, const std::string& pendingToken) {
    const auto token = MbCallbackAddress::queryValue(url, Oa1Token::kTokenName);
    const auto verifier = MbCallbackAddress::queryValue(url, Oa1Token::kVerifierName);
    // An empty optional differs from every string, so a return with a missing or repeated token is
    // refused by this same comparison.
    if (token != pendingToken) return false;
    // Tencent and Sina returns must have a verifier that needs no encoding; for Douban and Twitter
    // a missing one is accepted, and startAccess ignores whatever they send.
    if (service.takesVerifier && !(verifier && isSoundVerifier(*verifier))) return false;
    if (service.takesVerifier) MbTokenStore::write(MbTokenStore::kVerifierKey, *verifier);
    startAccess(service, verifier.value_or(std::string()));
    // Removed only after startAccess, which has the request token read from this key while it
    // builds its request. In the other order the exchange would be signed without it.
    MbTokenStore::remove(MbTokenStore::kResponseBodyKey);
    return true;
}

// The last call needs no test: Service::named yields four names, and three of them are handled
// before it.
void MbShareKit::startAccess(const Service& service, const std::string& verifier) {
    if (service.name == MbRequest::kSina) return startSinaAccessWithVerifier(verifier);
    if (service.name == MbRequest::kTencent) return startTxAccessWithVerifier(verifier);
    if (service.name == MbRequest::kDouban) return startDoubanAccess();
    startTwitterAccess();
}

void MbShareKit::startSinaAccessWithVerifier(const std::string& verifier) {
    const Service service = *Service::named(MbRequest::kSina);
    // The verifier goes into the GET query unencoded, which is why takeReturn checks it with
    // isSoundVerifier first.
    const Dict dic{{Oa1Token::kVerifierName, verifier}};
    fetchForSignIn(service,
                   MbRequest::requestWithURL(service.accessTokenUrl, &dic, kShareGet, service.name, false, true), true);
}

void MbShareKit::startTxAccessWithVerifier(const std::string& verifier) {
    const Service service = *Service::named(MbRequest::kTencent);
    const std::string address = service.accessTokenUrl + "?" + Oa1Token::kVerifierName + "=" + verifier;
    Oa1MutableURLRequestRef request = txRequestWithURL(address, nullptr, kShareGet);
    if (request) {
        // The request comes with the service's stored access token, if there is one; the exchange
        // has to be signed with the pending request token instead.
        request->setToken(MbRequest::storedToken(MbTokenStore::kResponseBodyKey).value_or(Oa1Token()));
        Oa1ParameterAdditions::setParameters(*request, {Oa1RequestParameter(Oa1Token::kVerifierName, verifier)});
        // The address already has a query with the verifier, so the signed text is joined with
        // "&", unlike the "?" of the request-token step.
        if (!replaceAddress(*request, address + "&" + request->txBaseString())) request = nullptr;
    }
    fetchForSignIn(service, request, true);
}

void MbShareKit::startDoubanAccess() {
    const Service service = *Service::named(MbRequest::kDouban);
    // No verifier is sent here; the exchange rests on the pending request token, which MbRequest
    // reads because its last argument is true.
    fetchForSignIn(service,
                   MbRequest::requestWithURL(service.accessTokenUrl, nullptr, kShareGet, service.name, false, true),
                   true);
}

void MbShareKit::startTwitterAccess() {
    const Service service = *Service::named(MbRequest::kTwitter);
    fetchForSignIn(service,
                   MbRequest::requestWithURL(service.accessTokenUrl, nullptr, kShareGet, service.name, false, true),
                   true);
}

void MbShareKit::accessTokenReplied(const Service& service, const Oa1ServiceTicket& ticket, const Bytes& data) {
    const std::string text(data.begin(), data.end());
    // The reply passes the same test as the request token did, so an error page or a reply without
    // a secret never replaces a stored access token.
    if (!soundToken(ticket, text)) return failSignIn(refusedReply(ticket));
    // Stored as received under the service's own key, where requestWithURL finds it for later
    // posts. The session flags follow the write, so a failed write leaves them as they were.
    if (!MbTokenStore::write(MbTokenStore::tokenKey(service.name), text)) return failSignIn(nullptr);
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    if (service.name == MbRequest::kTencent) session.setQqConect(true);
    if (service.name == MbRequest::kSina) session.setSinaConect(true);
    // The success operation receives the raw bytes of the reply, not a parsed token.
    finishSignIn(kSuccessSelectorKey, Value(data));
}

void MbShareKit::failSignIn(const ErrorRef& error) {
    // The error is shared as const, so the const is cast away to wrap it in a Value. A null error,
    // as after a failed store write or an unbuilt request, reaches the delegate as an empty Value.
    finishSignIn(kFailureSelectorKey, error ? Value(std::const_pointer_cast<Error>(error)) : Value());
}

// The delegate is whatever the archive holds now, of a registered class.
void MbShareKit::finishSignIn(const std::string& operationKey, const Value& object) {
    const Value operation = UserDefaults::standardUserDefaults().stringForKey(operationKey);
    // With no operation name stored there is nothing to call, so the outcome is dropped before the
    // archive is opened.
    if (!operation.isString()) return;
    // Decoding is limited to the class names registered at this moment, so registration must
    // happen before the sign-in ends, in each run of the program.
    const Value decoded = KeyedUnarchiver::unarchiveObjectOfClassesWithFile(delegateClasses(), delegatePath());
    const auto delegate = decoded.objectAs<MbShareKitDelegate>();
    if (!delegate) return MicroblogLog::write("MbShareKit: no delegate to tell how the sign-in ended");
    // The operation is called by its stored name, so renaming it in the delegate's class breaks a
    // sign-in that is already under way.
    delegate->performOperation(operation.string(), object);
}

// --- Posts -----------------------------------------------------------------

void MbShareKit::sendTxRecordWithStatus(const std::optional<std::string>& status, double lat, double lng,
                                        const std::optional<std::string>& format,
                                        const std::optional<std::string>& path, Oa1FetchDelegate delegate) {
    // jpegAt returns bytes in any case, so this overload stays a picture post even without a path;
    // the overload below passes nullopt and posts text.
    sendTxRecord("/api/t/add_pic", status, lat, lng, format, jpegAt(path), std::move(delegate));
}

void MbShareKit::sendTxRecordWithStatus(const std::optional<std::string>& status, double lat, double lng,
                                        const std::optional<std::string>& format, Oa1FetchDelegate delegate) {
    sendTxRecord("/api/t/add", status, lat, lng, format, std::nullopt, std::move(delegate));
}

// A picture post when `picture` is given (perhaps empty), else a text post.
void MbShareKit::sendTxRecord(const std::string& path, const std::optional<std::string>& status, double lat,
                              double lng, const std::optional<std::string>& format,
                              const std::optional<Bytes>& picture, Oa1FetchDelegate delegate) {
    const std::string address = MicroblogSettings::shared().tencentHttpHost() + path;
    Oa1MutableURLRequestRef request = txRequestWithURL(address, nullptr, kSharePost);
    if (!request) return fetch(nullptr, std::move(delegate));
    Dict parameters;
    if (status) parameters.set("content", *status);
    // The pair 0, 0 stands for no location. A single zero is kept: latitude 0 with longitude 10.5
    // sends "0.000000" and "10.500000".
    if (lat != 0 || lng != 0) {
        // The qualified name is needed because the parameter `format` hides the function of that
        // name here.
        parameters.set("Wei", velora::platform::format("%f", lat));
        parameters.set("Jing", velora::platform::format("%f", lng));
    }
    parameters.set("format", format.value_or(kDefaultFormat));
    parameters.set("clientip", kClientIp);
    Oa1ParameterAdditions::setParameters(*request, requestParameters(parameters));
    // This comes after setParameters so that the text includes the post's own parameters; one
    // added to the dictionary later would be missing from it.
    const std::string signedText = request->txBaseString();
    if (!picture) {
        // A text post carries the signed parameters as its form body, and its address stays
        // without a query.
        setBody(*request, bytes(signedText), Oa1ParameterAdditions::kFormType);
    } else {
        // A picture post has a multipart body, so the signed parameters move to the query, and the
        // body repeats the plain ones as parts ahead of the picture.
        if (!replaceAddress(*request, address + "?" + signedText)) return fetch(nullptr, std::move(delegate));
        setBody(*request, bytes(nameValString(parameters) + pictureClosing(*picture)), multipartType());
    }
    fetch(std::move(request), std::move(delegate));
}

void MbShareKit::sendSinaRecordWithStatus(const std::string& status, double lat, double lng,
                                          Oa1FetchDelegate delegate) {
    sendFormStatus(sinaRequestWithURL(MicroblogSettings::shared().sinaHttpHost() + "/statuses/update.json", nullptr,
                                      kSharePost),
                   status, lat, lng, std::move(delegate));
}

void MbShareKit::sendTwitterWithStatus(const std::string& status, double lat, double lng,
                                       Oa1FetchDelegate delegate) {
    sendFormStatus(twitterRequestWithURL(MicroblogSettings::shared().twitterHttpHost() + "/1/statuses/update.json",
                                         nullptr, kSharePost),
                   status, lat, lng, std::move(delegate));
}

void MbShareKit::sendFormStatus(Oa1MutableURLRequestRef request, const std::string& status, double lat, double lng,
                                Oa1FetchDelegate delegate) {
    if (!request) return fetch(nullptr, std::move(delegate));
    // A coordinate of 0 is left out on its own: status "hi" with latitude 31.5 and longitude 0
    // gives "status=hi&lat=31.500000".
    std::string body = status.empty() ? std::string() : "status=" + encoded(status);
    if (lat != 0) body += format("&lat=%f", lat);
    if (lng != 0) body += format("&long=%f", lng);
    setBody(*request, bytes(body), Oa1ParameterAdditions::kFormType);
    // Signing follows setBody because OAuth 1 counts the parameters of a form-encoded body into
    // the signature; a body set afterwards would not match it.
    request->prepare();
    fetch(std::move(request), std::move(delegate));
}

void MbShareKit::sendSinaPhotoWithStatus(const std::string& status, double lat, double lng, const std::string& path,
                                         Oa1FetchDelegate delegate) {
    Dict parameters{{"status", status}, {"source", MicroblogSettings::kSinaConsumer.key}};
    if (lat != 0 && lng != 0) {
        parameters.set("lat", format("%f", lat));
        parameters.set("long", format("%f", lng));
    }
    // The parameters go into the query as well as the body: OAuth 1 signs the query but not the
    // parts of a multipart body.
    std::string address = MicroblogSettings::shared().sinaHttpHost() + "/statuses/upload.json";
    bool first = true;
    for (const auto& [name, value] : parameters) {
        // Encoding keeps a status such as "a&b" one value; raw, its "&" would start another
        // parameter. The body parts below take the same values unencoded.
        address += (first ? "?" : "&") + name + "=" + encoded(value.stringValue());
        first = false;
    }
    Oa1MutableURLRequestRef request = sinaRequestWithURL(address, nullptr, kSharePost);
    if (!request) return fetch(nullptr, std::move(delegate));
    setBody(*request, bytes(nameValString(parameters) + pictureClosing(jpegAt(path))), multipartType());
    request->prepare();
    fetch(std::move(request), std::move(delegate));
}

// The status is written as XML text, so no status can change the entry.
void MbShareKit::sendDoubanShuoWithStatus(const std::string& status, Oa1FetchDelegate delegate) {
    Oa1MutableURLRequestRef request =
        doubanRequestWithURL(MicroblogSettings::shared().doubanApiHost() + "/miniblog/saying", nullptr, kSharePost);
    if (!request) return fetch(nullptr, std::move(delegate));
    // Signing before the body is set works here because OAuth 1 leaves a body that is not
    // form-encoded out of the signature.
    request->prepare();
    request->setValueForHTTPHeaderField("json", "alt");
    std::string entry;
    // An empty status skips the entry altogether, and the request is still sent, with an empty
    // body.
    if (!status.empty()) {
        formats::xml::ZXml xml;
        // The calls must keep this order: attributes belong between the opening of the head and
        // its completion, and content between that and the end tag.
        xml.addNodeHeadWithAtti("ns0:entry");
        xml.addAttr("xmlns:ns0", kAtomNamespace);
        xml.addAttr("xmlns:db", kDoubanNamespace);
        xml.completeNodeHeadWithAtti();
        xml.addNode("ns0:content", status);
        xml.addNodeEnd("ns0:entry");
        entry = "<?xml version='1.0' encoding='UTF-8'?>" + xml.getXml();
    }
    setBody(*request, bytes(entry), "application/atom+xml");
    fetch(std::move(request), std::move(delegate));
}

// --- Requests --------------------------------------------------------------

Oa1MutableURLRequestRef MbShareKit::sinaRequestWithURL(const std::string& url, const Dict* dic,
                                                       const std::optional<std::string>& method) {
    return requestWithURL(MbRequest::kSina, url, dic, method);
}

Oa1MutableURLRequestRef MbShareKit::txRequestWithURL(const std::string& url, const Dict* dic,
                                                     const std::optional<std::string>& method) {
    return requestWithURL(MbRequest::kTencent, url, dic, method);
}

Oa1MutableURLRequestRef MbShareKit::doubanRequestWithURL(const std::string& url, const Dict* dic,
                                                         const std::optional<std::string>& method) {
    return requestWithURL(MbRequest::kDouban, url, dic, method);
}

Oa1MutableURLRequestRef MbShareKit::twitterRequestWithURL(const std::string& url, const Dict* dic,
                                                          const std::optional<std::string>& method) {
    return requestWithURL(MbRequest::kTwitter, url, dic, method);
}

// Returns a request that is not yet signed, unlike MbRequest::requestWithURL, so the caller still
// has to call prepare() or use txBaseString once parameters and body are in place. Null when the
// address does not parse.
Oa1MutableURLRequestRef MbShareKit::requestWithURL(const std::string& serviceName, const std::string& url,
                                                   const Dict* dic, const std::optional<std::string>& method) {
    const auto parsed = Url::parse(url);
    if (!parsed) return nullptr;
    // Before a sign-in has stored a reply for this service the token is empty, and the request is
    // built without one.
    auto request = std::make_shared<Oa1MutableURLRequest>(*parsed, MbRequest::consumerForService(serviceName),
                                                          MbRequest::storedToken(MbTokenStore::tokenKey(serviceName)),
                                                          std::nullopt, nullptr);
    if (dic) {
        // The entries become OAuth parameters whatever the method is; they are not added to the
        // address, even for a GET.
        for (const auto& [name, value] : *dic) request->setOAuthParameterName(name, value.stringValue());
    }
    // Without a method the request keeps the one it was constructed with.
    if (method) request->setHTTPMethod(*method);
    return request;
}

// Writes one multipart part for each entry, with the value as it stands after an empty line. There
// is no closing boundary, so the result is complete only with pictureClosing after it; an empty
// dictionary gives an empty string.
std::string MbShareKit::nameValString(const Dict& dic) {
    std::string parts;
    for (const auto& [name, value] : dic) {
        parts += std::string("--") + kMultipartBoundary + kLineEnd + "Content-Disposition: form-data; name=\"" + name +
                 "\"" + kLineEnd + kLineEnd + value.stringValue() + kLineEnd;
    }
    return parts;
}

std::string MbShareKit::replaceURLPlus(const std::string& text) {
    std::string replaced;
    // Form decoding reads a bare "+" as a space, so "1+1" becomes "1%2B1". Other characters pass
    // unchanged, including a "%2B" already present.
    for (const char c : text) replaced += c == '+' ? std::string("%2B") : std::string(1, c);
    return replaced;
}

void MbShareKit::fetch(Oa1MutableURLRequestRef request, Oa1FetchDelegate delegate) {
    // A null request fails at once, before this call returns, with an empty ticket and no error.
    // Builders can therefore hand on nullptr, but a caller must be ready for its failure handler
    // to run inside the call.
    if (!request) return delegate.fail(Oa1ServiceTicket(nullptr, nullptr, false), nullptr);
    Oa1AsynchronousDataFetcher::asynchronousFetcherWithRequest(std::move(request), std::move(delegate))->start();
}

}  // namespace velora::app
