#include "platform/ui/web/OfficeInstance.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/crypto/Digest.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileSystemConfinement.h"
#include "platform/foundation/NetworkConfinement.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

namespace velora::platform::ui {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::string lockFile() { return OfficeInstance::profileDirectory() + "/.lock"; }
std::string placeholder() { return OfficeInstance::profileDirectory() + "/kept-open.txt"; }
// Written once the suite started on the profile a second time, or converted a document there.
std::string firstStartDone() { return OfficeInstance::profileDirectory() + "/first-start-done"; }

// What tells one start's lock file from another's; none while there is none, or half of one.
std::optional<std::string> lockStamp() {
    const auto lock = FileManager::defaultManager().contentsAtPath(lockFile());
    if (!lock) return std::nullopt;
    const std::string text(lock->begin(), lock->end());
    const std::size_t stamp = text.find("Stamp=");
    const std::size_t end = stamp == std::string::npos ? stamp : text.find('\n', stamp);
    if (end == std::string::npos) return std::nullopt;
    return text.substr(stamp, end - stamp);
}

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

void logNotStartedOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        ConsoleLog::write("The office suite could not be started, or not apart from the network: documents are not converted");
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
    // The network first: entering its namespace writes to /proc, which the files' confinement then closes.
    const auto confinement = FileSystemConfinement::make(confinementRules());
    if (!confinement) logUnconfinedOnce();
    auto suite = ChildProcess::start(kProgram, arguments, environment, [&confinement] {
        return NetworkConfinement::enter() && (!confinement || confinement->enter());
    });
    if (!suite) logNotStartedOnce();
    return suite;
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
    if (!kept_ || kept_->hasEnded()) startKept();
    // On a new profile the suite starts again once, after it wrote its lock
    // file: a converter started before then would not find it and would take
    // the profile beside it. The lock file of the second start is another.
    const FileManager& files = FileManager::defaultManager();
    const bool startsTwice = !files.fileExists(firstStartDone());
    std::optional<std::string> firstStamp;
    while (kept_ && !kept_->hasEnded()) {
        if (const auto stamp = lockStamp()) {
            if (!startsTwice) return true;
            if (!firstStamp) {
                firstStamp = stamp;
            } else if (*stamp != *firstStamp) {
                files.writeAtomically(firstStartDone(), std::string_view{});
                return true;
            }
        }
        if (cancelled() || std::chrono::steady_clock::now() >= deadline) {
            // Left alone, its second start would not be told from a first.
            if (startsTwice) endKept();
            return false;
        }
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
