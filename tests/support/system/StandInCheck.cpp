#include "support/system/StandInCheck.h"

namespace velora::testsupport {

void StandInCheck::OnTestEnd(const testing::TestInfo&) {
    for (const StandIn& standIn : standIns_) {
        if (!standIn.installed()) continue;
        ADD_FAILURE() << "the test ended with its " << standIn.name << " still installed";
        standIn.restoreDefault();
    }
}

int StandInCheck::runAllTests(int argc, char** argv, std::vector<StandIn> standIns) {
    testing::InitGoogleTest(&argc, argv);
    // Appended after the printer, so told of a test's end before it and the failure prints with the test.
    testing::UnitTest::GetInstance()->listeners().Append(new StandInCheck(std::move(standIns)));
    return RUN_ALL_TESTS();
}

}  // namespace velora::testsupport
