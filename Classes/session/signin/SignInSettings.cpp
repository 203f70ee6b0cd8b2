/*
 * Builds the sign-in settings by laying outside values over the built-in ones. shared() calls
 * configured() once and keeps the result; configured() loads the settings file and lets
 * takeSetting choose a source for each value that can be overridden.
 */
#include "Classes/session/signin/SignInSettings.h"

#include <cstdlib>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace velora::app {

namespace {

constexpr const char* kUnreadableFile = "The sign-in settings in %@ cannot be read (%@); the built-in values stand.";

// The settings file's entries; an empty dictionary when there is no file.
DictRef fileEntries() {
    const std::string path = Paths::preferencesDirectory() + "/" + SignInSettings::kFileName;
    if (!FileManager::defaultManager().fileExists(path)) return Dict::make();
    ErrorRef error;
    const Value read = PropertyList::readFromFile(path, &error);
    if (const DictRef entries = read.dict()) return entries;
    ConsoleLog::write(format(kUnreadableFile, path, error ? error->description() : "not a dictionary"));
    return Dict::make();
}

// A variable that is set but empty counts as unset, and a file entry counts only as a non-empty
// string. With the variable empty and abc in the file, the setting becomes abc; with neither
// usable it keeps the value it came with.
void takeSetting(std::string& setting, const char* variable, const DictRef& file, const char* key) {
    if (const char* value = std::getenv(variable); value && *value) {
        setting = value;
    } else if (const Value entry = file->get(key); entry.isString() && !entry.string().empty()) {
        setting = entry.string();
    }
}

}  // namespace

SignInSettings& SignInSettings::shared() {
    // Allocated and never freed, so the reference stays valid even while other statics are
    // destroyed at exit.
    static SignInSettings* const settings = new SignInSettings(configured());
    return *settings;
}

SignInSettings SignInSettings::configured() {
    SignInSettings settings;
    const DictRef file = fileEntries();
    takeSetting(settings.applicationId, kApplicationIdVariable, file, kApplicationIdKey);
    takeSetting(settings.openAccountPassword, kOpenAccountPasswordVariable, file, kOpenAccountPasswordKey);
    return settings;
}

}  // namespace velora::app
