#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

// The decode arenas' full-size blocks, kept when their tree is freed for the
// next decode: decoding large documents one after another then builds in
// memory the process holds already, instead of in fresh pages whose first
// touch costs more than the decoding itself. The pool keeps no more blocks
// than the last decode took (and never more than kMostKept), so decoding
// small documents, the usual case, empties it. Thread-safe.
class JDBlockPool {
public:
    static constexpr std::size_t kBlockSize = 1024 * 1024;
    static constexpr std::size_t kMostKept = 256;
    using Block = std::unique_ptr<std::byte[]>;

    static JDBlockPool& shared();

    // A kept block, or a new one; both kBlockSize bytes.
    Block take();
    // A block of kBlockSize bytes that its arena is done with.
    void give(Block block);
    // A decode has ended whose arena took `taken` full-size blocks.
    void decodeEnded(std::size_t taken);
    std::size_t keptCount();

private:
    std::mutex mutex_;
    std::vector<Block> kept_;
    std::size_t mostKept_ = 0;
};

}  // namespace velora::formats::json
