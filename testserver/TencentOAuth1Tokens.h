#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The OAuth 1.0a tokens of the loopback Tencent service: request tokens
// with the callback they were issued for, their verifier and their state,
// access tokens with their secrets, and the nonces seen. Keys and secrets
// are random hexadecimal texts, verifiers six letters or digits.
// Thread-safe.
class TencentOAuth1Tokens {
public:
    enum class State { Pending, Approved, Denied, Exchanged };
    struct RequestToken {
        std::string secret;
        std::string callback;
        std::string verifier;
        State state = State::Pending;
    };
    struct Token {
        std::string key;
        std::string secret;
    };
    static constexpr std::size_t kVerifierLength = 6;

    Token issueRequestToken(std::string callback);
    std::optional<RequestToken> requestToken(const std::string& key) const;
    // A pending token's verifier, or nullopt.
    std::optional<std::string> approve(const std::string& key);
    bool deny(const std::string& key);
    // An approved token with its verifier, once: the new access token.
    std::optional<Token> exchange(const std::string& key, const std::string& verifier);
    std::optional<std::string> accessTokenSecret(const std::string& key) const;
    // False when the consumer used the nonce with that timestamp before.
    bool useNonce(const std::string& consumer, const std::string& timestamp, const std::string& nonce);

private:
    mutable std::mutex mutex_;
    std::map<std::string, RequestToken> requestTokens_;
    std::map<std::string, std::string> accessTokens_;
    std::set<std::tuple<std::string, std::string, std::string>> nonces_;

    static std::string newSecret();
    static std::string newVerifier();
};

}  // namespace velora::testserver
