/*
 * Plants a fixed set of SMS, MMS and instant records for an account. mmsMessages composes three
 * MMS messages from tiny pictures, a short sound and encoded texts; plant turns each into a PDU
 * with MmsPduWriter and stores it beside hand-written text records. The local sms helper fills the
 * fields shared by all records, and the local mms helper builds on it. Ids and times are
 * constants, so repeated runs plant the same data.
 */
#include "testserver/MessageSeeds.h"

#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

// Leaves room for the "=" of a soft break: a line has at most 73 characters, within the 76 that
// quoted-printable allows.
constexpr std::size_t kQuotedPrintableLine = 72;
constexpr std::size_t kAmrFrameSize = 31;
constexpr std::size_t kAmrFrames = 4;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The src values must match the names of the photo, note and voice parts in mmsMessages, or the
// page loses its content.
constexpr std::string_view kSmil =
    "<smil><head><layout><root-layout/><region id=\"Image\" top=\"0\" height=\"70%\"/>"
    "<region id=\"Text\" top=\"70%\" height=\"30%\"/></layout></head><body><par dur=\"5000ms\">"
    "<img src=\"photo.jpg\" region=\"Image\"/><text src=\"note.txt\" region=\"Text\"/>"
    "<audio src=\"voice.amr\"/></par></body></smil>";

// The content id "<0000>" is the one that the message's start field names; change both together.
MmsPduWriter::Part smilPart() {
    return {"application/smil", "layout.smil", std::nullopt, "layout.smil", "<0000>", std::nullopt, std::nullopt,
            bytesOf(kSmil), {}};
}

// The part declares UTF-8, so the text must be UTF-8 already. No transfer encoding is set here; a
// caller that encodes the data must set it as well.
MmsPduWriter::Part textPart(std::string name, std::string_view text) {
    return {"text/plain", std::move(name), MmsPduWriter::kUtf8, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, bytesOf(text), {}};
}

MessageStore::Record sms(std::string id, std::string snd, std::string rcv, std::string text, std::string t,
                         bool read) {
    MessageStore::Record record;
    record.msgID = std::move(id);
    record.snd = std::move(snd);
    record.rcv = std::move(rcv);
    // The title is copied before the next line moves the text away; in the other order it would be
    // empty.
    record.ttl = text;
    record.txt = std::move(text);
    record.t = std::move(t);
    record.read = read;
    return record;
}

MessageStore::Record mms(std::string id, const std::string& account, std::string t, Bytes pdu,
                         std::vector<MessageStore::Descriptor> descriptors) {
    // Title and text both become "彩信", the sender is the first peer and the record starts unread.
    MessageStore::Record record = sms(std::move(id), MessageSeeds::kPeer, account, "彩信", std::move(t), false);
    record.pdu = std::move(pdu);
    record.descriptors = std::move(descriptors);
    return record;
}

}  // namespace

Bytes MessageSeeds::jpeg() {
    // Holds only the start marker, the JFIF header and the end marker: enough to be recognised as
    // JPEG, with no picture to decode.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
            0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9};
}

Bytes MessageSeeds::gif() {
    return {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
            0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
            0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
}

// The AMR file signature, then 12.2 kbit/s frames of silence.
Bytes MessageSeeds::amr() {
    Bytes file = bytesOf("#!AMR\n");
    for (std::size_t i = 0; i < kAmrFrames; ++i) {
        // 0x3C is the frame header, so a frame takes 32 bytes and the four with the signature make
        // 134.
        file.push_back(0x3C);
        file.insert(file.end(), kAmrFrameSize, 0);
    }
    return file;
}

Bytes MessageSeeds::quotedPrintable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Bytes encoded;
    std::size_t lineLength = 0;
    for (char c : text) {
        // char may be signed; without the cast, octets above 127 would be negative and give wrong
        // indexes into kHex.
        const auto octet = static_cast<std::uint8_t>(c);
        // Spaces and line ends fall outside this range and are escaped too, so no line can end in
        // a bare space.
        const bool plain = octet >= 33 && octet <= 126 && octet != '=';
        const std::size_t width = plain ? 1 : 3;
        // The break goes in before an octet that would not fit, so an escape is not split. "会" is
        // three octets and becomes "=E4=BC=9A", 9 characters; eight such characters fill a line of
        // 72 and the ninth starts a new one.
        if (lineLength + width > kQuotedPrintableLine) {
            encoded.insert(encoded.end(), {'=', '\r', '\n'});
            lineLength = 0;
        }
        if (plain) {
            encoded.push_back(octet);
        } else {
            encoded.insert(encoded.end(), {'=', static_cast<std::uint8_t>(kHex[octet >> 4]),
                                           static_cast<std::uint8_t>(kHex[octet & 0x0F])});
        }
        lineLength += width;
    }
    return encoded;
}

std::vector<MmsPduWriter::Message> MessageSeeds::mmsMessages() {
    MmsPduWriter::Part photo{"image/jpeg", "photo.jpg", std::nullopt, "photo.jpg", "<0001>", "photo.jpg",
                             std::nullopt, jpeg(), {}};
    MmsPduWriter::Part note = textPart("note.txt", "");
    // The empty text is replaced by encoded bytes, and the transfer encoding on the next line must
    // name the same encoding for a reader to recover the note.
    note.data = quotedPrintable(kMeetingNote);
    note.transferEncoding = "quoted-printable";
    MmsPduWriter::Part voice{"audio/amr", "voice.amr", std::nullopt, "voice.amr", std::nullopt, std::nullopt,
                             std::nullopt, amr(), {}};
    const std::string gifText = TextCodec::base64(gif());
    MmsPduWriter::Part animation{"image/gif", "smile.gif", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 "base64", bytesOf(gifText), {}};
    // One part offers the greeting twice, as plain text and as HTML, for the reader to choose
    // from.
    MmsPduWriter::Part alternative;
    alternative.alternatives = {textPart("greeting.txt", kGreeting),
                                {"text/html", "greeting.html", MmsPduWriter::kUtf8, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, bytesOf("<p>新年快乐！</p>"), {}}};

    MmsPduWriter::Message meeting;
    meeting.transactionId = "seed-1";
    meeting.messageId = "seed-mms-1";
    meeting.date = 1357345815;
    meeting.from = std::string(kPeer) + "/TYPE=PLMN";
    meeting.subject = "会议通知";
    meeting.start = "<0000>";
    meeting.startType = "application/smil";
    // The layout stands last, so a reader has to find it through start and not by its position.
    meeting.parts = {photo, note, voice, smilPart()};

    MmsPduWriter::Message greeting = meeting;
    greeting.transactionId = "seed-2";
    greeting.messageId = "seed-mms-2";
    greeting.subject = "新年快乐";
    // The copy brought along the start fields of the first message, but this one has no layout
    // part for them to name.
    greeting.start.reset();
    greeting.startType.reset();
    greeting.parts = {animation, alternative};

    // Copied from the first message and not the second, so start is still set and finds the layout
    // part.
    MmsPduWriter::Message byAddress = meeting;
    byAddress.transactionId = "seed-3";
    byAddress.messageId = kMmsByAddressID;
    byAddress.subject = "照片";
    byAddress.parts = {smilPart(), photo, textPart("caption.txt", kCaption)};
    // plant picks these by index, so their order must stay in step with the ids it stores them
    // under.
    return {meeting, greeting, byAddress};
}

void MessageSeeds::plant(MessageStore& store, const std::string& account) {
    store.put(account, sms("seed-sms-1", kPeer, account, "明天下午三点开会，请准时参加。", "20130105083015", true));
    store.put(account, sms("seed-sms-2", account, kPeer, "OK, see you at 3.", "20130105083512", true));
    // This text and the next contain "<", "&" and "]]>", which break a reply that inserts them
    // into XML unescaped.
    store.put(account, sms("seed-sms-3", kSecondPeer, account, "if a < b && b > c then <done>", "20130106101500",
                           false));
    store.put(account, sms("seed-sms-4", kSecondPeer, account, "markup ]]> & more ]]>", "20130106101700", false));

    const auto messages = mmsMessages();
    // The record id repeats the message id written in the PDU, and the descriptor carries it a
    // third time.
    store.put(account, mms("seed-mms-1", account, "20130107090000", MmsPduWriter::retrieveConf(messages[0]),
                           {{"seed-mms-1", "2048", "1", ""}}));
    store.put(account, mms("seed-mms-2", account, "20130108090000", MmsPduWriter::retrieveConf(messages[1]),
                           {{"seed-mms-2", "1024", "1", ""}}));
    auto byAddress = mms(kMmsByAddressID, account, "20130109090000", MmsPduWriter::retrieveConf(messages[2]),
                         {{kMmsByAddressID, "1536", "1", ""}});
    // Marks the one seeded MMS whose body is fetched by address instead of coming inside the
    // detail reply.
    byAddress.servedByAddress = true;
    store.put(account, std::move(byAddress));

    for (auto im : {sms("seed-im-1", kPeer, account, "在吗？", "20130110200000", true),
                    sms("seed-im-2", account, kPeer, "在，什么事？", "20130110200105", true),
                    sms("seed-im-3", kSecondPeer, account, "<b>bold</b> & co", "20130111080000", false)}) {
        // The sms helper leaves the type at its default, so it is set here before storing. The
        // loop variable is a copy, which is why it can be changed and moved from.
        im.mType = MessageStore::kInstant;
        store.put(account, std::move(im));
    }
}

}  // namespace velora::testserver
