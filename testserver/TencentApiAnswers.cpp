/*
 * Turns an API path and a parsed request into the JSON text of a microblog platform's reply.
 * answer picks a handler by path and method; posting handlers check their parameters and add a
 * status to the shared timeline, while reading ones render statuses, friends, topics or video
 * data. Replies are built by success or failure, so they share one envelope. The mutex guards the
 * replaceable friends, topics and thumbnails; handlers lock it themselves, so answer must not hold
 * it when calling them.
 */
#include "testserver/TencentApiAnswers.h"

#include <algorithm>
#include <cstdlib>

#include "testserver/JsonReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kPost = "POST";
constexpr const char* kGet = "GET";
constexpr std::size_t kDefaultStatusCount = 20;
// Caps homeTimeline alone; the counts of people and topics have no upper limit.
constexpr std::size_t kMostStatuses = 70;
constexpr std::size_t kDefaultPeopleCount = 30;
constexpr std::size_t kDefaultTopicCount = 10;
constexpr int kRetBadParameter = 1;
constexpr int kRetAuthentication = 3;
constexpr int kRetUnknownApi = 4;

std::string number(std::int64_t value) { return std::to_string(value); }

// A count parameter: the default when absent or not a positive number, at most `most`.
std::size_t countOf(const MicroblogRequest& request, const char* name, std::size_t fallback,
                    std::size_t most = SIZE_MAX) {
    // atoll gives 0 for text that isn't a number, which then takes the fallback. With a fallback
    // of 20 and a cap of 70, "200" gives 70, "5" gives 5 and "-3" gives 20.
    const long long value = std::atoll(request.parameterOr(name).c_str());
    return value > 0 ? std::min(static_cast<std::size_t>(value), most) : fallback;
}

std::optional<double> eitherCoordinate(const MicroblogRequest& request, const char* name, const char* otherName) {
    // The other name serves as a fallback. Empty text means no coordinate, which differs from 0;
    // text that isn't a number does become 0 through strtod.
    const std::string text = request.parameterOr(name, request.parameterOr(otherName));
    if (text.empty()) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// The timeline and clock are held by reference, so both must outlive this object. pictureUrl runs
// when a status with a picture is rendered, not at construction.
TencentApiAnswers::TencentApiAnswers(MicroblogTimeline& timeline, Account account, ServiceClock& clock,
                                     std::function<std::string(const std::string&)> pictureUrl)
    : timeline_(timeline), account_(std::move(account)), clock_(clock), pictureUrl_(std::move(pictureUrl)) {}

std::vector<TencentApiAnswers::Person> TencentApiAnswers::defaultMutualFriends() {
    return {{"li_lei", "李雷", "a1b2c3d4e5f60718293a4b5c6d7e8f90", ""},
            {"han_meimei", "韩梅梅", "0f1e2d3c4b5a69788796a5b4c3d2e1f0", ""},
            {"wang_fang", "王芳", "1234567890abcdef1234567890abcdef", ""}};
}

std::vector<TencentApiAnswers::Person> TencentApiAnswers::defaultIntimateFriends() {
    return {{"li_lei", "李雷", "a1b2c3d4e5f60718293a4b5c6d7e8f90", ""},
            {"zhang_wei", "张伟", "fedcba0987654321fedcba0987654321", ""}};
}

std::vector<std::string> TencentApiAnswers::defaultTopics() { return {"云存储", "Velora", "周末"}; }

void TencentApiAnswers::setMutualFriends(std::vector<Person> people) {
    std::lock_guard lock(mutex_);
    mutualFriends_ = std::move(people);
}

void TencentApiAnswers::setIntimateFriends(std::vector<Person> people) {
    std::lock_guard lock(mutex_);
    intimateFriends_ = std::move(people);
}

void TencentApiAnswers::setTopics(std::vector<std::string> topics) {
    std::lock_guard lock(mutex_);
    topics_ = std::move(topics);
}

void TencentApiAnswers::setVideoThumbnail(const std::string& videoUrl, const std::string& minipic) {
    std::lock_guard lock(mutex_);
    videoThumbnails_[videoUrl] = minipic;
}

// Path and method must both match, so GET t/add also ends in the kUnknownApi failure. The caller
// must have authenticated the request; nothing here checks that.
std::string TencentApiAnswers::answer(const std::string& api, const MicroblogRequest& request) const {
    const bool post = request.method() == kPost;
    const bool get = request.method() == kGet;
    if (api == "t/add" && post) return addStatus(request, false);
    if (api == "t/add_pic" && post) return addStatus(request, true);
    if (api == "t/re_add" && post) return repost(request);
    if (api == "t/add_multi" && post) return addMulti(request);
    if (api == "t/getvideoinfo" && post) return videoInfo(request);
    if (api == "statuses/home_timeline" && get) return homeTimeline(request);
    if (api == "user/info" && get) return userInfo();
    if (api == "friends/mutual_list" && get) return mutualFriends(request);
    if (api == "friends/get_intimate_friends" && get) return intimateFriends(request);
    if (api == "ht/recent_used" && get) return recentTopics(request);
    return failure(kUnknownApi, "no such api: " + request.method() + " " + api);
}

std::string TencentApiAnswers::failure(int errorcode, const std::string& message) {
    // Codes without a "ret" of their own count as authentication failures: kAccessTokenExpired
    // gives ret 3 with errorcode 36, so the client can still tell it from a plain refusal.
    const int ret = errorcode == kBadParameter ? kRetBadParameter
                    : errorcode == kUnknownApi ? kRetUnknownApi
                                               : kRetAuthentication;
    return JsonReply::objectOfJson(
        {{"ret", number(ret)}, {"errorcode", number(errorcode)}, {"msg", JsonReply::quoted(message)}, {"data", "null"}});
}

// dataJson goes in as it stands, so it must already be JSON; plain text has to pass through
// JsonReply::quoted first.
std::string TencentApiAnswers::success(const std::string& dataJson) {
    return JsonReply::objectOfJson({{"ret", "0"}, {"errorcode", "0"}, {"msg", JsonReply::quoted("ok")}, {"data", dataJson}});
}

std::string TencentApiAnswers::addStatus(const MicroblogRequest& request, bool withPicture) const {
    const auto content = request.parameter("content");
    // An empty content is accepted and only a missing one refused, while clientip must be
    // non-empty.
    if (!content || request.parameterOr("clientip").empty()) return failure(kBadParameter, "content or clientip missing");
    MicroblogTimeline::Status status;
    status.text = *content;
    status.latitude = eitherCoordinate(request, "latitude", "Wei");
    status.longitude = eitherCoordinate(request, "longitude", "Jing");
    status.time = clock_.now();
    if (withPicture) {
        // The picture can only come from a multipart body. Failing here returns before
        // timeline_.add, so a refused post leaves no status behind.
        const MultipartBody::Part* picture = request.multipart() ? request.multipart()->file("pic") : nullptr;
        if (!picture) return failure(kBadParameter, "pic missing");
        status.picture = picture->content;
        status.pictureType = picture->contentType;
    }
    const std::string id = timeline_.add(status);
    return success(JsonReply::objectOfJson({{"id", JsonReply::quoted(id)}, {"time", number(status.time)}}));
}

std::string TencentApiAnswers::repost(const MicroblogRequest& request) const {
    const std::string original = request.parameterOr("reid");
    // The original must exist before the repost is stored. Unlike addStatus, this requires neither
    // content nor clientip; a missing content becomes empty text.
    if (original.empty() || !timeline_.find(original)) return failure(kBadParameter, "reid unknown");
    MicroblogTimeline::Status status;
    status.text = request.parameterOr("content");
    status.latitude = eitherCoordinate(request, "latitude", "Wei");
    status.longitude = eitherCoordinate(request, "longitude", "Jing");
    status.repostOf = original;
    status.time = clock_.now();
    const std::string id = timeline_.add(status);
    return success(JsonReply::objectOfJson({{"id", JsonReply::quoted(id)}, {"time", number(status.time)}}));
}

// A text post naming a picture and a video by their addresses.
std::string TencentApiAnswers::addMulti(const MicroblogRequest& request) const {
    const auto content = request.parameter("content");
    if (!content || request.parameterOr("clientip").empty()) return failure(kBadParameter, "content or clientip missing");
    // Only the text and the time are stored, so the status reads back without coordinates or a
    // picture.
    MicroblogTimeline::Status status;
    status.text = *content;
    status.time = clock_.now();
    const std::string id = timeline_.add(status);
    return success(JsonReply::objectOfJson({{"id", JsonReply::quoted(id)}, {"time", number(status.time)}}));
}

std::string TencentApiAnswers::videoInfo(const MicroblogRequest& request) const {
    std::lock_guard lock(mutex_);
    const auto found = videoThumbnails_.find(request.parameterOr("video_url"));
    // The map entry decides, not its value: a video stored with an empty thumbnail still gets an
    // object, an unlisted one null.
    if (found == videoThumbnails_.end()) return success("null");
    return success(JsonReply::object({{"minipic", found->second}, {"real", request.parameterOr("video_url")}}));
}

// Page flag 0: the newest; 1: older than "pagetime"; 2: newer than it.
std::string TencentApiAnswers::homeTimeline(const MicroblogRequest& request) const {
    const std::size_t count = countOf(request, "reqnum", kDefaultStatusCount, kMostStatuses);
    const std::string pageFlag = request.parameterOr("pageflag", "0");
    const std::int64_t pageTime = std::atoll(request.parameterOr("pagetime", "0").c_str());
    std::vector<std::string> page;
    bool more = false;
    for (const auto& status : timeline_.statuses()) {
        // Both comparisons are strict, so a status at exactly pagetime is on neither page: with
        // pagetime 100, flag 1 takes 99 and flag 2 takes 101. Any other flag takes everything.
        const bool onPage = pageFlag == "1" ? status.time < pageTime : pageFlag == "2" ? status.time > pageTime : true;
        if (!onPage) continue;
        // The page is full and one more status matches, so there is a next page: for a count of
        // 20, 20 matches give hasnext 0 and 21 give 1.
        if (page.size() == count) {
            more = true;
            break;
        }
        page.push_back(statusJson(status));
    }
    return success(JsonReply::objectOfJson({{"timestamp", number(clock_.now())},
                                            {"hasnext", more ? "1" : "0"},
                                            {"info", JsonReply::arrayOfJson(page)}}));
}

std::string TencentApiAnswers::userInfo() const {
    std::lock_guard lock(mutex_);
    return success(JsonReply::objectOfJson({{"name", JsonReply::quoted(account_.name)},
                                            {"nick", JsonReply::quoted(account_.nick)},
                                            {"openid", JsonReply::quoted(account_.openId)},
                                            {"tweetnum", number(static_cast<std::int64_t>(timeline_.size()))},
                                            {"idolnum", number(static_cast<std::int64_t>(mutualFriends_.size()))}}));
}

std::string TencentApiAnswers::mutualFriends(const MicroblogRequest& request) const {
    // One of the two must be given, but its value selects nothing: the same list is returned
    // whoever is asked about.
    if (request.parameterOr("name").empty() && request.parameterOr("fopenid").empty()) {
        return failure(kBadParameter, "name or fopenid missing");
    }
    // Negative or unreadable indexes become 0 before the cast; -1 cast directly would be the
    // largest size_t.
    const std::size_t first = static_cast<std::size_t>(std::max(0LL, std::atoll(request.parameterOr("startindex").c_str())));
    const std::size_t count = countOf(request, "reqnum", kDefaultPeopleCount);
    std::lock_guard lock(mutex_);
    return success(peopleJson(mutualFriends_, first, count, true));
}

std::string TencentApiAnswers::intimateFriends(const MicroblogRequest& request) const {
    const std::size_t count = countOf(request, "reqnum", kDefaultPeopleCount);
    std::lock_guard lock(mutex_);
    return success(peopleJson(intimateFriends_, 0, count, false));
}

std::string TencentApiAnswers::recentTopics(const MicroblogRequest& request) const {
    const std::size_t count = countOf(request, "reqnum", kDefaultTopicCount);
    // Pages count from 1: page 2 with reqnum 10 starts at index 10, and a missing page counts as
    // 1. As countOf never returns 0 here, the subtraction can't wrap.
    const std::size_t first = (countOf(request, "page", 1) - 1) * count;
    std::vector<std::string> topics;
    std::lock_guard lock(mutex_);
    for (std::size_t i = first; i < topics_.size() && topics.size() < count; ++i) {
        // The id is the position in the whole list, not in the page, so the first topic of page 2
        // with reqnum 10 has id 11.
        topics.push_back(JsonReply::objectOfJson({{"id", JsonReply::quoted(std::to_string(i + 1))}, {"text", JsonReply::quoted(topics_[i])}}));
    }
    return success(JsonReply::objectOfJson({{"info", JsonReply::arrayOfJson(topics)},
                                            {"succnum", number(static_cast<std::int64_t>(topics.size()))}}));
}

std::string TencentApiAnswers::statusJson(const MicroblogTimeline::Status& status) const {
    JsonReply::Fields fields = {{"id", JsonReply::quoted(status.id)},
                                {"text", JsonReply::quoted(status.text)},
                                {"origtext", JsonReply::quoted(status.text)},
                                {"timestamp", number(status.time)},
                                {"name", JsonReply::quoted(account_.name)},
                                {"nick", JsonReply::quoted(account_.nick)},
                                {"openid", JsonReply::quoted(account_.openId)},
                                {"latitude", JsonReply::quoted(status.latitude ? JsonReply::decimal(*status.latitude) : "")},
                                {"longitude", JsonReply::quoted(status.longitude ? JsonReply::decimal(*status.longitude) : "")},
                                {"type", status.repostOf.empty() ? "1" : "2"},
                                {"image", status.picture ? JsonReply::array({pictureUrl_(status.id)}) : "null"}};
    // The original is nested under "source" by recursion, so a repost of a repost nests twice. If
    // the original can't be found, "source" is left out while type stays 2.
    if (auto original = status.repostOf.empty() ? std::nullopt : timeline_.find(status.repostOf)) {
        fields.emplace_back("source", statusJson(*original));
    }
    return JsonReply::objectOfJson(fields);
}

std::string TencentApiAnswers::peopleJson(const std::vector<Person>& people, std::size_t first, std::size_t number,
                                          bool lastPageIsOne) {
    // The parameter number hides the number() helper in this method. The list is read by
    // reference, so the caller must hold the mutex.
    std::vector<std::string> entries;
    for (std::size_t i = first; i < people.size() && entries.size() < number; ++i) {
        entries.push_back(JsonReply::object({{"name", people[i].name},
                                             {"nick", people[i].nick},
                                             {"openid", people[i].openId},
                                             {"headurl", people[i].headUrl}}));
    }
    const bool more = first + entries.size() < people.size();
    // Equal flags give 0. For three people and a count of 2 from index 0, more is true, so the
    // mutual list (lastPageIsOne true) answers 0 and the intimate list 1; on the last page the two
    // swap.
    const char* hasNext = more == lastPageIsOne ? "0" : "1";
    return JsonReply::objectOfJson({{"info", JsonReply::arrayOfJson(entries)}, {"hasnext", hasNext}});
}

}  // namespace velora::testserver
