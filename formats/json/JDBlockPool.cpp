/*
 * Keeps freed full-size blocks on a locked stack for later arenas, with a limit that follows the
 * last decode.
 */
#include "formats/json/JDBlockPool.h"

#include <algorithm>

#include "formats/json/Namespace.h"

namespace velora::formats::json {

JDBlockPool& JDBlockPool::shared() {
    // Never deleted, so an arena that dies during process exit can still give its blocks back.
    static JDBlockPool* const pool = new JDBlockPool;
    return *pool;
}

JDBlockPool::Block JDBlockPool::take() {
    {
        std::lock_guard lock(mutex_);
        if (!kept_.empty()) {
            Block block = std::move(kept_.back());
            kept_.pop_back();
            return block;
        }
    }
    return std::make_unique_for_overwrite<std::byte[]>(kBlockSize);
}

void JDBlockPool::give(Block block) {
    std::lock_guard lock(mutex_);
    // The limit starts at 0, so nothing is kept until a decode has reported its count; a refused
    // block is freed with the parameter.
    if (kept_.size() < mostKept_) kept_.push_back(std::move(block));
}

void JDBlockPool::decodeEnded(std::size_t taken) {
    // Declared before the lock, so the surplus blocks are freed after the mutex is released.
    std::vector<Block> freed;
    std::lock_guard lock(mutex_);
    mostKept_ = std::min(taken, kMostKept);
    if (kept_.size() <= mostKept_) return;
    freed.assign(std::make_move_iterator(kept_.begin() + static_cast<std::ptrdiff_t>(mostKept_)),
                 std::make_move_iterator(kept_.end()));
    kept_.resize(mostKept_);
}

std::size_t JDBlockPool::keptCount() {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

}  // namespace velora::formats::json
