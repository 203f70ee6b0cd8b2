// The sign-in service's replies on any bytes. The first byte picks the
// reader: the credential, token, refresh, portal, validation, logout, SMS,
// registration, send-code, dynamic password, account query and register,
// picture code, password recovery and server test replies. The credential
// reply comes as hexadecimal text of an AES-128-ECB cipher keyed by the
// credential: it is read as it comes, and the rest of the input is also
// encrypted as the server would and read, so the reader behind the cipher
// sees any text.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/business/LoginHelper.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Dict.h"
#include "testserver/AesEcbCipher.h"

using namespace velora::cloud;
using namespace velora::platform;
using velora::platform::crypto::Hex;

namespace {

constexpr std::string_view kCredential = "fuzz-credential";
const bool credentialSet = (Config::getInstance().setStrTolvan4AasToken(std::string(kCredential)), true);

constexpr int kTypes[] = {
    Login::CloudRequestLoginAasXml,          Login::CloudRequestLoginTolvanXml,
    Login::CloudRequestKeepActive,           Login::CloudRequestPictureVerifyCode,
    Login::CloudRequestSmsVerifyCode,        Login::CloudRequestTestServerOnline,
    Login::CloudRequestLogoutTolvanXml,      Login::CloudRequestManageAccountRegisterXml,
    Login::CloudRequestManageAccountQueryXml, Login::CloudRequestLoginAas,
    Login::CloudRequestCredentialLoginAas,   Login::CloudRequestProxyValidate,
    Login::CloudRequestLogoutAas,            Login::CloudRequestSendCode,
    Login::CloudRequestRegisterAas,          Login::CloudRequestGetDyncPasswordXml,
    Login::CloudRequestVerifyDyncPasswdXml,  Login::CloudRequestRetrievePasswordXml,
    Login::CloudRequestRegisterAndLoginAas,  Login::CloudRequestAuthTokenRefreshXml,
};

// The text as the authentication server sends it: zero bytes fill the last
// block, the cipher goes as upper-case hexadecimal.
std::string encrypted(const std::string& plain) {
    const std::string keyText = LoginHelper::makeKey(kCredential.data(), kCredential.size());
    const Bytes key(keyText.begin(), keyText.begin() + 16);
    Bytes blocks(plain.begin(), plain.end());
    blocks.resize((blocks.size() + 15) / 16 * 16, 0);
    return Hex::encode(velora::testserver::AesEcbCipher::encrypt(key, blocks), Hex::Case::Upper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int type = kTypes[data[0] % std::size(kTypes)];
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    Login login;
    login.parseXml(reply, type, Dict::make());
    if (type == Login::CloudRequestLoginAasXml && !reply.empty()) {
        const std::string cipher = encrypted(reply);
        login.parseXml(cipher, type, Dict::make());
        login.parseMessageLoginAasXml(cipher, Dict::make());
    }
    return 0;
}
