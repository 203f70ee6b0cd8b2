/*
 * Stores a folder tree as one byte stream and rebuilds it from that stream. TreeWriter walks the
 * tree into a buffer and hands pieces to the sink of an atomic file write; TreeReader consumes the
 * same layout in the same order while counting down the bytes left. A failed read gives nullptr,
 * never part of a tree. The two must change together, since the layout has no field names or tags
 * to tell one value from the next.
 */
#include "Classes/cloudtree/FolderTreeFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/foundation/FileManager.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
// These bits are stored in the file, so new values would change the meaning of trees already
// written.
constexpr std::uint8_t kMoreToLoad = 1;
constexpr std::uint8_t kEverLoaded = 2;

// The file's bytes, gathered into pieces of about kFlushSize for the sink.
class TreeWriter {
public:
    explicit TreeWriter(const FileManager::ContentSink& sink) : sink_(sink) { buffer_.reserve(kFlushSize + 4096); }

    bool writeTree(const CloudFoldModel& root) {
        buffer_ += FolderTreeFile::kHeading;
        if (!writeFolder(root)) return false;
        buffer_ += FolderTreeFile::kEnding;
        return flush();
    }

private:
    const FileManager::ContentSink& sink_;
    std::string buffer_;
    bool failed_ = false;

    bool writeFolder(const CloudFoldModel& folder) {
        CloudFoldModel::forEachText(folder, [this](const std::string& text) { addText(text); });
        buffer_ += static_cast<char>((folder.isHaveMoreDataToLoad() ? kMoreToLoad : 0) |
                                     (folder.isHaveEverLoadData() ? kEverLoaded : 0));
        // Going through 32 bits keeps a negative start short: -1 is written as 4294967295 in five
        // bytes, which the reader accepts and casts back to -1. Widened straight to 64 bits it
        // would take ten bytes and fail the reader's UINT32_MAX check.
        addNumber(static_cast<std::uint32_t>(folder.addBeginStartNum()));
        addNumber(folder.subFoldArray().size());
        addNumber(folder.subFileArray().size());
        for (const auto& sub : folder.subFoldArray()) {
            if (!writeFolder(*sub)) return false;
        }
        for (const auto& file : folder.subFileArray()) {
            CloudFileModel::forEachText(*file, [this](const std::string& text) { addText(text); });
            if (buffer_.size() >= kFlushSize && !flush()) return false;
        }
        return !failed_;
    }

    // Writes seven bits a byte, lowest first, with the high bit set while more follow. For 300 the
    // low bits 0x2C become 0xAC and the rest is 2, giving AC 02; zero still takes one byte, as the
    // loop body runs before the test.
    void addNumber(std::uint64_t number) {
        do {
            const auto low = static_cast<std::uint8_t>(number & 0x7F);
            number >>= 7;
            buffer_ += static_cast<char>(number ? low | 0x80 : low);
        } while (number);
    }

    void addText(std::string_view text) {
        addNumber(text.size());
        buffer_ += text;
    }

    // After one failure the sink is not called again, but the buffer is still emptied so that it
    // does not keep growing.
    bool flush() {
        if (!failed_ && !sink_(buffer_)) failed_ = true;
        buffer_.clear();
        return !failed_;
    }
};

// Reads the file through a buffer; every count and length is checked
// against what the file still holds, so a damaged one fails, never allocates
// past its size.
class TreeReader {
public:
    // setvbuf has to come before any other operation on the stream. If the size cannot be told,
    // ftell gives -1, remaining_ becomes 0 and the first read fails.
    explicit TreeReader(std::FILE* file) : file_(file) {
        std::setvbuf(file_, nullptr, _IOFBF, kFlushSize);
        std::fseek(file_, 0, SEEK_END);
        remaining_ = static_cast<std::uint64_t>(std::max(0L, std::ftell(file_)));
        std::rewind(file_);
    }

    CloudFoldModelRef readTree() {
        if (!expect(FolderTreeFile::kHeading)) return nullptr;
        auto root = std::make_shared<CloudFoldModel>();
        // Bytes left over after the ending make the file count as damaged too.
        if (!readFolder(*root, 0) || !expect(FolderTreeFile::kEnding) || remaining_ != 0) return nullptr;
        return root;
    }

private:
    std::FILE* file_;
    std::uint64_t remaining_ = 0;

    // The depth test bounds the recursion before anything is read: the root is depth 0, and a
    // folder at depth 65 fails the whole read.
    bool readFolder(CloudFoldModel& folder, int depth) {
        if (depth > FolderTreeFile::kDeepestFolder) return false;
        bool ok = true;
        // The callback returns nothing and so cannot stop the walk; ok makes the texts after a
        // failed one skip their reads.
        CloudFoldModel::forEachText(folder, [&](std::string& text) { ok = ok && readText(text); });
        std::uint8_t flags = 0;
        std::uint64_t start = 0, folders = 0, files = 0;
        if (!ok || !readByte(flags) || !readNumber(start) || start > UINT32_MAX || !readNumber(folders) ||
            !readNumber(files)) {
            return false;
        }
        // Each node takes a byte at least.
        if (folders > remaining_ || files > remaining_) return false;
        folder.setIsHaveMoreDataToLoad(flags & kMoreToLoad);
        folder.setIsHaveEverLoadData(flags & kEverLoaded);
        folder.setAddBeginStartNum(static_cast<std::int32_t>(static_cast<std::uint32_t>(start)));
        for (std::uint64_t i = 0; i < folders; ++i) {
            auto sub = std::make_shared<CloudFoldModel>();
            if (!readFolder(*sub, depth + 1)) return false;
            folder.appendFold(std::move(sub));
        }
        for (std::uint64_t i = 0; i < files; ++i) {
            auto file = std::make_shared<CloudFileModel>();
            CloudFileModel::forEachText(*file, [&](std::string& text) { ok = ok && readText(text); });
            if (!ok) return false;
            folder.appendFile(std::move(file));
        }
        return true;
    }

    bool readByte(std::uint8_t& byte) {
        const int c = remaining_ > 0 ? std::fgetc(file_) : EOF;
        if (c == EOF) return false;
        --remaining_;
        byte = static_cast<std::uint8_t>(c);
        return true;
    }

    // At most ten bytes are taken, at shifts 0 to 63; a tenth byte that still announces another
    // fails. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    bool readNumber(std::uint64_t& number) {
        number = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t byte = 0;
            if (!readByte(byte)) return false;
            number |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    bool readBytes(std::string& bytes, std::uint64_t length) {
        // The length comes from the file, so it is compared with the bytes left before resize
        // allocates.
        if (length > remaining_) return false;
        bytes.resize(length);
        if (std::fread(bytes.data(), 1, length, file_) != length) return false;
        remaining_ -= length;
        return true;
    }

    bool readText(std::string& text) {
        std::uint64_t length = 0;
        return readNumber(length) && readBytes(text, length);
    }

    bool expect(std::string_view expected) {
        std::string found;
        return readBytes(found, expected.size()) && found == expected;
    }
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser> open(const std::string& path) {
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "rb"));
}

}  // namespace

bool FolderTreeFile::write(const CloudFoldModel& root, const std::string& path, ErrorRef* error) {
    return FileManager::defaultManager().writeAtomicallyInPieces(
        path, [&root](const FileManager::ContentSink& sink) { return TreeWriter(sink).writeTree(root); }, error);
}

bool FolderTreeFile::isInThisForm(const std::string& path) {
    auto file = open(path);
    if (!file) return false;
    std::string heading(kHeading.size(), '\0');
    return std::fread(heading.data(), 1, heading.size(), file.get()) == heading.size() && heading == kHeading;
}

CloudFoldModelRef FolderTreeFile::read(const std::string& path) {
    auto file = open(path);
    return file ? TreeReader(file.get()).readTree() : nullptr;
}

}  // namespace velora::app
