// The main of the test programs that do not link the network part.
#include "support/foundation/ClockStandIn.h"
#include "support/system/StandInCheck.h"

int main(int argc, char** argv) {
    using namespace velora::testsupport;
    return StandInCheck::runAllTests(argc, argv, {ClockStandIn::standIn()});
}
