/*
 * Turns a reply dictionary into a message object and writes its attachment parts to disk while
 * doing so. Texts are read first, then the content descriptors, and the first descriptor supplies
 * both the folder name and the address to fetch from. Parts come from the reply or from a blocking
 * request, and both routes end in the same saving step. Missing values stay nothing instead of
 * stopping the build.
 */
#include "Classes/messages/UniMessage.h"

#include <algorithm>
#include <cctype>

#include "CloudClient/int/business/IMessage.h"
#include "CloudClient/int/pdu/PduInternalManager.h"
#include "Classes/messages/MessageFiles.h"
#include "Classes/messages/MessageText.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Entries must be lower case, because isFetched lowers the scheme before comparing.
constexpr const char* kFetchedSchemes[] = {"http", "https"};

UniMessage::OptionalText textOf(const Value& value) {
    if (!value) return std::nullopt;
    return value.stringValue();
}

UniMessage::OptionalText rereadOf(const Value& value) {
    if (!value) return std::nullopt;
    return MessageText::reread(value.stringValue());
}

// The scheme is taken by value so that it can be lowered in place: "HTTPS" becomes "https" and
// matches. The lambda takes unsigned char because std::tolower is undefined for negative char
// values.
bool isFetched(std::string scheme) {
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(std::begin(kFetchedSchemes), std::end(kFetchedSchemes), scheme) != std::end(kFetchedSchemes);
}

std::string textOf(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

std::shared_ptr<UniMessage> UniMessage::initWithResponse(const DictRef& response) {
    auto message = std::make_shared<UniMessage>();
    // The conditional yields a temporary Dict, which the const reference keeps alive to the end of
    // the function. A null reply thus reads as an empty one.
    const Dict& reply = response ? *response : Dict();
    message->readTexts(reply);
    message->storeAttachments(reply);
    return message;
}

void UniMessage::readTexts(const Dict& response) {
    msgID_ = textOf(response.get("msgID"));
    rcv_ = textOf(response.get("rcv"));
    snd_ = textOf(response.get("snd"));
    ttl_ = rereadOf(response.get("ttl"));
    txt_ = rereadOf(response.get("txt"));
    t_ = shownDate(response.get("t"));
}

// The parts are fetched only once their folder is there to take them.
void UniMessage::storeAttachments(const Dict& response) {
    if (const ArrayRef entries = response.get("ctnLst").array()) {
        for (const auto& entry : *entries) ctnList_.push_back(MessageCtn::initWithResponse(entry));
    }
    // Tells that the reply listed descriptors, not that a part was stored; the folder, the fetch
    // or the saving may still fail after this.
    hasPDUAttached_ = !ctnList_.empty();
    if (!hasPDUAttached_) return;
    const std::string descriptorName = ctnList_.front()->name().value_or("");
    if (!createMMSAttachDir(descriptorName)) return;
    const Value attachmentData = response.get(IMessage::kAttachmentKey);
    // Carried data wins even if no usable part comes out of it: carriedParts then returns an empty
    // list and nothing is fetched.
    saveMMSAttach(attachmentData ? carriedParts(attachmentData) : fetchParts(ctnList_.front()->url()),
                  descriptorName);
}

UniMessage::OptionalText UniMessage::createMMSAttachDir(const std::string& name) {
    std::string folder = MessageFiles::folder(name);
    if (!FileManager::defaultManager().createDirectory(folder, true)) return std::nullopt;
    return folder;
}

void UniMessage::saveMMSAttach(const std::optional<Parts>& parts, const std::string& descriptorName) {
    if (!parts) return;
    for (std::size_t index = 0; index < parts->size(); ++index) {
        const PduPart& part = *(*parts)[index];
        if (textOf(part.getContentType()) == kSmilType) continue;
        // The index counts skipped layout parts too. With a SMIL part first and two images after
        // it, the images are named with indexes 1 and 2.
        const std::string name = MessageFiles::partName(part, index);
        if (!MessageFiles::save(descriptorName, name, part.mPartData())) continue;
        if (!attachFileNameArray_) attachFileNameArray_.emplace();
        attachFileNameArray_->push_back(name);
    }
}

// Reads fourteen digits, year down to second, and writes them back with separators. Text that does
// not parse gives nothing, not the raw text.
UniMessage::OptionalText UniMessage::shownDate(const Value& t) {
    if (!t) return std::nullopt;
    const auto date = DateFormatter(kSourceDatePattern).dateFromString(t.stringValue());
    if (!date) return std::nullopt;
    return DateFormatter(kShownDatePattern).stringFromDate(*date);
}

std::optional<UniMessage::Parts> UniMessage::carriedParts(const Value& attachmentData) {
    Parts parts;
    if (const ArrayRef list = attachmentData.array()) {
        for (const auto& entry : *list) {
            if (auto part = entry.objectAs<PduPart>()) parts.push_back(std::move(part));
        }
    }
    return parts;
}

std::optional<UniMessage::Parts> UniMessage::fetchParts(const OptionalText& url) {
    const auto address = url ? Url::parse(*url) : std::nullopt;
    // The scheme is tested before the request is made, so an address of another kind causes no
    // blocking call.
    if (!address || !isFetched(address->scheme())) return std::nullopt;
    const auto body = URLConnection::sendSynchronousRequest(URLRequest(*address));
    if (!body) return std::nullopt;
    return PduInternalManager::parsePduData(*body);
}

}  // namespace velora::app
