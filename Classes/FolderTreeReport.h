#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "Classes/Namespace.h"
#include "platform/foundation/Dict.h"

namespace velora::app {

// What `velora` shows of the file manager: after sign-in the cached folder
// tree is built through the file-manager queue (the whole tree, then the
// first page of the first folder) and the first folder is printed from the
// tree store; offline, the first folder of the account's saved tree. Names
// and ids are checked first (ShownValue). Main thread, whose run loop it
// pumps while the queue works.
class FolderTreeReport {
public:
    static constexpr const char* kOfflineNotice = "网络故障，现进入离线浏览状态";

    FolderTreeReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Whether the cloud service answers at all.
    static bool serviceReachable();
    // 0 when the first folder was shown; 1 after a failure, told on the
    // error stream.
    int run();
    int runOffline(const std::string& account);
    // The tree goes to the signed-in user's archive, as on leaving.
    static void save();
    // Sends the request through the file-manager queue and pumps the main
    // loop until it is answered: whether it succeeded; nothing when no
    // answer came in time.
    static std::optional<bool> ask(const char* style, const DictRef& parameters);

private:
    std::ostream& out_;
    std::ostream& err_;

    int request(const char* style, const std::string& what);
    int showFirstFolder();
    int fail(const std::string& why);
};

}  // namespace velora::app
