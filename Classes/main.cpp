// velora: until the application's screens exist, what the system shows is its
// sign-in: the subscriber (the first argument, else the configured number)
// signs in through the client library with the password from VELORA_PASSWORD,
// and the disk size, the root folder and the folder below it are printed. VELORA_TRUSTED_CA_FILE names an extra
// certificate authority to trust, such as the loopback service's.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/TLSContext.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::net;

namespace {

constexpr const char* kPasswordVariable = "VELORA_PASSWORD";
constexpr const char* kTrustedAuthorityVariable = "VELORA_TRUSTED_CA_FILE";
constexpr const char* kAppId = "velora";
constexpr const char* kServiceTokenType = "vltoken";
constexpr const char* kTokenOk = "0";
constexpr const char* kAccountNotOpened = "1100";
constexpr auto kPatience = std::chrono::seconds(30);

const std::map<int, std::string> kPortalRefusals = {
    {400, "账号或者密码有误"},
    {401, "密码错误"},
    {420, "请输入验证码"},
    {421, "请输入验证码"},
    {200000503, "网络繁忙，请您稍后再试"},
};

class ReplyWaiter : public ICloudProtocolUI {
public:
    DictRef dict = Dict::make();
    int status = -1;
    bool arrived = false;
    void handleResponse(const DictRef& reply, int, int replyStatus) override {
        if (reply) dict = reply;
        status = replyStatus;
        arrived = true;
    }
};

// Posts and waits on the main run loop for the reply; -1 when none came.
std::shared_ptr<ReplyWaiter> post(const DictRef& input, int type) {
    auto waiter = std::make_shared<ReplyWaiter>();
    IClient& client = IClient::sharedInstance();
    client.registerResponseHandler(waiter, type);
    if (client.postRequest(input, type) == 0) RunLoop::main().runUntil([&] { return waiter->arrived; }, kPatience);
    client.unregisterResponseHander(waiter, type);
    return waiter;
}

std::shared_ptr<ReplyWaiter> askServiceToken(int type) {
    auto aasToken = Config::getInstance().strAasToken();
    return post(Dict::make({{"appid", kAppId},
                            {"service", Config::getInstance().strAuthService().value_or("")},
                            {"once", "1"},
                            {"credential", aasToken.value_or("")},
                            {"type", kServiceTokenType}}),
                type);
}

int fail(const std::string& why) {
    std::cerr << "velora: " << why << std::endl;
    return 1;
}

// Replies are read as ISO Latin-1 text, so names carry their UTF-8 bytes one
// per character, as the application's models re-decode them.
std::string shownName(const Value& name) {
    const std::string text = name.stringValue();
    return TextEncoding::latin1TextAsUtf8(text).value_or(text);
}

void printEntries(const Value& entries, const char* nameKey, const char* idKey, const char* mark) {
    if (auto list = entries.array()) {
        for (const auto& entry : *list) {
            std::cout << "  " << mark << shownName(entry[nameKey]) << "  (" << entry[idKey].stringValue() << ")\n";
        }
    }
}

bool listFolder(const std::string& account, const std::string& catalogID, const std::string& name) {
    auto listing = post(Dict::make({{"MSISDN", account}, {"catalogID", catalogID}, {"startNumber", 1},
                                    {"endNumber", 200}}),
                        Catalog::CloudRequestGetDisk);
    if (listing->status != 0) return false;
    std::cout << name << " (" << listing->dict->get("nodeCount").stringValue() << " entries)\n";
    printEntries(listing->dict->get("catalogList"), "catalogName", "catalogID", "[folder] ");
    printEntries(listing->dict->get("contentList"), "contentName", "contentID", "");
    return true;
}

// The root folder and the folder the file manager opens with, its first
// sub-folder.
int showRootFolder(const std::string& account) {
    auto tree = post(Dict::make({{"ownerMSISDN", account}}), Catalog::CloudRequestGetWholeCatalog);
    if (tree->status != 0) return fail("folder tree not available (" + std::to_string(tree->status) + ")");
    if (!listFolder(account, tree->dict->get("catalogID").stringValue(), shownName(tree->dict->get("catalogName")))) {
        return fail("root folder not available");
    }
    const Value top = tree->dict->get("childNodeList")[0];
    if (top && !listFolder(account, top["catalogID"].stringValue(), shownName(top["catalogName"]))) {
        return fail("top folder not available");
    }
    return 0;
}

int signInAndShowDisk(const std::string& account, const std::string& password) {
    auto portal = post(Dict::make({{Login::kAccountKey, account}, {Login::kPasswordKey, password}}),
                       Login::CloudRequestLoginTolvanXml);
    if (portal->status != 0) {
        auto refusal = kPortalRefusals.find(portal->status);
        return fail(refusal != kPortalRefusals.end() ? refusal->second
                                                     : "sign-in failed (" + std::to_string(portal->status) + ")");
    }
    auto aas = post(Dict::make({{Login::kAccountKey, account},
                                {Login::kTolvan4AasTokenKey, portal->dict->get(Login::kTolvan4AasTokenKey)},
                                {Login::kPinTypeKey, "2"}}),
                    Login::CloudRequestLoginAasXml);
    if (aas->status != 0) {
        return fail("authentication refused (" + aas->dict->get(Login::kAasReturnCodeKey).stringValue() + ")");
    }
    auto token = askServiceToken(Login::CloudRequestCredentialLoginAas);
    if (token->dict->get("error_code").stringValue() == kAccountNotOpened) {
        askServiceToken(Login::CloudRequestRegisterAndLoginAas);
        token = askServiceToken(Login::CloudRequestCredentialLoginAas);
    }
    if (token->status != 0 || token->dict->get("error_code").stringValue() != kTokenOk) {
        return fail("service token refused");
    }
    auto disk = post(Dict::make({{Disk::kMSISDNKey, account}, {"ownerMSISDN", account}}),
                     Disk::CloudRequestGetDiskInfo);
    if (disk->status != 0) return fail("disk size not available (" + std::to_string(disk->status) + ")");
    std::cout << "signed in as " << account << "\n"
              << "disk size: " << disk->dict->get(Disk::kDiskSizeKey).stringValue()
              << ", free: " << disk->dict->get(Disk::kFreeDiskSizeKey).stringValue() << std::endl;
    return showRootFolder(account);
}

}  // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv(kPasswordVariable);
    if (!password) return fail(std::string("no password: set ") + kPasswordVariable);
    if (const char* authority = std::getenv(kTrustedAuthorityVariable)) {
        TLSContext::setExtraTrustedAuthorityFile(authority);
    }
    const std::string account =
        argc > 1 ? argv[1] : Config::getInstance().strMobileNumber().value_or("");
    return signInAndShowDisk(account, password);
}
