// NTLMMessage::readChallenge on any bytes of a server's type 2 message, and
// the answer built from what it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/NTLMMessage.h"

using namespace velora::platform;
using namespace velora::platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes message(data, data + size);
    (void)NTLMMessage::typeOf(message);
    const auto challenge = NTLMMessage::readChallenge(message);
    if (!challenge) return 0;
    if (challenge->serverChallenge.size() != 8 || challenge->targetInfo.size() > size) std::abort();
    const Bytes answer = NTLMMessage::authenticate(*challenge, "user", "DOMAIN", "secret", Bytes(8, 0x11), 0);
    if (NTLMMessage::typeOf(answer) != 3) std::abort();
    return 0;
}
