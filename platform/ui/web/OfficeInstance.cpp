#include "platform/ui/web/OfficeInstance.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/crypto/Digest.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileSystemConfinement.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace velora::platform::ui {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::string lockFile() { return OfficeInstance::profileDirectory() + "/.lock"; }
std::string placeholder() { return OfficeInstance::profileDirectory() + "/kept-open.txt"; }
// Written once a document was converted on the profile, so past its first start.
std::string firstStartDone() { return OfficeInstance::profileDirectory() + "/first-start-done"; }

// What the suite reads besides its profile: its install and the system's
// libraries, fonts and settings, but not the rest of /etc (root's keys and
// passwords) nor any disk behind /dev.
constexpr const char* kSuiteReads[] = {
    "/usr", "/lib", "/lib64", "/bin",
    "/etc/fonts", "/etc/libreoffice", "/etc/passwd", "/etc/group", "/etc/nsswitch.conf", "/etc/localtime",
    "/etc/locale.alias", "/etc/ld.so.cache", "/etc/papersize",
    "/var/cache/fontconfig", "/proc", "/sys", "/dev/urandom", "/dev/random",
};

std::string profileURL(const std::string& profile) { return Url::fileURLWithPath(profile).absoluteString(); }

// A suite that was killed leaves its hand-over socket behind.
void removeSocket(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void logUnconfinedOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        ConsoleLog::write("This system has no Landlock: the office suite converts documents unconfined");
    });
}

}  // namespace

OfficeInstance& OfficeInstance::shared() {
    static OfficeInstance instance;
    return instance;
}

OfficeInstance::~OfficeInstance() { endKept(); }

std::string OfficeInstance::profileDirectory() { return Paths::cachesDirectory() + "/OfficeProfile"; }

std::string OfficeInstance::handOverSocket(const std::string& profile) {
    std::string littleEndian;
    for (const char16_t unit : Text::toUtf16(profileURL(profile))) {
        littleEndian += static_cast<char>(unit & 0xFF);
        littleEndian += static_cast<char>(unit >> 8);
    }
    std::string name = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_SingleOfficeIPC_";
    for (const std::uint8_t byte : crypto::Digest::md5(crypto::Digest::bytesOf(littleEndian))) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%x", byte);
        name += digits;
    }
    return name;
}

std::string OfficeInstance::temporaryDirectory() { return profileDirectory() + "/tmp"; }

std::unique_ptr<ChildProcess> OfficeInstance::startSuite(std::vector<std::string> arguments) {
    const FileManager& files = FileManager::defaultManager();
    const std::string profile = profileDirectory();
    const std::map<std::string, std::string> environment = {
        {"HOME", profile + "/home"},
        {"XDG_CACHE_HOME", profile + "/home/.cache"},
        {"XDG_CONFIG_HOME", profile + "/home/.config"},
        {"XDG_DATA_HOME", profile + "/home/.local/share"},
        {"XDG_RUNTIME_DIR", profile + "/run"},
        {"TMPDIR", temporaryDirectory()},
    };
    for (const auto& [name, folder] : environment) files.createDirectory(folder, true);
    arguments.insert(arguments.begin(),
                     {"-env:UserInstallation=" + profileURL(profile),
                      // Else it keeps the cache of the extensions shared by all users in its own install folder.
                      "-env:UNO_SHARED_PACKAGES_CACHE=" + Url::fileURLWithPath(profile + "/shared").absoluteString()});
    if (const auto confinement = FileSystemConfinement::make(confinementRules())) {
        return confinement->start(kProgram, arguments, environment);
    }
    logUnconfinedOnce();
    return ChildProcess::start(kProgram, arguments, environment);
}

std::vector<FileSystemConfinement::Rule> OfficeInstance::confinementRules() {
    using Access = FileSystemConfinement::Access;
    std::vector<FileSystemConfinement::Rule> rules = {
        {profileDirectory(), Access::ReadWrite},
        {"/dev/null", Access::ReadWrite},
        // The instances' socket, by which a later start hands its document to the kept one.
        {"/tmp", Access::Sockets},
    };
    for (const char* path : kSuiteReads) rules.push_back({path, Access::Read});
    return rules;
}

std::unique_lock<std::mutex> OfficeInstance::takeTurn(const Cancelled& cancelled) {
    std::unique_lock turn(turn_, std::defer_lock);
    while (!turn.try_lock()) {
        if (cancelled()) return turn;
        std::this_thread::sleep_for(kPollInterval);
    }
    return turn;
}

bool OfficeInstance::waitForKept(TimePoint deadline, const Cancelled& cancelled) {
    if (kept_ && keptProfile_ != profileDirectory()) endKept();
    const FileManager& files = FileManager::defaultManager();
    if (!kept_ || kept_->hasEnded()) {
        // On a new profile the suite restarts once, after it wrote its lock
        // file: a converter started then would not find it and would take the
        // profile beside it. The first conversion starts a suite of its own.
        if (!files.fileExists(firstStartDone())) return true;
        startKept();
    }
    // It writes its lock file once it answers other starts.
    while (kept_ && !files.fileExists(lockFile()) && !kept_->hasEnded()) {
        if (cancelled() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

void OfficeInstance::endTurn(const ChildProcess::Result& converter) {
    const FileManager& files = FileManager::defaultManager();
    if (converter.outcome == ChildProcess::Outcome::Exited && converter.exitStatus == 0) {
        files.writeAtomically(firstStartDone(), std::string_view{});
    }
    if (converter.outcome == ChildProcess::Outcome::TimedOut) endKept();
    // A converter that ran as the profile's only suite and was killed left its socket.
    if (converter.outcome != ChildProcess::Outcome::Exited && (!kept_ || kept_->hasEnded())) {
        removeSocket(handOverSocket(profileDirectory()));
    }
    if ((!kept_ || kept_->hasEnded()) && files.fileExists(firstStartDone())) startKept();
}

void OfficeInstance::startKept() {
    const FileManager& files = FileManager::defaultManager();
    files.createDirectory(profileDirectory(), true);
    files.writeAtomically(placeholder(), std::string_view{});
    // Left by an instance that was killed; the new one writes its own.
    files.removeItem(lockFile());
    keptProfile_ = profileDirectory();
    keptSocket_ = handOverSocket(keptProfile_);
    kept_ = startSuite({"--headless", "--norestore", "--nolockcheck", placeholder()});
}

void OfficeInstance::endKept() {
    kept_.reset();
    if (!keptSocket_.empty()) removeSocket(keptSocket_);
}

}  // namespace velora::platform::ui
