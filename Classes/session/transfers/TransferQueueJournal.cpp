/*
 * Keeps changes in a file beside the archive and reads them back. begin() removes the old file and
 * prepares a header from the archive's bytes, append() writes one frame with a checksum per
 * change, and read() compares the header and then walks the frames. begin() has to come before the
 * first append() to an empty file, since the header comes from there and read() answers nothing
 * without it.
 */
#include "Classes/session/transfers/TransferQueueJournal.h"

#include <optional>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kMagic = "VQJ1";
constexpr const char* kChangeKey = "change";
// Four bytes of kMagic and two numbers of 8 bytes make 20; the head of a frame is 4 + 8 = 12
// bytes.
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint64_t);
constexpr std::size_t kFrameHeadSize = sizeof(std::uint32_t) + sizeof(std::uint64_t);

// FNV-1a: tells a frame written whole, and an archive, from another.
std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Lowest byte first: 258 in a width of 4 gives 2, 1, 0, 0. The value must fit the width, as higher
// bytes are left out.
void putLittleEndian(std::string& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The number of `width` bytes at the front of `in`, which it leaves behind.
std::optional<std::uint64_t> take(std::string_view& in, std::size_t width) {
    if (in.size() < width) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    in.remove_prefix(width);
    return value;
}

std::string headerFor(std::string_view archive) {
    std::string header(kMagic);
    putLittleEndian(header, archive.size(), sizeof(std::uint64_t));
    putLittleEndian(header, checksum(archive), sizeof(std::uint64_t));
    return header;
}

std::string journalPath(const std::string& archivePath) { return archivePath + TransferQueueJournal::kSuffix; }

}  // namespace

TransferQueueJournal::TransferQueueJournal(const std::string& archivePath)
    : archivePath_(archivePath), file_(std::make_unique<AppendingFile>(journalPath(archivePath))) {}

void TransferQueueJournal::begin(std::string_view archive) {
    header_ = headerFor(archive);
    count_ = 0;
    remove(archivePath_);
    file_ = std::make_unique<AppendingFile>(journalPath(archivePath_));
}

bool TransferQueueJournal::append(const Value& change) {
    const auto data = KeyedArchiver::archivedDataWithRootObject(change, kChangeKey);
    if (!data) return false;
    const std::string_view payload(reinterpret_cast<const char*>(data->data()), data->size());
    // An empty file gets the header in the same append as its first frame; later frames follow
    // without one.
    std::string frame = file_->size() == 0 ? header_ : std::string();
    putLittleEndian(frame, payload.size(), sizeof(std::uint32_t));
    putLittleEndian(frame, checksum(payload), sizeof(std::uint64_t));
    frame.append(payload);
    if (!file_->append(frame)) return false;
    ++count_;
    return true;
}

std::vector<Value> TransferQueueJournal::read(const std::string& archivePath, std::string_view archive) {
    std::vector<Value> changes;
    const auto bytes = FileManager::defaultManager().contentsAtPath(journalPath(archivePath));
    if (!bytes || bytes->size() < kHeaderSize) return changes;
    std::string_view rest(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (rest.substr(0, kHeaderSize) != headerFor(archive)) return changes;
    rest.remove_prefix(kHeaderSize);
    while (rest.size() >= kFrameHeadSize) {
        const std::uint64_t length = *take(rest, sizeof(std::uint32_t));
        const std::uint64_t expected = *take(rest, sizeof(std::uint64_t));
        // The length is compared first because substr() would quietly answer fewer bytes than
        // asked for. Changes build on the ones before them, so nothing after a bad frame is read.
        if (rest.size() < length || checksum(rest.substr(0, length)) != expected) break;
        const Bytes payload(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
        rest.remove_prefix(length);
        Value change = KeyedUnarchiver::unarchiveObjectWithData(payload, kChangeKey);
        // A payload that unarchives to nil ends the reading just as a damaged frame does.
        if (change.isNil()) break;
        changes.push_back(std::move(change));
    }
    return changes;
}

void TransferQueueJournal::remove(const std::string& archivePath) {
    FileManager::defaultManager().removeItem(journalPath(archivePath));
}

}  // namespace velora::app
