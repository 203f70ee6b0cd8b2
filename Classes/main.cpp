// velora: until the application's screens exist, it signs in with the
// subscriber's number and token from the environment (as the sign-in chain
// would leave them in Config) and lists the subscriber's root folder.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextEncoding.h"

namespace {

constexpr const char* kMobileVariable = "VELORA_MOBILE";
constexpr const char* kTokenVariable = "VELORA_TOKEN";
constexpr auto kPatience = std::chrono::seconds(20);

struct Reply {
    DictRef dict;
    int status = -1;
};

class OneReply : public ICloudProtocolUI {
public:
    std::optional<Reply> reply;
    void handleResponse(const DictRef& dict, int, int status) override { reply = Reply{dict, status}; }
};

std::optional<Reply> ask(const DictRef& request, int type) {
    IClient& client = IClient::sharedInstance();
    auto handler = std::make_shared<OneReply>();
    client.registerResponseHandler(handler, type);
    if (client.postRequest(request, type) == 0) {
        RunLoop::main().runUntil([&] { return handler->reply.has_value(); }, kPatience);
    }
    client.unregisterResponseHander(handler, type);
    return handler->reply;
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

bool listFolder(const std::string& mobile, const std::string& catalogID, const std::string& name) {
    auto listing = ask(Dict::make({{"MSISDN", mobile}, {"catalogID", catalogID}, {"startNumber", 1}, {"endNumber", 200}}),
                       Catalog::CloudRequestGetDisk);
    if (!listing || listing->status != 0) {
        std::cerr << "velora: the folder " << name << " could not be listed" << std::endl;
        return false;
    }
    std::cout << name << " (" << listing->dict->get("nodeCount").stringValue() << " entries)\n";
    printEntries(listing->dict->get("catalogList"), "catalogName", "catalogID", "[folder] ");
    printEntries(listing->dict->get("contentList"), "contentName", "contentID", "");
    return true;
}

}  // namespace

int main() {
    const char* mobile = std::getenv(kMobileVariable);
    const char* token = std::getenv(kTokenVariable);
    if (!mobile || !token) {
        std::cerr << "velora: set " << kMobileVariable << " and " << kTokenVariable << " to a subscriber's number and token"
                  << std::endl;
        return 2;
    }
    Config& config = Config::getInstance();
    std::cout << "Cloud folders of " << mobile << " at " << config.strOseServer().value_or("(none)") << "\n";
    config.setStrMobileNumber(mobile);
    config.setStrAasToken(token);

    auto tree = ask(Dict::make({{"ownerMSISDN", mobile}}), Catalog::CloudRequestGetWholeCatalog);
    if (!tree || tree->status != 0) {
        std::cerr << "velora: the folder tree could not be read from " << config.strOseServer().value_or("(none)")
                  << " (status " << (tree ? tree->status : -1) << ")" << std::endl;
        return 1;
    }
    const std::string rootID = tree->dict->get("catalogID").stringValue();
    if (!listFolder(mobile, rootID, shownName(tree->dict->get("catalogName")))) return 1;
    // The folder the file manager opens with: the root's first sub-folder.
    const Value top = tree->dict->get("childNodeList")[0];
    if (top && !listFolder(mobile, top["catalogID"].stringValue(), shownName(top["catalogName"]))) return 1;
    return 0;
}
