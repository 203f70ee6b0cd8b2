#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/GuardedFields.h"

namespace velora::platform {

// What the system knows of the device and process it runs on: the model
// text and machine identifier, the interface idiom, system name and version,
// locale, process name and id, and fresh UUIDs. Every value can be set, so
// tests can play an iPad or a phone of any system version; restoreDefaults()
// brings the defaults back. Thread-safe.
class Device : private GuardedFields {
public:
    enum class UserInterfaceIdiom { Phone = 0, Pad = 1 };

    static constexpr const char* kDefaultModel = "iPad";
    static constexpr const char* kDefaultMachine = "iPad2,1";
    static constexpr const char* kDefaultSystemName = "iPhone OS";
    static constexpr const char* kDefaultSystemVersion = "6.1";
    static constexpr const char* kDefaultLocaleIdentifier = "en_US";

    static Device& current();

    // Empty when the model cannot be read.
    std::optional<std::string> model() const;
    void setModel(std::optional<std::string> model);
    // Yes when the model says "iPad", and when there is no model to read.
    bool isiPad() const;

    // The hardware's identifier, as the system value "hw.machine" gives it.
    std::string machine() const;
    void setMachine(std::string machine);
    UserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom);

    // Whether the application may run on in the background; yes by default.
    bool isMultitaskingSupported() const;
    void setMultitaskingSupported(bool supported);

    std::string systemName() const;
    void setSystemName(std::string name);
    std::string systemVersion() const;
    void setSystemVersion(std::string version);
    std::string localeIdentifier() const;
    void setLocaleIdentifier(std::string identifier);
    // Defaults: the program's file name and the process id.
    std::string processName() const;
    void setProcessName(std::string name);
    int processIdentifier() const;
    void setProcessIdentifier(int pid);

    // A random (version 4) UUID in upper case, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    std::string makeUuid() const;
    // Replaces the generator; nullptr brings back the random one.
    void setUuidGenerator(std::function<std::string()> generator);

    void restoreDefaults();

private:
    Device();

    std::optional<std::string> model_;
    std::string machine_;
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Pad;
    bool multitaskingSupported_ = true;
    std::string systemName_;
    std::string systemVersion_;
    std::string localeIdentifier_;
    std::string processName_;
    int processIdentifier_ = 0;
    std::function<std::string()> uuidGenerator_;
};

}  // namespace velora::platform
