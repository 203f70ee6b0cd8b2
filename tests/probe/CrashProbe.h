#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "probe/TransferProbe.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// velora-crash-probe: one life of the whole application for the test that
// kills it. The application is launched through its delegate in the data
// folder, and the home screen's sign-in screen signs in: with the password
// the probe was given while no sign-in is remembered, else by itself with
// the remembered one. Then the user's day: the Wi-Fi-only backup switch
// turned on through the settings screen, a play list of `kPlayList`, the
// folder tree loaded, the application sent to the background and back, the
// device book backed up to the cloud, and the transfers of TransferProbe
// moved to their end. Ends with 0. Each activity is told on the standard
// output, a line of its own, as it begins.
// Given a folder, the life is the file manager's instead: the folder as the
// stored tree holds it, or else the whole tree and the folder's first page
// asked for and stored as the application goes to the background and back;
// then the transfers of TransferProbe, whose uploads go into the folder;
// then the folder paged on to its end as the file manager pages it, and
// its files printed on one line, "entries" followed by each file's id.
// `look()` is a life without a network instead: the application restores
// the remembered session offline, and what came back is printed, a line
// each ("account", "wifi-only", "play list", "folders", "uploads",
// "downloads", "progress", each followed by a blank and its value; the
// progress is each queued task's share done). Main thread.
class CrashProbe {
public:
    static constexpr const char* kSigningIn = "signing in";
    static constexpr const char* kChangingSettings = "changing settings";
    static constexpr const char* kBackingUpContacts = "backing up contacts";
    static constexpr const char* kTransferring = "transferring";
    static constexpr const char* kPaging = "paging";
    static inline const std::vector<std::string> kPlayList{"清晨.mp3", "evening.mp3", "夜曲.mp3"};

    explicit CrashProbe(TransferProbe::Options options) : options_(std::move(options)) {}

    // 0 when the whole day was lived; 1 when the sign-in did not come; 3 when
    // the folder tree (or a page of the folder) did not load; 4 when the
    // contact backup failed; 2 when the queues did not empty.
    int live();
    // 0 once printed.
    int look(std::ostream& out);

private:
    TransferProbe::Options options_;

    static void tell(const char* activity);
    bool signIn();
    void launch();
    bool awaitSignIn();
    int liveInFolder();
    bool listFolder();
    bool pageFolderOn();
    void printFolder(std::ostream& out);
    app::CloudFoldModelRef folder();
    void turnOnWifiOnlyBackup();
    void keepPlayList();
    bool loadFolderTree();
    void leaveAndComeBack();
    bool backUpContacts();
};

}  // namespace velora::testsupport
