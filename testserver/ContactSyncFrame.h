#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testserver/DevicePerson.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// One framed contact-sync request body: "BEGIN[[\n", header lines
// "key=value\n" (the device's facts, "action=", "cmd=", "uuid=",
// "zenlink_session=", ...), at step 1 a blank line and the payload, then
// "]]END". Immutable; thread-safe.
class ContactSyncFrame {
public:
    // None unless the body is framed and every header line has a "=".
    static std::optional<ContactSyncFrame> parse(std::string_view body);

    // The value of a header line; "" when absent.
    std::string field(const std::string& key) const;
    const std::string& payload() const { return payload_; }
    // The payload of an upload, download or merge: "id:" and a vCard per
    // person, one after another; none when it is not that.
    std::optional<std::vector<DevicePerson>> devicePeople() const;

private:
    std::map<std::string, std::string> fields_;
    std::string payload_;
};

}  // namespace velora::testserver
