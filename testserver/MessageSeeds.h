#pragma once

#include <string>
#include <vector>

#include "testserver/MessageStore.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The message records a fresh loopback account holds: SMS in Chinese and
// ASCII and with texts holding "<", "&" and "]]>"; MMS with a SMIL layout
// and JPEG, GIF, UTF-8 text and AMR parts (one part Base64-transferred, one
// quoted-printable, one alternative), one of them served by address; and
// instant messages. Stateless.
class MessageSeeds {
public:
    static constexpr const char* kPeer = "13912345678";
    static constexpr const char* kSecondPeer = "13698765432";
    // The MMS whose body the detail reply leaves to its address.
    static constexpr const char* kMmsByAddressID = "seed-mms-3";
    // The texts of the MMS text parts, before any transfer encoding.
    static constexpr const char* kMeetingNote = "明天下午三点在会议室 = 15:00 见，别忘了带上周的报告和新的样品。";
    static constexpr const char* kGreeting = "新年快乐！Happy New Year!";
    static constexpr const char* kCaption = "周末的照片";

    static void plant(MessageStore& store, const std::string& account);
    // The MMS messages of the seeds, as written.
    static std::vector<MmsPduWriter::Message> mmsMessages();

    // Small files of each kind, valid as far as their signatures go.
    static Bytes jpeg();
    static Bytes gif();
    static Bytes amr();
    static Bytes quotedPrintable(std::string_view text);
};

}  // namespace velora::testserver
