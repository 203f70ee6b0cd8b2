#pragma once

#include <functional>
#include <string>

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
        const char* name;
        const char* nick;
        const char* openId;
    };
    static constexpr Person kMutualFriends[] = {
        {"li_lei", "李雷", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
        {"han_meimei", "韩梅梅", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        {"wang_fang", "王芳", "1234567890abcdef1234567890abcdef"},
    };
    static constexpr Person kIntimateFriends[] = {
        {"li_lei", "李雷", "a1b2c3d4e5f60718293a4b5c6d7e8f90"},
        {"zhang_wei", "张伟", "fedcba0987654321fedcba0987654321"},
    };
    static constexpr const char* kTopics[] = {"云存储", "Velora", "周末"};

    // `pictureUrl` gives the address of a status's picture by its id.
    TencentApiAnswers(MicroblogTimeline& timeline, Account account, ServiceClock& clock,
                      std::function<std::string(const std::string&)> pictureUrl);

    const Account& account() const { return account_; }
    std::string answer(const std::string& api, const MicroblogRequest& request) const;
    static std::string failure(int errorcode, const std::string& message);

private:
    MicroblogTimeline& timeline_;
    Account account_;
    ServiceClock& clock_;
    std::function<std::string(const std::string&)> pictureUrl_;

    static std::string success(const std::string& dataJson);
    std::string addStatus(const MicroblogRequest& request, bool withPicture) const;
    std::string repost(const MicroblogRequest& request) const;
    std::string homeTimeline(const MicroblogRequest& request) const;
    std::string userInfo() const;
    std::string mutualFriends(const MicroblogRequest& request) const;
    std::string intimateFriends(const MicroblogRequest& request) const;
    std::string recentTopics(const MicroblogRequest& request) const;
    std::string statusJson(const MicroblogTimeline::Status& status) const;
    static std::string peopleJson(const Person* people, std::size_t count, std::size_t first, std::size_t number);
};

}  // namespace velora::testserver
