// The files the program reads back from its data folder, any bytes as one
// of them; the first byte picks which, and the reader takes it as the
// program does at start-up or when a screen opens:
//   0: the sign-in settings ("SignInSettings.plist" in the preferences);
//   1: the user defaults, read again as after a restart, with the backup
//      switches and typed readings of them;
//   2: the usage statistics' stored list, ended into as an event ends;
//   3: an earlier run's crash log, offered for upload (the offer declined);
//   4: the contact device identifier;
//   5: the installation's push token;
//   6: the share screen's cached friend lists, shown in the friend picker;
//   7: its cached topic list, shown in the topic picker.
// Files live in a scratch data folder.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBTopicViewController.h"
#include "Classes/contacts/sync/ContactDeviceIdentifier.h"
#include "Classes/session/core/BackupSettings.h"
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"
#include "Classes/session/signin/SignInSettings.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "Classes/shell/CrashLogUpload.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/InstallationPushToken.h"
#include "platform/ui/alerts/UIAlertView.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::app;

namespace {

constexpr const char* kAccount = "account";

void writeFile(const std::string& path, const Bytes& bytes) {
    const FileManager& files = FileManager::defaultManager();
    files.createDirectory(path.substr(0, path.rfind('/')), true);
    files.writeAtomically(path, bytes);
}

void readUserDefaults() {
    UserDefaults::resetStandardUserDefaults();
    BackupSettings::isOn();
    BackupSettings::isOnAsBoolean();
    BackupSettings::isNewImagesOnly();
    BackupSettings::currentTime();
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const char* key : {BackupSettings::kAutomaticSynchronizationKey, BackupSettings::kCurrentTimeKey}) {
        defaults.stringForKey(key);
        defaults.arrayForKey(key);
        defaults.dictionaryForKey(key);
        defaults.dataForKey(key);
        defaults.floatForKey(key);
        defaults.doubleForKey(key);
    }
}

void endStatisticsEvent() {
    NDRecordStatistics::readNDRecordStatistics();
    NDRecordStatistics::eventStatisticsBegan("event");
    NDRecordStatistics::eventStatisticsEnd("event", std::string(kAccount), true);
}

void offerCrashLog() {
    CrashLogUpload::crashLogExists();
    CrashLogUpload::create(CrashLogUpload::kHomeScreenPrefix)->debugfile();
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

ArrayRef listAt(const std::optional<std::string>& path) {
    const ArrayRef list = path ? PropertyList::readFromFile(*path).array() : nullptr;
    return list ? list : Array::make();
}

void showFriends() {
    auto picker = std::make_shared<TMBFriendViewController>();
    picker->setUserName(kAccount);
    picker->setFriend(listAt(FileStreame::getMutualFriendPath(kAccount)),
                      listAt(FileStreame::getIntimateFriendPath(kAccount)));
    picker->view()->layoutIfNeeded();
}

void showTopics() {
    const ArrayRef list = listAt(FileStreame::getTopicPath(kAccount));
    std::vector<std::string> topics;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (list->get(i).isString()) topics.push_back(list->get(i).string());
    }
    auto picker = std::make_shared<TMBTopicViewController>();
    picker->setTopic(std::move(topics));
    picker->view()->layoutIfNeeded();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("data-folder-files");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes file(data + 1, data + size);
    const std::string documents = Paths::documentsDirectory();
    const std::string library = Paths::libraryDirectory();
    switch (data[0] % 8) {
    case 0:
        writeFile(Paths::preferencesDirectory() + "/" + SignInSettings::kFileName, file);
        SignInSettings::configured();
        break;
    case 1:
        writeFile(Paths::preferencesDirectory() + "/" + UserDefaults::kFileName, file);
        readUserDefaults();
        break;
    case 2:
        writeFile(NDRecordStatistics::dataFilePath(NDRecordStatistics::kFileName), file);
        endStatisticsEvent();
        break;
    case 3:
        writeFile(documents + "/" + NdUncaughtExceptionHandler::kCrashLogFileName, file);
        offerCrashLog();
        break;
    case 4:
        writeFile(library + "/" + ContactDeviceIdentifier::kFileName, file);
        ContactDeviceIdentifier::uniqueIdentifier();
        break;
    case 5:
        writeFile(library + "/" + InstallationPushToken::kFileName, file);
        InstallationPushToken::token();
        break;
    case 6:
        writeFile(*FileStreame::getMutualFriendPath(kAccount), file);
        writeFile(*FileStreame::getIntimateFriendPath(kAccount), file);
        showFriends();
        break;
    case 7:
        writeFile(*FileStreame::getTopicPath(kAccount), file);
        showTopics();
        break;
    }
    return 0;
}
