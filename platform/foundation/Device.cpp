/*
 * Keeps one process-wide set of facts about the device and process, with defaults that setters can
 * replace. Getters and setters pass through read() and write() of the guarded base, while
 * restoreDefaults() locks the mutex itself and also serves as the constructor's initialisation.
 * makeUuid() prefers a generator that was set and otherwise builds a random identifier.
 */
#include "platform/foundation/Device.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <unistd.h>

namespace velora::platform {

namespace {

constexpr std::string_view kIpadMarker = "iPad";

// Draws four 32-bit words, splits each into four bytes with the lowest first, then overwrites the
// version and variant bits and prints the 16 bytes as hex.
std::string randomUuid() {
    std::random_device source;
    std::uint8_t bytes[16];
    for (std::size_t i = 0; i < sizeof bytes; i += 4) {
        std::uint32_t word = source();
        for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The high half of byte 6 becomes the version, 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the standard variant: 0xFF turns into 0xBF, so
    // the first digit of the fourth group is 8, 9, A or B.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    // 32 digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

Device::Device() {
    restoreDefaults();
}

Device& Device::current() {
    // Created once at the first call, even when threads race, and never deleted, so code running
    // during exit can still use it.
    static Device* device = new Device();
    return *device;
}

std::optional<std::string> Device::model() const {
    return read(model_);
}

void Device::setModel(std::optional<std::string> model) {
    write(model_, std::move(model));
}

bool Device::isiPad() const {
    // Reads the model once, so the test for a missing text and the search see the same value even
    // if setModel() runs in between.
    std::optional<std::string> text = model();
    return !text || text->find(kIpadMarker) != std::string::npos;
}

std::string Device::machine() const {
    return read(machine_);
}

void Device::setMachine(std::string machine) {
    write(machine_, std::move(machine));
}

Device::UserInterfaceIdiom Device::userInterfaceIdiom() const {
    return read(idiom_);
}

void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom) {
    write(idiom_, idiom);
}

bool Device::isMultitaskingSupported() const {
    return read(multitaskingSupported_);
}

void Device::setMultitaskingSupported(bool supported) {
    write(multitaskingSupported_, supported);
}

std::string Device::systemName() const {
    return read(systemName_);
}

void Device::setSystemName(std::string name) {
    write(systemName_, std::move(name));
}

std::string Device::systemVersion() const {
    return read(systemVersion_);
}

void Device::setSystemVersion(std::string version) {
    write(systemVersion_, std::move(version));
}

std::string Device::localeIdentifier() const {
    return read(localeIdentifier_);
}

void Device::setLocaleIdentifier(std::string identifier) {
    write(localeIdentifier_, std::move(identifier));
}

std::string Device::processName() const {
    return read(processName_);
}

void Device::setProcessName(std::string name) {
    write(processName_, std::move(name));
}

int Device::processIdentifier() const {
    return read(processIdentifier_);
}

void Device::setProcessIdentifier(int pid) {
    write(processIdentifier_, pid);
}

std::string Device::makeUuid() const {
    // Calls its own copy, so replacing the generator meanwhile cannot destroy the function while
    // it runs.
    std::function<std::string()> generator = read(uuidGenerator_);
    return generator ? generator() : randomUuid();
}

void Device::setUuidGenerator(std::function<std::string()> generator) {
    write(uuidGenerator_, std::move(generator));
}

void Device::restoreDefaults() {
    // One lock spans all the assignments, so no other holder of this mutex sees a mix of old
    // values and defaults.
    std::lock_guard lock(fieldsMutex());
    model_ = kDefaultModel;
    machine_ = kDefaultMachine;
    idiom_ = UserInterfaceIdiom::Pad;
    multitaskingSupported_ = true;
    systemName_ = kDefaultSystemName;
    systemVersion_ = kDefaultSystemVersion;
    localeIdentifier_ = kDefaultLocaleIdentifier;
    processName_ = program_invocation_short_name;
    // The id is stored, not asked for on each read: a forked child keeps its parent's id until
    // this runs again.
    processIdentifier_ = static_cast<int>(getpid());
    uuidGenerator_ = nullptr;
}

}  // namespace velora::platform
