#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback feedback servers' state: feedback saved at the support site
// and through the feedback form, and crash-log upload slots with the files
// uploaded into them. Only tokens the desk was told to accept are taken; the
// token comes in a header, never in the address. Every member may be called
// from any thread.
class FeedbackDesk {
public:
    using Fields = std::map<std::string, std::string>;

    static constexpr const char* kSuccessCode = "0";
    static constexpr const char* kBadTokenCode = "401";
    static constexpr const char* kMissingFieldCode = "400";
    static constexpr const char* kSavedCode = "1";
    static constexpr const char* kTooShortCode = "2110";
    static constexpr std::size_t kShortestContent = 10;

    void acceptToken(const std::string& token);

    // The support site's JSON reply to a saved feedback.
    std::string saveClientFeedback(const std::string& token, const std::string& title, const std::string& content);
    // The XML reply to a submitted feedback form (its query fields, decoded).
    std::string submitForm(const Fields& query, const std::string& token);
    // The XML reply to a request for an upload slot; the file goes to
    // uploadBaseUrl followed by the slot's file id.
    std::string uploadSlot(const Fields& query, const std::string& token, const std::string& uploadBaseUrl);
    // False when there is no such slot.
    bool receiveFile(const std::string& fileId, std::string contents);

    // Everything saved, in arrival order: form fields, or "title" and "content".
    std::vector<Fields> feedbacks() const;
    std::optional<std::string> uploadedFile(const std::string& fileId) const;

private:
    struct Slot {
        Fields query;
        std::optional<std::string> contents;
    };

    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    std::vector<Fields> feedbacks_;
    std::map<std::string, Slot> slots_;
    int nextSlot_ = 1;

    bool accepts(const std::string& token) const;
    static std::string formReply(const std::string& code, const std::string& message,
                                 const std::string& resultXml = {});
};

}  // namespace velora::testserver
