// The reply parsers of the smaller services (disk, feedback, operation log,
// notifications, safe box, sharing, messages) on any bytes: the first byte
// picks the service, the second the request type, the rest is the reply.
#include <cstdint>
#include <iterator>
#include <string>

#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/business/IMessage.h"
#include "CloudClient/int/business/IOprLog.h"
#include "CloudClient/int/business/RMCManager.h"
#include "CloudClient/int/business/SafeBoxMgr.h"
#include "CloudClient/int/business/Share.h"
#include "platform/foundation/Dict.h"

using namespace velora::cloud;
using namespace velora::platform;

namespace {

// One row of the table below. Both ends of the type range are inclusive, and lastType must not be
// below firstType, or the modulus that picks a type could become zero.
struct Service {
    int firstType;
    int lastType;
    int (*parse)(const std::string& reply, int type);
};

// Gives unrelated parser classes one plain function signature, so that they fit in a single table.
// Each call builds its own parser and dictionary, so no parser object is carried from one input to
// the next.
template <class Parser>
int parseWith(const std::string& reply, int type) {
    Parser parser;
    return parser.parseXml(reply, type, Dict::make());
}

constexpr Service kServices[] = {
    {Disk::CloudRequestGetDiskInfo, Disk::CloudRequestGetDiskInfo, parseWith<Disk>},
    {FeedBack::CloudRequestFeedBackSave, FeedBack::CloudRequestFeedBackFileUpload, parseWith<FeedBack>},
    {IOprLog::CloudRequestRecordOprLogEx, IOprLog::CloudRequestRecordOprLogEx, parseWith<IOprLog>},
    {RMCManager::CloudRequestSetNotificationParam, RMCManager::CloudRequestSetNotificationParam, parseWith<RMCManager>},
    {SafeBoxMgr::CloudRequestAppLogin, SafeBoxMgr::CloudRequestGetAppLoginStatus, parseWith<SafeBoxMgr>},
    {Share::CloudRequestGetUnreadShareSum, Share::CloudRequestCopyShared, parseWith<Share>},
    {IMessage::CloudRequestAddMsg, IMessage::CloudRequestGetMsgContacts, parseWith<IMessage>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // With seven rows, a first byte of 9 gives 9 % 7 = 2, the IOprLog row.
    const Service& service = kServices[data[0] % std::size(kServices)];
    // The + 1 keeps lastType reachable: over three types a second byte of 7 gives firstType + 1. A
    // row with one type ignores the byte, since n % 1 is 0.
    const int type = service.firstType + data[1] % (service.lastType - service.firstType + 1);
    service.parse(std::string(reinterpret_cast<const char*>(data + 2), size - 2), type);
    return 0;
}
