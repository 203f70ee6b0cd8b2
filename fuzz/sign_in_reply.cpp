// The sign-in reply of the authentication server: hexadecimal text of an
// AES-128-ECB cipher, decrypted with the key derived from the credential,
// then read as the sign-in reply.
#include <cstdint>
#include <string>

#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Dict.h"

using namespace velora::cloud;
using namespace velora::platform;

namespace {

const bool credentialSet = (Config::getInstance().setStrTolvan4AasToken(std::string("fuzz-credential")), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    Login login;
    if (auto xml = Login::decodeAasData(reply)) login.parseXml(xml, Login::CloudRequestLoginAasXml, Dict::make());
    login.parseXml(reply, Login::CloudRequestLoginAasXml, Dict::make());
    return 0;
}
