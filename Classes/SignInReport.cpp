#include "Classes/SignInReport.h"

#include <chrono>
#include <map>
#include <memory>
#include <sstream>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/IClient.h"
#include "Classes/ShownValue.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kAppId = "velora";
constexpr const char* kServiceTokenType = "vltoken";
constexpr const char* kTokenOk = "0";
constexpr const char* kAccountNotOpened = "1100";
constexpr int kListingEnd = 200;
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
    const Config& config = Config::getInstance();
    return post(Dict::make({{"appid", kAppId},
                            {"service", config.strAuthService().value_or("")},
                            {"once", "1"},
                            {"credential", config.strAasToken().value_or("")},
                            {"type", kServiceTokenType}}),
                type);
}

// The lines of one kind of entry of a listing; nothing when one fails a check.
bool appendEntries(std::ostringstream& lines, const Value& entries, const char* nameKey, const char* idKey,
                   const char* mark) {
    const ArrayRef list = entries.array();
    if (!list) return entries.isNil();
    for (const auto& entry : *list) {
        const auto name = ShownValue::text(entry[nameKey]);
        const auto id = ShownValue::text(entry[idKey]);
        if (!name || !id) return false;
        lines << "  " << mark << *name << "  (" << *id << ")\n";
    }
    return true;
}

}  // namespace

int SignInReport::run(const std::string& account, const std::string& password) {
    if (int failed = signIn(account, password)) return failed;
    if (int failed = showDisk(account)) return failed;
    return showRootFolder(account);
}

int SignInReport::signIn(const std::string& account, const std::string& password) {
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
        const auto code = ShownValue::text(aas->dict->get(Login::kAasReturnCodeKey));
        return fail("authentication refused (" + code.value_or("?") + ")");
    }
    auto token = askServiceToken(Login::CloudRequestCredentialLoginAas);
    if (token->dict->get("error_code").stringValue() == kAccountNotOpened) {
        askServiceToken(Login::CloudRequestRegisterAndLoginAas);
        token = askServiceToken(Login::CloudRequestCredentialLoginAas);
    }
    if (token->status != 0 || token->dict->get("error_code").stringValue() != kTokenOk) {
        return fail("service token refused");
    }
    return 0;
}

int SignInReport::showDisk(const std::string& account) {
    auto disk = post(Dict::make({{Disk::kMSISDNKey, account}, {"ownerMSISDN", account}}),
                     Disk::CloudRequestGetDiskInfo);
    if (disk->status != 0) return fail("disk size not available (" + std::to_string(disk->status) + ")");
    const auto size = ShownValue::count(disk->dict->get(Disk::kDiskSizeKey));
    if (!size) return badReply("the disk size is not a size");
    const auto free = ShownValue::count(disk->dict->get(Disk::kFreeDiskSizeKey));
    if (!free) return badReply("the free disk size is not a size");
    out_ << "signed in as " << account << "\n"
         << "disk size: " << *size << ", free: " << *free << std::endl;
    return 0;
}

// The root folder and the folder the file manager opens with, its first
// sub-folder.
int SignInReport::showRootFolder(const std::string& account) {
    auto tree = post(Dict::make({{"ownerMSISDN", account}}), Catalog::CloudRequestGetWholeCatalog);
    if (tree->status != 0) return fail("folder tree not available (" + std::to_string(tree->status) + ")");
    if (int failed = showFolder(account, tree->dict->get("catalogID"), tree->dict->get("catalogName"))) return failed;
    const Value top = tree->dict->get("childNodeList")[0];
    return top ? showFolder(account, top["catalogID"], top["catalogName"]) : 0;
}

int SignInReport::showFolder(const std::string& account, const Value& catalogID, const Value& name) {
    const auto shownName = ShownValue::text(name);
    if (!shownName) return badReply("a folder has no readable name");
    auto listing = post(Dict::make({{"MSISDN", account}, {"catalogID", catalogID.stringValue()}, {"startNumber", 1},
                                    {"endNumber", kListingEnd}}),
                        Catalog::CloudRequestGetDisk);
    if (listing->status != 0) {
        return fail("folder " + *shownName + " not available (" + std::to_string(listing->status) + ")");
    }
    const auto count = ShownValue::count(listing->dict->get("nodeCount"));
    if (!count) return badReply("the entry count of " + *shownName + " is not a number");
    std::ostringstream lines;
    lines << *shownName << " (" << *count << " entries)\n";
    if (!appendEntries(lines, listing->dict->get("catalogList"), "catalogName", "catalogID", "[folder] ") ||
        !appendEntries(lines, listing->dict->get("contentList"), "contentName", "contentID", "")) {
        return badReply("an entry of " + *shownName + " has no readable name or id");
    }
    out_ << lines.str() << std::flush;
    return 0;
}

int SignInReport::fail(const std::string& why) {
    err_ << "velora: " << why << std::endl;
    return 1;
}

int SignInReport::badReply(const std::string& what) {
    return fail("bad reply from the server: " + what);
}

}  // namespace velora::app
