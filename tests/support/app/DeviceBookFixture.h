#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Classes/contacts/book/AddrBook.h"
#include "support/app/DeviceBookRecords.h"
#include "support/system/TempDirectory.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The contact module on a device address book of its own in a fresh data
// folder: the shared AddrBook's handle is renewed onto it, the cancel flag
// cleared, the delegate dropped, and the system version is 6.1 unless a
// test asks for another.
class DeviceBookFixture : public ::testing::Test, public DeviceBookRecords {
protected:
    TempDirectory folder;
    app::AddrBook& addrBook = app::AddrBook::sharedAddrBook();

    void SetUp() override;
    void TearDown() override;

    // Sets the system version and lets the shared AddrBook read it (as a
    // sync's reading does).
    void useSystemVersion(const std::string& version);
    static Date day(const std::string& yyyyMMdd);
};

}  // namespace velora::testsupport
