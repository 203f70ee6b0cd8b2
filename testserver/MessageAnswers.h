#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testserver/CloudAddresses.h"
#include "testserver/MessageReplySwitches.h"
#include "testserver/MessageStore.h"
#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's message-record interface over a MessageStore:
// list (getUniMsg), detail (getUniMsgByID, with the MMS body as a Base64
// multipart part or by address), delete (delCatalogMsg), add (addMsg) and
// correspondents (getMsgContacts), each for the account the caller has
// checked, plus the MMS bodies served by address. Replies are "text/xml"
// without a character set, as the real service sends them, with every
// value escaped. Test switches cut replies, replace the PDU or the result
// code. Any thread.
class MessageAnswers {
public:
    struct Reply {
        std::string body;
        std::string contentType;
    };

    static constexpr const char* kXmlType = "text/xml";
    static constexpr const char* kBodyType = "text/plain";
    static constexpr const char* kBoundary = "velora-message-part";
    // The answer to a request that names an account other than the signed-in one.
    static constexpr int kOtherAccount = 9100;
    static constexpr int kNoSuchMessage = 9300;

    MessageAnswers(MessageStore& store, CloudAddresses addresses)
        : store_(store), addresses_(std::move(addresses)) {}

    bool knows(const std::string& rootName) const;
    Reply answer(const XmlRequest& request, const std::string& account);
    // The Base64 text of the MMS body the record's address names; nothing
    // when the account has no such MMS.
    std::optional<std::string> mmsBody(const std::string& account, const std::string& msgID);

    // Detail replies, or MMS bodies served by address, end halfway.
    void cutDetailReplies(bool cut);
    void cutMmsBodies(bool cut);
    // MMS replies carry this PDU in place of the record's.
    void answerPdu(std::optional<Bytes> pdu);
    // Every reply carries this result code.
    void answerResultCode(std::optional<int> code);
    MessageReplySwitches& switches() { return switches_; }

private:
    struct Faults {
        bool cutDetails = false;
        bool cutBodies = false;
        std::optional<Bytes> pdu;
        std::optional<int> resultCode;
    };

    MessageStore& store_;
    CloudAddresses addresses_;
    mutable std::mutex faultsMutex_;
    Faults faults_;
    MessageReplySwitches switches_;

    Faults faults() const;
    std::string result(const std::string& innerXml) const;
    std::string getUniMsg(const XmlRequest& request, const std::string& account) const;
    Reply getUniMsgByID(const XmlRequest& request, const std::string& account) const;
    std::string delCatalogMsg(const XmlRequest& request, const std::string& account) const;
    std::string addMsg(const XmlRequest& request, const std::string& account) const;
    std::string getMsgContacts(const std::string& account) const;
    std::string recordXml(const MessageStore::Record& record, const std::string& account) const;
    std::optional<Bytes> pduOf(const MessageStore::Record& record) const;
    static std::string cut(std::string text, bool halve);
};

}  // namespace velora::testserver
