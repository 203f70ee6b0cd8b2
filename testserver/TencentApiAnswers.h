#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "testserver/MicroblogRequest.h"
#include "testserver/MicroblogTimeline.h"
#include "testserver/ServiceClock.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The answers of the loopback Tencent open platform's API, by path below
// "/api/", for a request already signed in: posts go to the account's
// timeline, reads come from it and from a fixture of friends, frequent
// contacts and topics. Every answer is a JSON object with "ret",
// "errorcode" (0 on success), "msg" and "data". Thread-safe.
class TencentApiAnswers {
public:
    // The "errorcode" values of the loopback's failures.
    static constexpr int kBadParameter = 1;
    static constexpr int kAuthenticationFailed = 3;
    static constexpr int kUnknownApi = 4;
    static constexpr int kAccessTokenExpired = 36;

    struct Account {
        std::string name;
        std::string nick;
        std::string openId;
        std::string openKey;
    };
    struct Person {
        std::string name;
        std::string nick;
        std::string openId;
        std::string headUrl;
    };
    // The fixture a new service starts with; tests replace it.
    static std::vector<Person> defaultMutualFriends();
    static std::vector<Person> defaultIntimateFriends();
    static std::vector<std::string> defaultTopics();

    // `pictureUrl` gives the address of a status's picture by its id.
    TencentApiAnswers(MicroblogTimeline& timeline, Account account, ServiceClock& clock,
                      std::function<std::string(const std::string&)> pictureUrl);

    const Account& account() const { return account_; }
    std::string answer(const std::string& api, const MicroblogRequest& request) const;
    void setMutualFriends(std::vector<Person> people);
    void setIntimateFriends(std::vector<Person> people);
    void setTopics(std::vector<std::string> topics);
    // What "t/getvideoinfo" answers for a video address: its thumbnail
    // address ("minipic", may be empty). Unknown videos get null data.
    void setVideoThumbnail(const std::string& videoUrl, const std::string& minipic);
    static std::string failure(int errorcode, const std::string& message);

private:
    MicroblogTimeline& timeline_;
    Account account_;
    ServiceClock& clock_;
    std::function<std::string(const std::string&)> pictureUrl_;
    mutable std::mutex mutex_;
    std::vector<Person> mutualFriends_ = defaultMutualFriends();
    std::vector<Person> intimateFriends_ = defaultIntimateFriends();
    std::vector<std::string> topics_ = defaultTopics();
    std::map<std::string, std::string> videoThumbnails_;

    static std::string success(const std::string& dataJson);
    std::string addStatus(const MicroblogRequest& request, bool withPicture) const;
    std::string repost(const MicroblogRequest& request) const;
    std::string addMulti(const MicroblogRequest& request) const;
    std::string videoInfo(const MicroblogRequest& request) const;
    std::string homeTimeline(const MicroblogRequest& request) const;
    std::string userInfo() const;
    std::string mutualFriends(const MicroblogRequest& request) const;
    std::string intimateFriends(const MicroblogRequest& request) const;
    std::string recentTopics(const MicroblogRequest& request) const;
    std::string statusJson(const MicroblogTimeline::Status& status) const;
    // The people of one page; "hasnext" follows `lastPageIsOne`: the mutual
    // list marks its last page with 1, the other lists with 0.
    static std::string peopleJson(const std::vector<Person>& people, std::size_t first, std::size_t number,
                                  bool lastPageIsOne);
};

}  // namespace velora::testserver
