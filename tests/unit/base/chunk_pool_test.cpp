// The chunk pool: blocks that stay apart and aligned across chunks, large blocks of their own,
// and a pool that serves again after its release.
#include "base/chunk_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vosku {
namespace {

// Fills blocks of the sizes given with a byte of their own, then checks that every block still
// holds its byte (no two overlap) and is aligned for a pointer.
void fill_and_check(ChunkPool& pool, const std::vector<std::size_t>& sizes) {
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto* block = static_cast<unsigned char*>(pool.allocate(sizes[i]));
        ASSERT_NE(block, nullptr) << sizes[i];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u) << sizes[i];
        std::memset(block, static_cast<int>(i % 251), sizes[i]);
        blocks.emplace_back(block, sizes[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, size] = blocks[i];
        EXPECT_TRUE(std::all_of(block, block + size,
                                [&](unsigned char c) { return c == static_cast<int>(i % 251); }))
            << "block " << i << " of " << size << " bytes was overwritten";
    }
}

TEST(ChunkPool, BlocksStayApartAcrossChunksAndAfterARelease) {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < 20000; ++i)
        sizes.push_back(1 + (i * 37) % 90);             // many small records, over several chunks
    sizes.insert(sizes.begin() + 500, 3 * 1024 * 1024); // larger than any chunk: one of its own
    sizes.insert(sizes.begin() + 900, 70 * 1024);       // larger than the first chunk
    for (std::size_t i = 0; i < 150000; ++i)
        sizes.push_back(8 + (i * 53) % 70); // many chunks of the largest size
    sizes.push_back(0);
    ChunkPool pool;
    fill_and_check(pool, sizes);
    pool.release();
    fill_and_check(pool, sizes);
}

} // namespace
} // namespace vosku
