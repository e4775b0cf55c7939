// Blocks from large chunks: a bump pointer in the newest chunk; chunks growing fourfold from
// 16 KiB to 1 MiB.
#include "base/chunk_pool.h"

#include <cstdint>
#include <cstdlib>

namespace vosku {

namespace {

constexpr std::size_t alignment = alignof(void*) > alignof(std::uint64_t) ? alignof(void*)
                                                                          : alignof(std::uint64_t);
constexpr std::size_t first_chunk = 16 * 1024;
constexpr std::size_t largest_chunk = 1024 * 1024;
// A block above this size gets a chunk of its own.
constexpr std::size_t own_chunk_above = largest_chunk / 4;

static_assert(alignment == 8, "ChunkPool::allocate rounds to 8 bytes");

constexpr std::size_t round_up(std::size_t size) {
    return (size + alignment - 1) & ~(alignment - 1);
}

} // namespace

// A chunk begins with the link to the one taken before it.
struct ChunkPool::Chunk {
    Chunk* previous;
};

namespace {

constexpr std::size_t header = round_up(sizeof(void*));

} // namespace

ChunkPool::Chunk* ChunkPool::new_chunk(std::size_t room) {
    auto* chunk = static_cast<Chunk*>(std::malloc(header + room));
    if (chunk == nullptr) return nullptr;
    chunk->previous = nullptr;
    return chunk;
}

bool ChunkPool::grow(std::size_t size) {
    if (chunk_size_ == 0) chunk_size_ = first_chunk;
    std::size_t room = chunk_size_ - header;
    if (room < size) room = size;
    Chunk* chunk = new_chunk(room);
    if (chunk == nullptr) return false;
    chunk->previous = chunks_;
    chunks_ = chunk;
    next_ = reinterpret_cast<char*>(chunk) + header;
    end_ = next_ + room;
    if (chunk_size_ < largest_chunk)
        chunk_size_ = chunk_size_ * 4 < largest_chunk ? chunk_size_ * 4 : largest_chunk;
    return true;
}

void* ChunkPool::allocate_slow(std::size_t size) {
    if (size > SIZE_MAX / 2) return nullptr;
    size = round_up(size == 0 ? 1 : size);
    if (static_cast<std::size_t>(end_ - next_) >= size) {
        void* block = next_;
        next_ += size;
        return block;
    }
    if (chunks_ != nullptr && size > own_chunk_above) {
        // A large block gets a chunk of its own, linked behind the newest one, whose free part
        // stays in use for the small blocks to come.
        Chunk* own = new_chunk(size);
        if (own == nullptr) return nullptr;
        own->previous = chunks_->previous;
        chunks_->previous = own;
        return reinterpret_cast<char*>(own) + header;
    }
    if (!grow(size)) return nullptr;
    void* block = next_;
    next_ += size;
    return block;
}

void ChunkPool::release() {
    while (chunks_ != nullptr) {
        Chunk* previous = chunks_->previous;
        std::free(chunks_);
        chunks_ = previous;
    }
    next_ = end_ = nullptr;
    chunk_size_ = 0;
}

} // namespace vosku
