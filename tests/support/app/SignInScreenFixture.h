#pragma once

#include <memory>
#include <string>

#include "support/ui_testing/ScreenDriver.h"
#include "support/app/SignInChainFixture.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The sign-in chain for screens driven by touch: a screen driver whose
// clock the chain's pump moves on, the application's resources, a reachable
// network and an update check that fails at once, off the record.
class SignInScreenFixture : public SignInChainFixture {
protected:
    std::unique_ptr<ScreenDriver> driver;

    void SetUp() override;
    void TearDown() override;

private:
    std::string savedLookup_;
};

}  // namespace velora::testsupport
