#pragma once

#include <string>
#include <string_view>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "platform/foundation/Error.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The stored folder tree in a compact form of its own: a heading line, then
// each folder as its seven texts, its paging state and the counts of its
// sub-folders and files, followed by those sub-folders (depth first) and
// then its files as their 21 texts; every text is its length (LEB128) and
// its bytes; an ending line closes the file. Near the size of the texts
// themselves (a keyed archive of a large folder is several times its
// listing), written as the tree is walked and read as the file is read, so
// neither needs a second whole copy of the tree in memory. Any thread, one
// tree at a time.
class FolderTreeFile {
public:
    static constexpr std::string_view kHeading = "velora folder tree 1\n";
    static constexpr std::string_view kEnding = "end of folder tree\n";
    // Folders nest no deeper than this in a file that is read: the service
    // allows ten levels; a damaged file must not exhaust the stack.
    static constexpr int kDeepestFolder = 64;

    // Writes the tree atomically; false with `error` set when it was not written.
    static bool write(const CloudFoldModel& root, const std::string& path, ErrorRef* error = nullptr);
    // Whether the file begins with the heading (the tree may still be damaged).
    static bool isInThisForm(const std::string& path);
    // The tree of the file; nullptr when it cannot be read or is damaged.
    static CloudFoldModelRef read(const std::string& path);
};

}  // namespace velora::app
