/*
 * Keeps feedback, upload slots and uploaded files in memory and writes the replies to the requests
 * that bring them. A token must be accepted first; requests that carry one are then checked for it
 * before their fields, and a refused request stores nothing. An upload takes two steps: uploadSlot
 * creates a slot and names its file id, and receiveFile fills the slot with that id. One mutex
 * guards all of this state.
 */
#include "testserver/FeedbackDesk.h"

#include "platform/foundation/Format.h"
#include "testserver/JsonReply.h"
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kReplyRoot = "response";
constexpr const char* kContentField = "Content";
constexpr const char* kFileNameField = "fileName";

// Counts each byte except UTF-8 continuation bytes (binary 10xxxxxx), so the two bytes C3 A9 of
// "é" count as one character. The minimum length is thus in characters: nine are too few, ten are
// enough.
std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char byte : utf8) count += (byte & 0xC0) != 0x80;
    return count;
}

std::string jsonPair(const std::string& code, const std::string& description) {
    return JsonReply::array({code, description});
}

}  // namespace

void FeedbackDesk::acceptToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.insert(token);
}

std::string FeedbackDesk::saveClientFeedback(const std::string& token, const std::string& title,
                                             const std::string& content) {
    std::lock_guard lock(mutex_);
    if (!accepts(token)) return jsonPair(kBadTokenCode, "invalid token");
    if (characterCount(content) < kShortestContent) return jsonPair(kTooShortCode, "content too short");
    feedbacks_.push_back({{"title", title}, {"content", content}});
    return jsonPair(kSavedCode, "ok");
}

std::string FeedbackDesk::submitForm(const Fields& query, const std::string& token) {
    std::lock_guard lock(mutex_);
    if (!accepts(token)) return formReply(kBadTokenCode, "invalid token");
    auto content = query.find(kContentField);
    if (content == query.end() || content->second.empty()) return formReply(kMissingFieldCode, "no content");
    feedbacks_.push_back(query);
    return formReply(kSuccessCode, "success");
}

std::string FeedbackDesk::uploadSlot(const Fields& query, const std::string& token, const std::string& uploadBaseUrl) {
    std::lock_guard lock(mutex_);
    if (!accepts(token)) return formReply(kBadTokenCode, "invalid token");
    if (!query.contains(kFileNameField)) return formReply(kMissingFieldCode, "no file name");
    const std::string fileId = format("crashlog-%d", nextSlot_);
    // The number goes up only here, after both ids have used it, so the first slot gets
    // "crashlog-1" and "task-1".
    const std::string taskId = format("task-%d", nextSlot_++);
    slots_[fileId] = Slot{query, std::nullopt};
    // The base address and the file id are joined without a separator, so the base must bring its
    // own final slash.
    return formReply(kSuccessCode, "success",
                     XmlReply::record("result", {{"url", uploadBaseUrl + fileId}, {"fileId", fileId}, {"taskId", taskId}}));
}

bool FeedbackDesk::receiveFile(const std::string& fileId, std::string contents) {
    std::lock_guard lock(mutex_);
    auto slot = slots_.find(fileId);
    if (slot == slots_.end()) return false;
    // A second upload to the same slot replaces the first.
    slot->second.contents = std::move(contents);
    return true;
}

std::vector<FeedbackDesk::Fields> FeedbackDesk::feedbacks() const {
    std::lock_guard lock(mutex_);
    return feedbacks_;
}

std::optional<std::string> FeedbackDesk::uploadedFile(const std::string& fileId) const {
    std::lock_guard lock(mutex_);
    auto slot = slots_.find(fileId);
    // Nullopt stands both for an unknown slot and for a slot still waiting for its file.
    return slot == slots_.end() ? std::nullopt : slot->second.contents;
}

// The caller must hold the mutex. Locking it here again would be undefined, as std::mutex is not
// recursive.
bool FeedbackDesk::accepts(const std::string& token) const { return tokens_.contains(token); }

std::string FeedbackDesk::formReply(const std::string& code, const std::string& message,
                                    const std::string& resultXml) {
    return XmlReply::record(kReplyRoot, {{"code", code}, {"msg", message}}, resultXml);
}

}  // namespace velora::testserver
