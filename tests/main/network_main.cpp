// The main of the test programs that link the network part.
#include "support/foundation/ClockStandIn.h"
#include "support/net/NetworkFlagsStandIn.h"
#include "support/system/StandInCheck.h"

int main(int argc, char** argv) {
    using namespace velora::testsupport;
    return StandInCheck::runAllTests(argc, argv, {ClockStandIn::standIn(), NetworkFlagsStandIn::standIn()});
}
