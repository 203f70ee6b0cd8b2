#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/compose/MailAttachment.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A mail as an Internet message (RFC 5322) in MIME: the body as UTF-8 text
// (plain or HTML) in Base64, attachments as parts of a multipart/mixed body.
// Nothing a caller gives reaches a header raw: line breaks and control
// characters in the subject become spaces and a subject that is not plain
// short ASCII is an encoded word (RFC 2047); a recipient must be a bare
// address (local@domain of the characters addresses may hold), else the
// message is not written; attachment names are encoded (RFC 2231) and a
// MIME type that is not type/subtype becomes application/octet-stream.
// Marked unsent (X-Unsent), so a mail program opens it as a draft to send.
class MailMessage {
public:
    static constexpr const char* kSender = "velora@localhost";

    std::string subject;
    std::vector<std::string> toRecipients;
    std::vector<std::string> ccRecipients;
    std::vector<std::string> bccRecipients;
    std::string body;
    bool bodyIsHTML = false;
    std::vector<MailAttachment> attachments;

    // The message text with CR LF line ends; none when a recipient is not a
    // bare address.
    std::optional<std::string> rfc5322Text(std::chrono::system_clock::time_point date) const;

    static bool isBareAddress(const std::string& address);

private:
    static std::string encodedSubject(const std::string& subject);
    static std::string dateText(std::chrono::system_clock::time_point date);
    static std::string base64Lines(const std::string& bytes);
    static std::string safeMimeType(const std::string& mimeType);
    static std::string dispositionFileName(const std::string& fileName);
    static std::string newBoundary();
};

}  // namespace velora::platform::ui
