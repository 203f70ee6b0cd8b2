#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "testserver/MessageStore.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// Records for the message-record screens: numbered texts to page through,
// and MMS messages whose stored parts are named files of every attachment
// kind (pictures, sounds, video, documents, unknown ones) and awkward names.
// Stateless.
class MessageScreenSeeds {
public:
    struct NamedFile {
        std::string name;
        Bytes data;
    };

    // Sorted newest first by the store, so the planted order is kept.
    static constexpr const char* kElevenPictures = "mms-11";
    static constexpr const char* kTwelvePictures = "mms-12";
    static constexpr const char* kTwentyThreePictures = "mms-23";
    static constexpr const char* kEveryKind = "mms-kinds";
    static constexpr const char* kAwkwardNames = "mms-names";
    // 300 bytes, longer than a file name may be.
    static std::string longName();

    // Removes every record of the account.
    static void clear(MessageStore& store, const std::string& account);
    // `count` records of the kind with texts "第 n 条" (n from 1, newest
    // first), one minute apart from `firstTime` ("yyyyMMddHHmm").
    static void putTexts(MessageStore& store, const std::string& account, int mType, int count,
                         const std::string& firstTime = "201301010000");
    // An MMS from the first seed peer holding the files after a SMIL layout;
    // its folder is named after its id.
    static MessageStore::Record mms(const std::string& id, const std::string& account, const std::string& t,
                                    const std::string& text, const std::vector<NamedFile>& files);
    // The MMS records named above, in that order from the newest.
    static void plantAttachments(MessageStore& store, const std::string& account);

    // `count` PNG pictures "pic1.png"… of 48 × 36 in turning colours.
    static std::vector<NamedFile> pictures(std::size_t count);
    // A PNG of the size, filled with one colour (0xRRGGBB).
    static Bytes png(int width, int height, std::uint32_t rgb);
    static Bytes jpeg(int width, int height, std::uint32_t rgb);
    // An animated GIF of two 40 × 30 frames.
    static Bytes animatedGif();
    // The files of kEveryKind: GIF, long AMR, MIDI, 3GP, PDF, text and an
    // unknown suffix.
    static std::vector<NamedFile> everyKind();
    // The files of kAwkwardNames: "../x.jpg", "a/b.gif", "p.JPG", "p.jpeg",
    // "noext" and longName() (a PNG).
    static std::vector<NamedFile> awkwardNames();
};

}  // namespace velora::testserver
