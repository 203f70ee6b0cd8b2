#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The message records the loopback service keeps per account: SMS and MMS
// (list type 5) and instant messages (type 2), each with its texts, read
// flag, attachment descriptors and, for an MMS, its PDU. Every member may be
// called from any thread (the server's workers and the test).
class MessageStore {
public:
    static constexpr int kSmsMms = 5;
    static constexpr int kInstant = 2;

    struct Descriptor {
        std::string name;
        std::string size;
        std::string type;
        std::string url;
    };

    struct Record {
        std::string msgID;
        int mType = kSmsMms;
        std::string rcv;
        std::string snd;
        std::string ttl;
        std::string txt;
        // "yyyyMMddHHmmss".
        std::string t;
        bool read = false;
        std::vector<Descriptor> descriptors;
        std::optional<Bytes> pdu;
        // The detail reply leaves the PDU out; the first descriptor's address
        // serves its Base64 text.
        bool servedByAddress = false;
    };

    struct Page {
        std::vector<Record> records;
        std::size_t count = 0;
        std::size_t unread = 0;
    };

    // What one correspondent's records sum up to.
    struct Correspondent {
        std::string msisdn;
        std::size_t messages = 0;
        std::size_t unread = 0;
        std::string latestTime;
        int latestType = kSmsMms;
        std::string latestText;
    };

    // Adds the record; one without an id gets a new one. Answers the id.
    std::string put(const std::string& account, Record record);
    // Records first to last (from 1) of the kind, newest first.
    Page list(const std::string& account, int mType, std::int64_t first, std::int64_t last) const;
    std::optional<Record> find(const std::string& account, const std::string& msgID) const;
    void remove(const std::string& account, const std::vector<std::string>& msgIDs);
    // By correspondent (the party that is not the account), the latest first.
    std::vector<Correspondent> correspondents(const std::string& account) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Record>> records_;
    std::uint64_t nextID_ = 1;

    std::vector<Record> newestFirst(const std::string& account) const;
};

}  // namespace velora::testserver
