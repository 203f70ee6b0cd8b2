/*
 * Opens an outside address for a pressed button: the nib action calls openCloudApp, which has
 * addressForTag turn the sender's tag into an address. The first two tags give store pages made
 * from app ids, the other two site addresses from the sign-in settings.
 */
#include "Classes/shell/CloudAppViewController.h"

#include "Classes/uikit/OutsideAddress.h"
#include "Classes/session/signin/SignInSettings.h"
#include "Classes/session/VersionCheckSettings.h"

namespace velora::app {

void CloudAppViewController::declareNibConnections(NibConnections& connections) {
    UIViewController::declareNibConnections(connections);
    // The name must match the action in the nib.
    connections.action("openCloudApp:", [this](UIControl& sender) { openCloudApp(sender); });
}

std::optional<std::string> CloudAppViewController::addressForTag(int tag) {
    const SignInSettings& settings = SignInSettings::shared();
    switch (tag) {
    case kFirstAppTag: return VersionCheckSettings::shared().storePage(settings.microblogAppStoreId);
    case kFirstAppTag + 1: return VersionCheckSettings::shared().storePage(settings.notesAppStoreId);
    case kFirstAppTag + 2: return settings.musicSiteAddress;
    case kLastAppTag: return settings.paymentSiteAddress;
    default: return std::nullopt;
    }
}

void CloudAppViewController::openCloudApp(const UIControl& sender) {
    const auto address = addressForTag(sender.tag());
    // A control with another tag opens nothing.
    if (!address) return;
    OutsideAddress::open(*address);
}

}  // namespace velora::app
