/*
 * Answers the authentication challenges of 401 and 407 replies. Creation parses each challenge
 * field and keeps the one of the highest ranked scheme; applyCredentials then has the builder for
 * that scheme make the header value and counts the answer. That count and the stored parameters
 * carry the state between rounds, and validFor reads the next reply against them. For NTLM the
 * order matters: validFor must see the reply to the first answer before the second
 * applyCredentials, since it stores the server challenge that the second answer is computed from.
 */
#include "platform/net/HTTPAuthentication.h"

#include <openssl/evp.h>

#include <chrono>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr int kProxyAuthenticationRequired = 407;
// Seconds from 1601-01-01 (NTLM's epoch) to 1970-01-01.
constexpr std::uint64_t kWindowsEpochOffset = 11644473600ULL;

// Base64 takes 4 characters for each started group of 3 bytes, and EVP_EncodeBlock also writes a
// terminating NUL. For 8 bytes that is 4 * 3 + 1 = 13, cut to the 12 returned.
std::string base64(const Bytes& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Input that is empty or not in whole groups of 4 is refused before decoding.
std::optional<Bytes> unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    Bytes out(3 * text.size() / 4);
    int length = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes, so its length is a multiple of 3. For
    // "TQ==" it returns 3, and taking off the 2 padding characters leaves the 1 real byte.
    std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    out.resize(static_cast<std::size_t>(length) - padding);
    return out;
}

std::string md5Hex(const std::string& text) {
    return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Lower);
}

// Used only to compare challenges: the higher rank wins when a reply offers several schemes.
int schemeRank(const std::string& scheme) {
    if (scheme == HTTPAuthentication::kNTLMScheme) return 3;
    if (scheme == HTTPAuthentication::kDigestScheme) return 2;
    return scheme == HTTPAuthentication::kBasicScheme ? 1 : 0;
}

// `key=value` and `key="quoted value"` pairs separated by commas.
std::map<std::string, std::string> parseParameters(const std::string& text) {
    std::map<std::string, std::string> parameters;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ',' || text[at] == '\t')) ++at;
        // Trailing text without "=" ends the parse, and the pairs read before it are kept.
        auto equals = text.find('=', at);
        if (equals == std::string::npos) break;
        // Keys are lowercased so that the lookups of "nonce", "qop" and the rest work however the
        // server spells them.
        std::string key = Text::lowercase(Text::trimWhitespace(text.substr(at, equals - at)));
        std::string value;
        at = equals + 1;
        // A quoted value may hold commas, so it is read to its closing quote instead of the next
        // comma. A backslash is dropped and the character after it taken as it is, which keeps an
        // escaped quote from ending the value.
        if (at < text.size() && text[at] == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\' && at + 1 < text.size()) ++at;
                value += text[at];
            }
            // Steps over the closing quote; if that was missing, this moves past the end and the
            // loop stops.
            ++at;
        } else {
            auto comma = text.find(',', at);
            value = Text::trimWhitespace(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            at = comma == std::string::npos ? text.size() : comma;
        }
        // For a repeated key the last value stands.
        parameters[key] = value;
    }
    return parameters;
}

// Reverses the unescaping in parseParameters, so a quote or backslash in a user name cannot end
// the header parameter early.
std::string quotedString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A challenge without "algorithm" means MD5. Other values, such as "MD5-sess", are turned down
// because the digest below is computed in the plain MD5 form only.
bool digestAlgorithmSupported(const std::map<std::string, std::string>& parameters) {
    auto algorithm = parameters.find("algorithm");
    return algorithm == parameters.end() || Text::lowercase(algorithm->second) == "md5";
}

// The value is a list, compared item by item: in "auth-int, auth" the first item fails and the
// second matches, where a substring search would wrongly accept "auth-int" alone.
bool offersQopAuth(const std::map<std::string, std::string>& parameters) {
    auto qop = parameters.find("qop");
    if (qop == parameters.end()) return false;
    std::string options = Text::lowercase(qop->second);
    std::size_t at = 0;
    while (at <= options.size()) {
        auto comma = options.find(',', at);
        if (comma == std::string::npos) comma = options.size();
        if (Text::trimWhitespace(options.substr(at, comma - at)) == "auth") return true;
        at = comma + 1;
    }
    return false;
}

// NTLM counts time in units of 100 ns, so the microseconds since 1601 are multiplied by 10. The
// 1970 epoch itself would give 116444736000000000.
std::uint64_t ntlmTimestamp() {
    auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return (static_cast<std::uint64_t>(since1970.count()) + kWindowsEpochOffset * 1000000ULL) * 10ULL;
}

}  // namespace

// The scheme is matched without regard to case but stored in the spelling of the constants, which
// the later comparisons and the answer's prefix rely on.
std::optional<HTTPAuthentication> HTTPAuthentication::parseChallenge(const std::string& header) {
    std::string text = Text::trimWhitespace(header);
    auto space = text.find(' ');
    HTTPAuthentication challenge;
    std::string scheme = Text::lowercase(text.substr(0, space));
    std::string rest = space == std::string::npos ? "" : Text::trimWhitespace(text.substr(space + 1));
    if (scheme == "basic") challenge.scheme_ = kBasicScheme;
    else if (scheme == "digest") challenge.scheme_ = kDigestScheme;
    else if (scheme == "ntlm") challenge.scheme_ = kNTLMScheme;
    else return std::nullopt;
    // What follows "NTLM" is one bare base64 token, whose "=" padding parseParameters would take
    // for a key and value. The server's first challenge normally has no token, and validFor looks
    // for its presence in the next one.
    if (challenge.scheme_ == kNTLMScheme) {
        if (!rest.empty()) challenge.parameters_["token"] = rest;
        return challenge;
    }
    challenge.parameters_ = parseParameters(rest);
    // A missing realm becomes an empty string here, since the map lookup inserts an empty entry.
    challenge.realm_ = challenge.parameters_["realm"];
    // Refusing a Digest challenge that cannot be answered lets createFromResponse fall back to
    // another one in the same reply, such as Basic.
    if (challenge.scheme_ == kDigestScheme &&
        (!challenge.parameters_.count("nonce") || !digestAlgorithmSupported(challenge.parameters_))) {
        return std::nullopt;
    }
    return challenge;
}

HTTPAuthenticationRef HTTPAuthentication::createFromResponse(const HTTPMessage& response) {
    bool proxy = response.statusCode() == kProxyAuthenticationRequired;
    std::optional<HTTPAuthentication> best;
    const char* challengeName = proxy ? HTTPHeaderNames::kProxyAuthenticate : HTTPHeaderNames::kWWWAuthenticate;
    for (const auto& header : response.headerFieldValues(challengeName)) {
        auto challenge = parseChallenge(header);
        // The strict comparison keeps the first of two challenges of equal rank. With Basic, then
        // Digest, rank 1 gives way to rank 2.
        if (challenge && (!best || schemeRank(challenge->scheme_) > schemeRank(best->scheme_))) best = challenge;
    }
    if (!best) return nullptr;
    // Set only on the winner, as parseChallenge does not know which header its text came from.
    // From here on it selects the header names for reading challenges and writing answers.
    best->proxy_ = proxy;
    return std::make_shared<HTTPAuthentication>(std::move(*best));
}

std::string HTTPAuthentication::challengeHeaderName() const {
    return proxy_ ? HTTPHeaderNames::kProxyAuthenticate : HTTPHeaderNames::kWWWAuthenticate;
}

std::string HTTPAuthentication::answerHeaderName() const {
    return proxy_ ? HTTPHeaderNames::kProxyAuthorization : HTTPHeaderNames::kAuthorization;
}

// Judges by the user name of the last answer that was put on a request.
ErrorRef HTTPAuthentication::refused() const {
    return Error::make(kHTTPStreamErrorDomain, appliedUser_.empty() ? kBadUserName : kBadPassword,
                       "The credentials were refused");
}

bool HTTPAuthentication::validFor(const HTTPMessage& latestResponse, ErrorRef* error) {
    // Nothing has been sent yet, so nothing can have been refused.
    if (applied_ == 0) return true;
    for (const auto& header : latestResponse.headerFieldValues(challengeHeaderName())) {
        auto challenge = parseChallenge(header);
        if (!challenge || challenge->scheme_ != scheme_) continue;
        // "stale" means the nonce ran out, not that the password was wrong, so the same
        // credentials may be tried again. The count restarts because it counts the uses of one
        // nonce.
        if (scheme_ == kDigestScheme && Text::lowercase(challenge->parameters_["stale"]) == "true") {
            parameters_ = challenge->parameters_;
            nonceCount_ = 0;
            return true;
        }
        // The token counts as the server challenge only after exactly one answer. Any NTLM
        // challenge after the second answer is a refusal.
        if (scheme_ == kNTLMScheme && applied_ == 1 && !ntlmChallenge_ && challenge->parameters_.count("token")) {
            auto message = unbase64(challenge->parameters_["token"]);
            if (message) ntlmChallenge_ = NTLMMessage::readChallenge(*message);
            if (ntlmChallenge_) return true;
        }
    }
    // Also reached when credentials were applied and the reply has no challenge of this scheme, so
    // a successful reply passed in here would be reported as refused.
    if (error) *error = refused();
    return false;
}

// When it returns false the request, the user name on record and the answer count are unchanged.
// The request's method and target must be final before the call, because a Digest answer is
// computed over both.
bool HTTPAuthentication::applyCredentials(HTTPMessage& request, const Dict& credentials) {
    Value user = credentials.get(kUsernameKey);
    Value password = credentials.get(kPasswordKey);
    if (!user.isString() || !password.isString()) return false;
    std::optional<std::string> answer;
    if (scheme_ == kBasicScheme) answer = basicAnswer(user.string(), password.string());
    else if (scheme_ == kDigestScheme) answer = digestAnswer(request, user.string(), password.string());
    else answer = ntlmAnswer(user.string(), credentials.get(kAccountDomainKey).stringValue(), password.string());
    if (!answer) return false;
    request.setHeaderFieldValue(answerHeaderName(), *answer);
    appliedUser_ = user.string();
    // validFor and ntlmAnswer tell the rounds of the exchange apart by this count.
    ++applied_;
    return true;
}

// For user "a" and password "b" the pair "a:b" gives "Basic YTpi".
std::string HTTPAuthentication::basicAnswer(const std::string& user, const std::string& password) const {
    std::string pair = format("%@:%@", user, password);
    return std::string(kBasicScheme) + " " + base64(Bytes(pair.begin(), pair.end()));
}

// The hashes take the raw user name, realm and nonce; quoting is applied only to the copies
// written into the header. The "uri" parameter must be the same string that went into the second
// hash, or the server computes a different response.
std::string HTTPAuthentication::digestAnswer(const HTTPMessage& request, const std::string& user,
                                             const std::string& password) {
    const std::string& nonce = parameters_["nonce"];
    std::string uri = request.requestTarget();
    std::string ha1 = md5Hex(format("%@:%@:%@", user, realm_, password));
    std::string ha2 = md5Hex(format("%@:%@", request.method(), uri));
    std::string answer = format("Digest username=%@, realm=%@, nonce=%@, uri=%@", quotedString(user),
                                quotedString(realm_), quotedString(nonce), quotedString(uri));
    if (offersQopAuth(parameters_)) {
        // Incremented before use, so the first answer to a nonce carries 00000001 and the tenth
        // 0000000a. The hash and the header must show the same digits.
        std::string nc = format("%08x", ++nonceCount_);
        std::string cnonce = Hex::encode(SecureRandom::bytes(8), Hex::Case::Lower);
        std::string response = md5Hex(format("%@:%@:%@:%@:auth:%@", ha1, nonce, nc, cnonce, ha2));
        answer += format(", qop=auth, nc=%@, cnonce=%@, response=%@", nc, quotedString(cnonce), quotedString(response));
    } else {
        // Without "auth" on offer the older form is used, which has neither a count nor a client
        // nonce.
        answer += format(", response=%@", quotedString(md5Hex(format("%@:%@:%@", ha1, nonce, ha2))));
    }
    // Echoed only if the server sent it.
    if (parameters_.count("opaque")) answer += format(", opaque=%@", quotedString(parameters_["opaque"]));
    if (parameters_.count("algorithm")) answer += format(", algorithm=%@", parameters_["algorithm"]);
    return answer;
}

std::optional<std::string> HTTPAuthentication::ntlmAnswer(const std::string& user, const std::string& domain,
                                                          const std::string& password) const {
    // The first round sends a negotiate message, which uses none of the credentials. If an answer
    // has already gone out and validFor stored no server challenge, there is nothing to compute
    // from and the call fails.
    if (!ntlmChallenge_) {
        if (applied_ > 0) return std::nullopt;
        return std::string(kNTLMScheme) + " " + base64(NTLMMessage::negotiate());
    }
    // Each authenticate message gets fresh random bytes and the current time.
    Bytes message = NTLMMessage::authenticate(*ntlmChallenge_, user, domain, password, SecureRandom::bytes(8),
                                              ntlmTimestamp());
    return std::string(kNTLMScheme) + " " + base64(message);
}

}  // namespace velora::platform::net
