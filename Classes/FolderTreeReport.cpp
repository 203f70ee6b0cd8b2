/*
 * Prints the first folder of the shared tree store, either after two queue requests have succeeded
 * or directly once the user ID is set. ask() turns the success and failure notifications of a
 * request style into one result by pumping the main run loop, and request() turns that result into
 * an exit code and a message. Steps return 0 or 1, so a failed one ends the run before
 * showFirstFolder() reads the store.
 */
#include "Classes/FolderTreeReport.h"

#include <chrono>
#include <optional>
#include <sstream>

#include "Classes/ShownValue.h"
#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/core/AppContextManagement.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/SynchronousURLLoad.h"
#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr auto kFolderRequestPatience = std::chrono::seconds(30);
constexpr double kProbeTimeoutSeconds = 10;

// "name  (id)" of a node.
std::string entryLine(const std::string& name, const std::string& id) {
    return *ShownValue::text(Value(name)) + "  (" + *ShownValue::text(Value(id)) + ")";
}

}  // namespace

bool FolderTreeReport::serviceReachable() {
    const auto address = Url::parse(Config::getInstance().strOseServer().value_or(""));
    // A missing or unreadable address counts as unreachable, and no request is made.
    if (!address) return false;
    URLRequest probe(*address);
    probe.setTimeoutInterval(kProbeTimeoutSeconds);
    URLResponseRef response;
    ErrorRef error;
    SynchronousURLLoad::run(probe, &response, &error);
    // Any response object counts, whatever its status code; the error and the body are not looked
    // at.
    return response != nullptr;
}

int FolderTreeReport::run() {
    if (int failed = request(CloudRequestStyles::kDropBoxStruct, "folder tree")) return failed;
    if (int failed = request(CloudRequestStyles::kFoldStruct, "first folder")) return failed;
    return showFirstFolder();
}

int FolderTreeReport::runOffline(const std::string& account) {
    // Set before the store is read, because the tree wanted is the one saved for this account.
    AppContextManagement::shareAppContextManagement().setUserID(account);
    out_ << kOfflineNotice << "\n";
    return showFirstFolder();
}

void FolderTreeReport::save() { CloudModelControl::defaultCloudModelControl().saveFiles(); }

std::optional<bool> FolderTreeReport::ask(const char* style, const DictRef& parameters) {
    // Has three states: empty while no answer came, then true or false. Its address also serves as
    // the observer's identity, which is unique to this call while it runs.
    std::optional<bool> succeeded;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both observers are in place before the request is sent, so an answer posted during the send
    // is caught too.
    center.addObserver(&succeeded, CloudRequestStyles::successName(style), nullptr,
                       [&](const Notification&) { succeeded = true; });
    center.addObserver(&succeeded, CloudRequestStyles::failName(style), nullptr,
                       [&](const Notification&) { succeeded = false; });
    CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(
        Dict::make({{CloudManagerRequest::kStyleKey, style}, {CloudManagerRequest::kParameterKey, parameters}}));
    RunLoop::main().runUntil([&] { return succeeded.has_value(); }, kFolderRequestPatience);
    // Needed on every path, also after a timeout: the callbacks hold a reference to the local
    // `succeeded`, and a late notification would write to a variable that no longer exists.
    center.removeObserver(&succeeded);
    return succeeded;
}

int FolderTreeReport::request(const char* style, const std::string& what) {
    const std::optional<bool> succeeded = ask(style, Dict::make());
    // An expired wait and a told failure get different messages but the same exit code.
    if (!succeeded) return fail(what + " got no answer");
    return *succeeded ? 0 : fail(what + " not available");
}

int FolderTreeReport::showFirstFolder() {
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    const auto path = tree.getFirstFoldPath();
    // A missing path becomes a null folder, so one check covers both a store without a first
    // folder and a path without a model.
    const auto folder = path ? tree.getFoldModelByFoldPath(*path) : nullptr;
    if (!folder) return fail("no folder tree");
    // The text is gathered first and written in one piece, so nothing is printed before every name
    // and id has been through entryLine().
    std::ostringstream lines;
    // Folders and files are counted together: 2 subfolders and 3 files give "5 entries".
    lines << entryLine(folder->foldNameString(), folder->foldIDString()) << ", "
          << folder->subFoldArray().size() + folder->subFileArray().size() << " entries\n";
    for (const auto& child : folder->subFoldArray()) {
        lines << "  [folder] " << entryLine(child->foldNameString(), child->foldIDString()) << "\n";
    }
    for (const auto& file : folder->subFileArray()) {
        lines << "  " << entryLine(file->fileWebNameString(), file->fileIDString()) << "\n";
    }
    out_ << lines.str() << std::flush;
    return 0;
}

int FolderTreeReport::fail(const std::string& why) {
    err_ << "velora: " << why << std::endl;
    return 1;
}

}  // namespace velora::app
