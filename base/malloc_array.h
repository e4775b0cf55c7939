// MallocArray: an owned array in a block of the C library's allocator that grows with realloc.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "base/str_buffer.h"

namespace vosku {

// An array of `T` (bytes moved by realloc, so trivially copyable) in one malloc'd block, freed
// when the array goes. A failed allocation leaves it empty (false); a failed resize leaves the
// block and its contents as they were.
template <class T> class MallocArray {
    static_assert(std::is_trivially_copyable_v<T>, "realloc moves the elements as bytes");

public:
    MallocArray() noexcept = default;
    // A block of `count` elements, not initialised; empty when memory is short.
    explicit MallocArray(std::size_t count) noexcept
        : block_(static_cast<T*>(std::malloc(count * sizeof(T)))) {}

    // Makes the block `count` elements, the first ones kept. False, nothing changed, when memory
    // is short.
    [[nodiscard]] bool resize(std::size_t count) noexcept {
        void* grown = std::realloc(block_.get(), count * sizeof(T));
        if (grown == nullptr) return false;
        (void)block_.release(); // realloc has already moved or freed the old block
        block_.reset(static_cast<T*>(grown));
        return true;
    }

    explicit operator bool() const noexcept { return block_ != nullptr; }
    T* get() const noexcept { return block_.get(); }
    T& operator[](std::ptrdiff_t i) const noexcept { return block_.get()[i]; }

private:
    std::unique_ptr<T, FreeDeleter> block_;
};

} // namespace vosku
