// The API operations of TMBEngine: each builds its parameters and sends them
// to its endpoint of the table below.
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"

#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBParameters.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Used by the reading rows of the table and also by getMapRegocWithLlnglat, which builds its
// request without the table.
constexpr const char* kSiteMethod = "GET";
constexpr const char* kPost = "POST";
// Short names that keep the table readable. In the table each GET row goes with kNone, and each
// POST row with kForm or kMultipart.
constexpr TMBRequest::PostDataType kNone = TMBRequest::kPostDataNone;
constexpr TMBRequest::PostDataType kForm = TMBRequest::kPostDataForm;
constexpr TMBRequest::PostDataType kMultipart = TMBRequest::kPostDataMultipart;

// One endpoint of the API: its path below the API address, its method and
// how its parameters travel.
struct Endpoint {
    const char* path;
    const char* httpMethod;
    // Kept apart from the HTTP method because two POST endpoints can differ here: t/add sends a
    // form, t/add_pic a multipart body.
    TMBRequest::PostDataType postDataType;

    // The same endpoint with its parameters sent another way.
    constexpr Endpoint withPostDataType(TMBRequest::PostDataType type) const { return {path, httpMethod, type}; }
};

// Every endpoint the operations below call, named after its path.
struct Endpoints {
    // Columns are path, method and post data type. A new row should keep method and type in step,
    // since nothing here checks that a GET row has no body type.
    static constexpr Endpoint kTAdd{                     "t/add",                        kPost, kForm};
    // The one multipart row, as its operation attaches the picture itself through file(). The
    // other picture operations send an address as plain text and get by with a form.
    static constexpr Endpoint kTAddPic{                  "t/add_pic",                    kPost, kMultipart};
    static constexpr Endpoint kTAddPicUrl{               "t/add_pic_url",                kPost, kForm};
    static constexpr Endpoint kTAddMulti{                "t/add_multi",                  kPost, kForm};
    // The form type here is just a default: rebroadMbWithFamat replaces it with the type its
    // caller chooses.
    static constexpr Endpoint kTReAdd{                   "t/re_add",                     kPost, kForm};
    // This endpoint looks something up yet is called with POST, as are the two lbs rows at the
    // end, so the method can't be told from whether an operation reads or writes.
    static constexpr Endpoint kTGetvideoinfo{            "t/getvideoinfo",               kPost, kForm};
    static constexpr Endpoint kStatusesHomeTimeline{     "statuses/home_timeline",       kSiteMethod,  kNone};
    static constexpr Endpoint kStatusesUserTimeline{     "statuses/user_timeline",       kSiteMethod,  kNone};
    static constexpr Endpoint kStatusesHtTimelineExt{    "statuses/ht_timeline_ext",     kSiteMethod,  kNone};
    static constexpr Endpoint kHtRecentUsed{             "ht/recent_used",               kSiteMethod,  kNone};
    static constexpr Endpoint kTReList{                  "t/re_list",                    kSiteMethod,  kNone};
    static constexpr Endpoint kFavListHt{                "fav/list_ht",                  kSiteMethod,  kNone};
    static constexpr Endpoint kUserInfo{                 "user/info",                    kSiteMethod,  kNone};
    static constexpr Endpoint kUserOtherInfo{            "user/other_info",              kSiteMethod,  kNone};
    static constexpr Endpoint kUserInfos{                "user/infos",                   kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsIdollist{          "friends/idollist",             kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsFanslist{          "friends/fanslist",             kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsMutualList{        "friends/mutual_list",          kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsGetIntimateFriends{"friends/get_intimate_friends", kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsCheck{             "friends/check",                kSiteMethod,  kNone};
    static constexpr Endpoint kFriendsAdd{               "friends/add",                  kPost, kForm};
    static constexpr Endpoint kLbsGetAroundNew{          "lbs/get_around_new",           kPost, kForm};
    static constexpr Endpoint kLbsGetAroundPeople{       "lbs/get_around_people",        kPost, kForm};
};

// The common last step of the operations that use the table. It splits the endpoint into the
// separate arguments of initRequestWithMethodName. As a free function it can reach just the public
// part of the engine, which is why the engine is passed in. The delegate and callbacks are taken
// by value and moved on, so callers can move theirs in without a copy.
void sendToEndpoint(TMBEngine& engine, const Endpoint& endpoint, const DictRef& params, std::weak_ptr<void> delegate,
                    TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    engine.initRequestWithMethodName(endpoint.path, endpoint.httpMethod, params, endpoint.postDataType, nullptr,
                                     std::move(delegate), std::move(onSuccess), std::move(onFailure));
}

}  // namespace

// Shows the pattern the other operations follow: start the parameters from the format, chain the
// values under the key names the service expects, then hand the dictionary to sendToEndpoint with
// a row of the table. The result arrives through the delegate or callbacks, not as a return value.
void TMBEngine::postTextTweetWithFormat(const std::string& format, const std::string& content,
                                        const std::string& clientIP, const std::string& longitude,
                                        const std::string& latitude, const DictRef& parReserved,
                                        std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                        TMBFailureCallback onFailure) {
    // The quoted keys are what goes to the service and can differ from the argument names, as
    // clientip does from clientIP. Renaming an argument is harmless; changing a key alters the
    // request.
    const TMBParameters params = TMBParameters(format)
                                     .optional("content", content)
                                     .optional("clientip", clientIP)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude)
                                     .reserved(parReserved);
    sendToEndpoint(*this, Endpoints::kTAdd, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// The picture is a Value instead of a string and goes in through file(), so this operation has to
// stay paired with the multipart row. The other fields match those of a text tweet, plus
// compatibleflag.
void TMBEngine::postPictureTweetWithFormat(const std::string& format, const std::string& content,
                                           const std::string& clientIP, const Value& pic,
                                           const std::string& compatibleFlag, const std::string& longitude,
                                           const std::string& latitude, const DictRef& parReserved,
                                           std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                           TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format)
                                     .optional("compatibleflag", compatibleFlag)
                                     .optional("content", content)
                                     .optional("clientip", clientIP)
                                     .file("pic", pic)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude)
                                     .reserved(parReserved);
    // Moving the delegate and callbacks is fine because this is their last use in the method.
    sendToEndpoint(*this, Endpoints::kTAddPic, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Sends the address of a picture under pic_url where postPictureTweetWithFormat sends the picture
// itself. That makes every value plain text, and a form body is enough.
void TMBEngine::postPictureURLTweetWithFormat(const std::string& format, const std::string& content,
                                              const std::string& clientIP, const std::string& picURL,
                                              const std::string& compatibleFlag, const std::string& longitude,
                                              const std::string& latitude, const DictRef&,
                                              std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                              TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format)
                                     .optional("compatibleflag", compatibleFlag)
                                     .optional("content", content)
                                     .optional("clientip", clientIP)
                                     .optional("pic_url", picURL)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude);
    sendToEndpoint(*this, Endpoints::kTAddPicUrl, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Posts a message that can refer to a picture, a video and a piece of music by address. Thirteen
// arguments before the delegate include twelve strings in a row, so the compiler won't notice two
// of them swapped; check the order at each call.
void TMBEngine::repeatMsgWithFormat(const std::string& format, const std::string& content,
                                    const std::string& clientip, const std::string& longitude,
                                    const std::string& latitude, const std::string& picURL,
                                    const std::string& videoURL, const std::string& musicURL,
                                    const std::string& musicTitle, const std::string& musicAuthor,
                                    const std::string& syncflag, const std::string& compatibleflag,
                                    const DictRef& parReserved, std::weak_ptr<void> delegate,
                                    TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // The chain sets music_author before music_title, while the arguments come as title, then
    // author. Each value is matched by its key, so this order has no effect on which value lands
    // where.
    const TMBParameters params = TMBParameters(format)
                                     .optional("content", content)
                                     .optional("clientip", clientip)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude)
                                     .optional("pic_url", picURL)
                                     .optional("video_url", videoURL)
                                     .optional("music_url", musicURL)
                                     .optional("music_author", musicAuthor)
                                     .optional("music_title", musicTitle)
                                     .optional("syncflag", syncflag)
                                     .optional("compatibleflag", compatibleflag)
                                     .reserved(parReserved);
    sendToEndpoint(*this, Endpoints::kTAddMulti, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Rebroadcasts the message given by reid. This is the operation that lets its caller choose how
// the parameters travel, so postDataType goes with the endpoint and not into the parameters.
void TMBEngine::rebroadMbWithFamat(const std::string& format, const std::string& content,
                                   const std::string& conlitip, const std::string& longitude,
                                   const std::string& latitude, const std::string& reid,
                                   TMBRequest::PostDataType postDataType, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // conlitip is sent under clientip, the same key the posting operations use.
    const TMBParameters params = TMBParameters(format)
                                     .optional("content", content)
                                     .optional("clientip", conlitip)
                                     .optional("reid", reid)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude);
    // withPostDataType returns a changed copy and leaves the shared constant as it was. For
    // example, with kPostDataMultipart the request still goes to t/re_add by POST, but with a
    // multipart body. The copy lives until the call returns, which is long enough for the
    // reference sendToEndpoint takes.
    sendToEndpoint(*this, Endpoints::kTReAdd.withPostDataType(postDataType), params.dict(), std::move(delegate),
                   std::move(onSuccess), std::move(onFailure));
}

// Asks about one video by its address. The address travels in a POST form and not in a query
// string, because the table row says so.
void TMBEngine::getViedoMsgWith(const std::string& format, const std::string& videoURL,
                                std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format).optional("video_url", videoURL);
    sendToEndpoint(*this, Endpoints::kTGetvideoinfo, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Reads one page of the home timeline. The position is described by pageflag and pagetime
// together, and reqnum says how many entries are wanted. The integers are passed on as given, with
// no range check here.
void TMBEngine::getHomeTimelinewithFormat(const std::string& format, int pageFlag, const std::string& pageTime,
                                          int reqNum, int type, int contentType, const DictRef&,
                                          std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                          TMBFailureCallback onFailure) {
    // The text value goes through optional() and the integers through number(). A new field should
    // use the call that fits its type.
    const TMBParameters params = TMBParameters(format)
                                     .optional("pagetime", pageTime)
                                     .number("pageflag", pageFlag)
                                     .number("reqnum", reqNum)
                                     .number("type", type)
                                     .number("contenttype", contentType);
    sendToEndpoint(*this, Endpoints::kStatusesHomeTimeline, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Reads the timeline of users picked by open ID, by name, or by both. Besides the time, lastid can
// mark the position in the list.
void TMBEngine::getUserTimelineWithFormat(const std::string& format, int pageFlag, const std::string& pageTime,
                                          int reqNum, const std::string& lastid, const std::string& fopenID,
                                          const std::string& name, int type, int contentType, const DictRef&,
                                          std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                          TMBFailureCallback onFailure) {
    // One of the two is enough: an empty fopenID with the name "ann" goes on, while two empty
    // strings end the call here with no request and no callback.
    if (fopenID.empty() && name.empty()) return;
    // A single fopenID or name still travels under the plural keys fopenids and names.
    // getOtherUserInfoWithFormat uses the singular forms, so the keys can't be copied between the
    // two.
    const TMBParameters params = TMBParameters(format)
                                     .optional("pagetime", pageTime)
                                     .optional("lastid", lastid)
                                     .optional("fopenids", fopenID)
                                     .optional("names", name)
                                     .number("reqnum", reqNum)
                                     .number("pageflag", pageFlag)
                                     .number("type", type)
                                     .number("contentType", contentType);
    sendToEndpoint(*this, Endpoints::kStatusesUserTimeline, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Reads the timeline of a topic, found by its ID or by its text. When both are given the text
// takes over, through the second setting of htid below.
void TMBEngine::gethtTimelineWithFormat(const std::string& format, int reqNum, const std::string& tweetID,
                                        const std::string& time, int pageFlag, int flag, const std::string& htText,
                                        const std::string& htID, int type, int contentType, const DictRef&,
                                        std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                        TMBFailureCallback onFailure) {
    // Without an ID or a text there is no topic to ask for, so the call ends before a request is
    // built and no callback runs.
    if (htID.empty() && htText.empty()) return;
    // Not const, unlike in the other operations, because more values are added after the test on
    // htText.
    TMBParameters params = TMBParameters(format)
                               .number("reqnum", reqNum)
                               .optional("tweetid", tweetID)
                               .optional("time", time)
                               .optional("htid", htID);
    // Has to come after the chain that sets htid from htID. With htID "12" and htText "news", the
    // chain first gives htid "12", then this step sets htid to "0" and httext to "news". With
    // htText empty, htid stays "12" and httext is not set.
    if (!htText.empty()) params.text("htid", "0").text("httext", htText);
    params.number("pageflag", pageFlag).number("flag", flag).number("type", type).number("contentType", contentType);
    sendToEndpoint(*this, Endpoints::kStatusesHtTimelineExt, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Lists recently used topics. This list is paged by a plain page number, where the timelines use
// pageflag and a time.
void TMBEngine::gethtRecentUsedWithFormat(const std::string& format, int reqNum, int page, int sortType,
                                          const DictRef&, std::weak_ptr<void> delegate,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // The arguments are three integers side by side, so swapping reqNum, page and sortType at a
    // call would still compile. The key next to each value here shows the intended order.
    const TMBParameters params =
        TMBParameters(format).number("reqnum", reqNum).number("page", page).number("sorttype", sortType);
    sendToEndpoint(*this, Endpoints::kHtRecentUsed, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Lists the entries that belong to the message given by rootID. flag and pageflag are separate
// values: flag comes before rootID in the arguments and pageflag after it.
void TMBEngine::getTransTweetWithFormat(const std::string& format, int flag, const std::string& rootID,
                                        int pageFlag, const std::string& pageTime, int reqNum,
                                        const std::string& tweetID, const DictRef&, std::weak_ptr<void> delegate,
                                        TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // tweetID goes out under the key twitterid here, while gethtTimelineWithFormat sends its
    // tweetID as tweetid. The key belongs to the endpoint, so the two must not be made alike.
    const TMBParameters params = TMBParameters(format)
                                     .number("flag", flag)
                                     .optional("rootid", rootID)
                                     .number("pageflag", pageFlag)
                                     .optional("pagetime", pageTime)
                                     .number("reqnum", reqNum)
                                     .optional("twitterid", tweetID);
    sendToEndpoint(*this, Endpoints::kTReList, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Lists favourite topics. Position is given by pageflag, pagetime and lastid, as in the user
// timeline, but no user is named in the parameters.
void TMBEngine::gethtFavListWithFormat(const std::string& format, int reqNum, int pageFlag,
                                       const std::string& pageTime, const std::string& lastID, const DictRef&,
                                       std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                       TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format)
                                     .number("reqnum", reqNum)
                                     .number("pageflag", pageFlag)
                                     .optional("pagetime", pageTime)
                                     .optional("lastid", lastID);
    sendToEndpoint(*this, Endpoints::kFavListHt, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Asks for user information without naming anyone; the format is the one parameter added here. To
// ask about somebody else, use getOtherUserInfoWithFormat.
void TMBEngine::getUserInfoWithFormat(const std::string& format, const DictRef&, std::weak_ptr<void> delegate,
                                      TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // The temporary TMBParameters lives until the whole call has finished, so the dictionary taken
    // from it can be passed directly.
    sendToEndpoint(*this, Endpoints::kUserInfo, TMBParameters(format).dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Asks about one user, given by name, by open ID or by both. If both are given, both are sent and
// no choice is made here.
void TMBEngine::getOtherUserInfoWithFormat(const std::string& format, const std::string& name,
                                           const std::string& openID, const DictRef&, std::weak_ptr<void> delegate,
                                           TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // Two empty strings show an alert and end the call, so no request is sent and neither callback
    // runs. The timeline operations end without an alert in the same situation.
    if (name.empty() && openID.empty()) return showNeedsAlert(kNeedsNameOrOpenId);
    const TMBParameters params = TMBParameters(format).optional("name", name).optional("fopenid", openID);
    sendToEndpoint(*this, Endpoints::kUserOtherInfo, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Asks about several users at once, with names and open IDs each packed into one string by the
// caller. Unlike getOtherUserInfoWithFormat it has no check for empty input, so the request goes
// out even when both strings are empty.
void TMBEngine::getInfosWithFormat(const std::string& format, const std::string& names,
                                   const std::string& fopenids, const DictRef&, std::weak_ptr<void> delegate,
                                   TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format).optional("names", names).optional("fopenids", fopenids);
    sendToEndpoint(*this, Endpoints::kUserInfos, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Reads part of a friends list starting at startindex, so a caller moves through the list by
// raising that number: with reqNum 30, starting points 0, 30 and 60 ask for successive stretches.
void TMBEngine::getFriendIdolListWithFormat(const std::string& format, int reqNum, int startIndex, int install,
                                            const DictRef&, std::weak_ptr<void> delegate,
                                            TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    const TMBParameters params =
        TMBParameters(format).number("reqnum", reqNum).number("startindex", startIndex).number("install", install);
    sendToEndpoint(*this, Endpoints::kFriendsIdollist, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Works like getFriendIdolListWithFormat on another list, with mode and sex added as further
// values. All five numbers are plain integers, so their order at the call needs care.
void TMBEngine::getFriendFansListWithFormat(const std::string& format, int reqNum, int startIndex, int mode,
                                            int install, int sex, const DictRef&, std::weak_ptr<void> delegate,
                                            TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // mode sits between startindex and install, so code moved over from the idol list call must
    // not pass install in its place.
    const TMBParameters params = TMBParameters(format)
                                     .number("reqnum", reqNum)
                                     .number("startindex", startIndex)
                                     .number("mode", mode)
                                     .number("install", install)
                                     .number("sex", sex);
    sendToEndpoint(*this, Endpoints::kFriendsFanslist, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Reads the mutual list for a user who has to be named, by name or by open ID. The idol and fans
// lists take no user at all.
void TMBEngine::getFriendMutualListWithFormat(const std::string& format, const std::string& name,
                                              const std::string& fopenID, int reqNum, int startIndex, int install,
                                              const DictRef&, std::weak_ptr<void> delegate,
                                              TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // Shares its alert text with getOtherUserInfoWithFormat, since both need one name or one open
    // ID. Returning the call works because both functions return void.
    if (name.empty() && fopenID.empty()) return showNeedsAlert(kNeedsNameOrOpenId);
    const TMBParameters params = TMBParameters(format)
                                     .optional("name", name)
                                     .optional("fopenid", fopenID)
                                     .number("reqnum", reqNum)
                                     .number("startindex", startIndex)
                                     .number("install", install);
    sendToEndpoint(*this, Endpoints::kFriendsMutualList, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Takes just a count and has no start position, so this operation offers no way to ask for a later
// part of the list.
void TMBEngine::getFriendIntimateListWithFormat(const std::string& format, int reqNum, const DictRef&,
                                                std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                                TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format).number("reqnum", reqNum);
    sendToEndpoint(*this, Endpoints::kFriendsGetIntimateFriends, params.dict(), std::move(delegate),
                   std::move(onSuccess), std::move(onFailure));
}

// Checks the relation to one or more users, given by names or open IDs; flag is passed on
// unchanged.
void TMBEngine::checkFriendWithFormat(const std::string& format, const std::string& names,
                                      const std::string& fopenIDs, int flag, const DictRef&,
                                      std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                      TMBFailureCallback onFailure) {
    // Uses the plural alert text, because the caller may give several users. Either string alone
    // is enough to go on.
    if (names.empty() && fopenIDs.empty()) return showNeedsAlert(kNeedsNamesOrOpenIds);
    const TMBParameters params =
        TMBParameters(format).number("flag", flag).optional("names", names).optional("fopenids", fopenIDs);
    sendToEndpoint(*this, Endpoints::kFriendsCheck, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Adds one or more friends. It changes data on the service and goes out as a POST form, where the
// other friends operations read with GET.
void TMBEngine::addFriendsWithFormat(const std::string& format, const std::string& names,
                                     const std::string& openIDs, const DictRef&, std::weak_ptr<void> delegate,
                                     TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    if (names.empty() && openIDs.empty()) return showNeedsAlert(kNeedsNamesOrOpenIds);
    // The names go under the singular key name, although the open IDs use the plural fopenids.
    // checkFriendWithFormat sends the same kind of value under names.
    const TMBParameters params = TMBParameters(format).optional("name", names).optional("fopenids", openIDs);
    sendToEndpoint(*this, Endpoints::kFriendsAdd, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Looks for messages around a position. Longitude and latitude are strings, so their precision is
// whatever the caller wrote; they aren't parsed or checked here.
void TMBEngine::getAroundNewsWithFormat(const std::string& format, const std::string& longitude,
                                        const std::string& latitude, const std::string& pageInfo, int pageSize,
                                        const DictRef&, std::weak_ptr<void> delegate,
                                        TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    // pageinfo goes through text() while the coordinates go through optional(). Keep that
    // difference when editing the chain, as the two calls are not interchangeable.
    const TMBParameters params = TMBParameters(format)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude)
                                     .text("pageinfo", pageInfo)
                                     .number("pagesize", pageSize);
    sendToEndpoint(*this, Endpoints::kLbsGetAroundNew, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// The same query as getAroundNewsWithFormat, but for people and with gender added. A change to the
// position or paging fields of one probably belongs in the other too.
void TMBEngine::getAroundPeopleWithFormat(const std::string& format, const std::string& longitude,
                                          const std::string& latitude, const std::string& pageInfo, int pageSize,
                                          int gender, const DictRef&, std::weak_ptr<void> delegate,
                                          TMBSuccessCallback onSuccess, TMBFailureCallback onFailure) {
    const TMBParameters params = TMBParameters(format)
                                     .optional("longitude", longitude)
                                     .optional("latitude", latitude)
                                     .text("pageinfo", pageInfo)
                                     .number("pagesize", pageSize)
                                     .number("gender", gender);
    sendToEndpoint(*this, Endpoints::kLbsGetAroundPeople, params.dict(), std::move(delegate), std::move(onSuccess),
                   std::move(onFailure));
}

// Looks up a map position. It stands apart from the other operations: it takes no format, uses no
// row of the table, and creates, connects and registers its request itself. A change to
// sendToEndpoint therefore doesn't reach it.
void TMBEngine::getMapRegocWithLlnglat(const std::string& lnglat, const std::string& reqSrc, const DictRef&,
                                       std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                                       TMBFailureCallback onFailure) {
    // Passed without std::move, because the delegate and callbacks are needed again when the
    // request is registered at the end. Moving them here would leave that step with empty ones.
    rememberCall(delegate, onSuccess, onFailure);
    auto params = Dict::make();
    // An empty string leaves its key out of the request altogether. With lnglat "116.3,39.9" and
    // an empty reqSrc, the dictionary holds lnglat alone.
    if (!lnglat.empty()) params->set("lnglat", lnglat);
    if (!reqSrc.empty()) params->set("reqsrc", reqSrc);
    // The address comes whole from the settings, the same value signInAndWait uses as its default
    // redirect URI. The engine is passed as a weak pointer, so this argument doesn't keep it
    // alive; weak_from_this gives an empty pointer if no shared_ptr owns the engine.
    const auto request = TMBRequest::requestWithURLHttpMethod(MicroblogSettings::shared().microblogSite(), kSiteMethod,
                                                              params, TMBRequest::kPostDataNone, nullptr,
                                                              weak_from_this());
    request->connect();
    // The last use of the delegate and callbacks, so they can be moved. The request is already
    // connected when it is handed over.
    managerRequestWithRequest(request, std::move(delegate), std::move(onSuccess), std::move(onFailure));
}

}  // namespace velora::app
