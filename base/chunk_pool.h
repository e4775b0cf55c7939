// Blocks handed out from large chunks and freed all at once: for many small records that live
// together, such as the entries of a history file, without an allocation and a header each.
#pragma once

#include <cstddef>

namespace vosku {

class ChunkPool {
public:
    ChunkPool() = default;
    ~ChunkPool() { release(); }
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // A block of `size` bytes aligned for a pointer or a 64-bit integer, valid until release();
    // null when memory is short.
    void* allocate(std::size_t size) {
        // The usual case, a small block that fits the newest chunk, without a call.
        const std::size_t rounded = (size + 7) & ~std::size_t{7};
        if (size != 0 && rounded >= size && static_cast<std::size_t>(end_ - next_) >= rounded) {
            void* block = next_;
            next_ += rounded;
            return block;
        }
        return allocate_slow(size);
    }

    // Frees every chunk: every block handed out is gone.
    void release();

private:
    struct Chunk;
    void* allocate_slow(std::size_t size);
    Chunk* new_chunk(std::size_t room);
    // Takes a new chunk with room for at least `size` bytes; false when memory is short.
    bool grow(std::size_t size);

    Chunk* chunks_ = nullptr; // the newest chunk, linked to the older ones
    char* next_ = nullptr;    // the free part of the newest chunk
    char* end_ = nullptr;
    std::size_t chunk_size_ = 0; // of the next chunk taken
};

} // namespace vosku
