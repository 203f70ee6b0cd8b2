/*
 * Builds message records for one account and puts them into a MessageStore, with the attachments
 * generated in memory. putTexts makes numbered text records, while plantAttachments hands lists of
 * named files from pictures, everyKind and awkwardNames to mms, which wraps them in a PDU behind a
 * layout part. The PNG, JPEG, GIF and PDF helpers supply the bytes of those files. Nothing is kept
 * between calls; clear removes an account's SMS, MMS and instant records through the same store.
 */
#include "testserver/MessageScreenSeeds.h"

#include <cstdio>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "testserver/MessageSeeds.h"
#include "testserver/MmsPduWriter.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

using platform::graphics::Bitmap;
using platform::graphics::Image;

constexpr std::size_t kLongNameBytes = 300;
// Counts the bytes after a frame's header byte, so a frame takes 32 bytes and the long sound 6 +
// 500 × 32 = 16006 bytes.
constexpr std::size_t kAmrFrameBytes = 31;
// Ten seconds of 20 ms frames: a sound that outlasts a test's taps.
constexpr std::size_t kLongAmrFrames = 500;
constexpr std::uint32_t kPictureColours[] = {0xE05050, 0x50A0E0, 0x60C060, 0xE0B040};

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Image filled(int width, int height, std::uint32_t rgb) {
    auto bitmap = Bitmap::create(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = bitmap->row(y);
        // The top byte is alpha, set to make the pixel opaque: 0xE05050 is stored as 0xFFE05050.
        for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | rgb;
    }
    return Image(bitmap);
}

// LZW image data that never grows the code table past 3 bits: a clear code
// before every two pixels, so the stream needs no real compressor.
Bytes gifImageData(std::size_t pixels, std::uint8_t colour) {
    // Four colours take codes 0 to 3, so the clear code is 4 and the end code 5. The colour passed
    // in must therefore be below 4.
    constexpr std::uint32_t kClear = 4;
    constexpr std::uint32_t kEnd = 5;
    std::vector<std::uint32_t> codes;
    for (std::size_t i = 0; i < pixels; ++i) {
        // After a clear, the first pixel adds no table entry and the second adds entry 6. A third
        // would fill entry 7, the last that fits in 3 bits, and codes would then widen to 4 bits.
        // Three pixels of colour 1 give the codes 4, 1, 1, 4, 1, 5.
        if (i % 2 == 0) codes.push_back(kClear);
        codes.push_back(colour);
    }
    codes.push_back(kEnd);
    Bytes packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::uint32_t code : codes) {
        // Codes are packed from the low bit up and may straddle bytes: 4, 1, 1 gives 4 + 8 + 64 =
        // 0x4C as the first byte, with one bit carried into the next.
        buffer |= code << bits;
        bits += 3;
        while (bits >= 8) {
            packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    }
    // The last code seldom ends on a byte boundary: 1200 pixels make 1801 codes, or 5403 bits,
    // which is 675 full bytes and 3 bits left to flush.
    if (bits > 0) packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
    // The leading 2 is the minimum code size, from which a decoder derives the clear code 4, the
    // end code 5 and the 3-bit start width.
    Bytes blocks{2};
    // A sub-block's length is one byte, so the data is split at 255: 676 bytes become blocks of
    // 255, 255 and 166.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, packed.size() - at);
        blocks.push_back(static_cast<std::uint8_t>(length));
        blocks.insert(blocks.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                      packed.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    // A sub-block of length zero ends the image data.
    blocks.push_back(0);
    return blocks;
}

// GIF stores its 16-bit numbers low byte first, so 40 is written as 0x28, 0x00.
void littleEndian16(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Every file gets the same generic content type, so only its name and its bytes tell what kind it
// is.
MmsPduWriter::Part filePart(const MessageScreenSeeds::NamedFile& file) {
    MmsPduWriter::Part part;
    part.contentType = "application/octet-stream";
    part.name = file.name;
    part.data = file.data;
    return part;
}

// The layout names none of the files that follow it, so they are parts of the message which no
// page refers to.
MmsPduWriter::Part bareSmilPart() {
    MmsPduWriter::Part part;
    part.contentType = "application/smil";
    part.name = "layout.smil";
    part.data = textBytes("<smil><body><par dur=\"5000ms\"/></body></smil>");
    return part;
}

// A one-page PDF, its cross-reference table at the offsets of its objects.
Bytes onePagePdf() {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so that the offset points at its "n 0 obj" line.
        // The header line is 9 bytes long, which puts object 1 at offset 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table also counts the free entry of object 0, hence one more than the objects: three
    // objects give "0 4".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, because readers find entries by
        // multiplying. The space before the line feed makes up the twentieth.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return textBytes(pdf);
}

// The pattern must take exactly one int; a result longer than 63 bytes is cut.
std::string numbered(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

}  // namespace

std::string MessageScreenSeeds::longName() { return std::string(kLongNameBytes - 4, 'n') + ".png"; }

void MessageScreenSeeds::clear(MessageStore& store, const std::string& account) {
    // The ids of both types are gathered first and removed in a single call, so the store does not
    // change while it is being listed.
    std::vector<std::string> ids;
    for (int mType : {MessageStore::kSmsMms, MessageStore::kInstant}) {
        for (const auto& record : store.list(account, mType, 1, INT32_MAX).records) ids.push_back(record.msgID);
    }
    store.remove(account, ids);
}

void MessageScreenSeeds::putTexts(MessageStore& store, const std::string& account, int mType, int count,
                                  const std::string& firstTime) {
    // Planted oldest first, so record 1 (the newest) reads "第 1 条".
    for (int n = count; n >= 1; --n) {
        MessageStore::Record record;
        record.msgID = numbered(mType == MessageStore::kInstant ? "im-%d" : "sms-%d", n);
        record.mType = mType;
        record.snd = MessageSeeds::kPeer;
        record.rcv = account;
        record.ttl = numbered("第 %d 条", n);
        record.txt = record.ttl;
        // The number supplies the last two digits of a 14-digit time, the seconds. With count 3,
        // record 3 gets 00 and record 1 gets 02, so record 1 is the newest.
        record.t = firstTime + numbered("%02d", (count - n) % 60);
        record.read = true;
        store.put(account, std::move(record));
    }
}

MessageStore::Record MessageScreenSeeds::mms(const std::string& id, const std::string& account, const std::string& t,
                                             const std::string& text, const std::vector<NamedFile>& files) {
    MmsPduWriter::Message written;
    written.messageId = id;
    // The layout goes first, so files[0] is the second part of the PDU.
    written.parts.push_back(bareSmilPart());
    for (const auto& file : files) written.parts.push_back(filePart(file));
    MessageStore::Record record;
    record.msgID = id;
    record.snd = MessageSeeds::kPeer;
    record.rcv = account;
    record.ttl = text;
    record.t = t;
    record.descriptors = {{id, std::to_string(files.size()), "1", ""}};
    record.pdu = MmsPduWriter::retrieveConf(written);
    return record;
}

void MessageScreenSeeds::plantAttachments(MessageStore& store, const std::string& account) {
    // The times fall by one minute from record to record, and this gives the list its order; a new
    // record needs a time that fits its place.
    store.put(account, mms(kElevenPictures, account, "20130301120500", "十一张图片", pictures(11)));
    store.put(account, mms(kTwelvePictures, account, "20130301120400", "", pictures(12)));
    store.put(account, mms(kTwentyThreePictures, account, "20130301120300", "二十三张图片", pictures(23)));
    store.put(account, mms(kEveryKind, account, "20130301120200", "各种附件", everyKind()));
    store.put(account, mms(kAwkwardNames, account, "20130301120100", "奇怪的名字", awkwardNames()));
}

std::vector<MessageScreenSeeds::NamedFile> MessageScreenSeeds::pictures(std::size_t count) {
    std::vector<NamedFile> files;
    for (std::size_t i = 0; i < count; ++i) {
        // Names count from 1 while colours turn by index, so "pic5.png" has the colour of
        // "pic1.png" again.
        files.push_back({numbered("pic%d.png", static_cast<int>(i + 1)),
                         png(48, 36, kPictureColours[i % std::size(kPictureColours)])});
    }
    return files;
}

// A failed encoding gives empty bytes rather than an error, and so does jpeg.
Bytes MessageScreenSeeds::png(int width, int height, std::uint32_t rgb) {
    return platform::graphics::PngCodec::encode(filled(width, height, rgb)).value_or(Bytes());
}

Bytes MessageScreenSeeds::jpeg(int width, int height, std::uint32_t rgb) {
    return platform::graphics::JpegCodec::encode(filled(width, height, rgb), 0.9).value_or(Bytes());
}

Bytes MessageScreenSeeds::animatedGif() {
    constexpr int kWidth = 40;
    constexpr int kHeight = 30;
    Bytes gif = textBytes("GIF89a");
    littleEndian16(gif, kWidth);
    littleEndian16(gif, kHeight);
    // A global table of four colours: red, blue, white, black.
    gif.insert(gif.end(), {0x81, 0x00, 0x00, 0xE0, 0x40, 0x40, 0x40, 0x60, 0xE0, 0xFF, 0xFF, 0xFF, 0, 0, 0});
    // The application block makes the animation repeat: 0x0B is the length of the name that
    // follows, and the loop count of zero after it means without end.
    gif.insert(gif.end(), {0x21, 0xFF, 0x0B});
    const Bytes loop = textBytes("NETSCAPE2.0");
    gif.insert(gif.end(), loop.begin(), loop.end());
    gif.insert(gif.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    // The values are indexes into the colour table above, so the first frame is red and the second
    // blue.
    for (std::uint8_t colour : {0, 1}) {
        // The 50 is the frame's delay in hundredths of a second, so each frame shows for half a
        // second.
        gif.insert(gif.end(), {0x21, 0xF9, 0x04, 0x00, 50, 0x00, 0x00, 0x00});
        gif.push_back(0x2C);
        littleEndian16(gif, 0);
        littleEndian16(gif, 0);
        littleEndian16(gif, kWidth);
        littleEndian16(gif, kHeight);
        gif.push_back(0x00);
        const Bytes data = gifImageData(static_cast<std::size_t>(kWidth * kHeight), colour);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

std::vector<MessageScreenSeeds::NamedFile> MessageScreenSeeds::everyKind() {
    Bytes amr = textBytes("#!AMR\n");
    for (std::size_t i = 0; i < kLongAmrFrames; ++i) {
        amr.push_back(0x3C);
        amr.insert(amr.end(), kAmrFrameBytes, 0);
    }
    Bytes midi = textBytes("MThd");
    midi.insert(midi.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
    // The whole file is one 20-byte "ftyp" box, as its length 0x14 says. It identifies the format
    // but holds no video, just as the MIDI file is a header without a track.
    const Bytes movie = {0, 0, 0, 0x14, 'f', 't', 'y', 'p', '3', 'g', 'p', '4', 0, 0, 0, 0, '3', 'g', 'p', '4'};
    return {{"smile.gif", animatedGif()},
            {"voice.amr", amr},
            {"tune.midi", midi},
            {"clip.3gp", movie},
            {"report.pdf", onePagePdf()},
            {"notes.txt", textBytes("会议记录")},
            {"data.xyz", textBytes("unknown")}};
}

std::vector<MessageScreenSeeds::NamedFile> MessageScreenSeeds::awkwardNames() {
    // The first two names contain path separators, and "p.JPG" and "p.jpeg" differ only in their
    // suffix. Those two have different colours, so a mix-up shows on the screen.
    return {{"../x.jpg", jpeg(64, 48, 0x3070C0)},
            {"a/b.gif", animatedGif()},
            {"p.JPG", jpeg(32, 32, 0xC07030)},
            {"p.jpeg", jpeg(32, 32, 0x30C070)},
            {"noext", textBytes("plain")},
            {longName(), png(20, 20, 0x808080)}};
}

}  // namespace velora::testserver
