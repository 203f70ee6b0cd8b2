#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The three messages of an NTLM exchange: the client's negotiation (type 1),
// the server's challenge (type 2) and the client's answer (type 3) with an
// NTLMv2 response. Stateless; safe on any thread.
class NTLMMessage {
public:
    struct Challenge {
        Bytes serverChallenge;  // 8 bytes
        Bytes targetInfo;
        std::uint32_t flags = 0;
    };

    static Bytes negotiate();
    // Nothing when the bytes are not a well-formed type 2 message.
    static std::optional<Challenge> readChallenge(const Bytes& message);
    // `clientChallenge` is 8 random bytes; `timestamp` in tenths of a
    // microsecond since 1601, as the protocol counts.
    static Bytes authenticate(const Challenge& challenge, const std::string& user, const std::string& domain,
                              const std::string& password, const Bytes& clientChallenge, std::uint64_t timestamp);
    // The message type of an NTLM message (1, 2 or 3), 0 when it is none.
    static int typeOf(const Bytes& message);

    // NTOWFv2: HMAC-MD5 over the upper-case user and the domain, keyed by the
    // MD4 of the password, all in UTF-16LE.
    static Bytes ntlmV2Hash(const std::string& user, const std::string& domain, const std::string& password);
    static Bytes hmacMd5(const Bytes& key, const Bytes& data);
};

}  // namespace velora::platform::net
