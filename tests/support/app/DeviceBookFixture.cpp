/*
 * Gives each test a device address book in its own folder and resets the process-wide state
 * afterwards. SetUp must set the data directory before it renews the shared handle, or the handle
 * would be opened on the previous folder.
 */
#include "support/app/DeviceBookFixture.h"

#include "Classes/contacts/book/GlobalDataManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Paths.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

using namespace velora::platform::stores;

void DeviceBookFixture::SetUp() {
    Paths::setDataDirectory(folder.path().string());
    addrBook.allocNewAddressRef();
    addrBook.cancel(false);
    addrBook.setDelegate({});
    useSystemVersion("6.1");
}

void DeviceBookFixture::TearDown() {
    AddressBook::setAuthorizationStatus(AddressBook::AuthorizationStatus::Authorized);
    addrBook.setDelegate({});
    addrBook.cancel(false);
    app::GlobalDataManager::setAllContacts(nullptr);
    app::GlobalDataManager::setContactsPeople(nullptr);
    Device::current().restoreDefaults();
    Paths::setDataDirectory("");
}

void DeviceBookFixture::useSystemVersion(const std::string& version) {
    Device::current().setSystemVersion(version);
    std::string payload;
    // The payload is thrown away; the load runs only so that the shared book meets the new
    // version.
    addrBook.loadAddressBookForNetwork(payload);
}

// The text has to fit the format, as in "1980-02-29", because the result is dereferenced
// unchecked.
Date DeviceBookFixture::day(const std::string& yyyyMMdd) { return *DateFormatter("yyyy-MM-dd").dateFromString(yyyyMMdd); }

}  // namespace velora::testsupport
