// StrBuffer growth, appends and detach; heap copies; the object allocator's failure handler.
#include "base/str_buffer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace vosku {

HeapString heap_copy(const char* text) {
    if (text == nullptr) return nullptr;
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) throw StrBuffer::MallocError();
    std::memcpy(copy, text, size);
    return HeapString(copy);
}

namespace {

[[noreturn]] void out_of_memory() {
    std::fputs("Virtual memory exceeded in `new'\n", stderr);
    std::fflush(stderr);
    std::exit(-1);
}

} // namespace

void install_new_handler() {
    std::set_new_handler(out_of_memory);
}

StrBuffer::~StrBuffer() {
    if (capacity != 0) std::free(text);
}

void StrBuffer::grow(int n) {
    void* block = capacity == 0 ? std::malloc(static_cast<std::size_t>(n) + 1)
                                : std::realloc(text, static_cast<std::size_t>(n) + 1);
    if (block == nullptr) throw MallocError();
    if (capacity == 0) static_cast<char*>(block)[0] = '\0';
    text = static_cast<char*>(block);
    capacity = n;
}

namespace {

// The offset of p in the owned block, or -1 when p lies elsewhere.
std::ptrdiff_t offset_in(const char* p, const char* block, int capacity) {
    auto at = reinterpret_cast<std::uintptr_t>(p), first = reinterpret_cast<std::uintptr_t>(block);
    if (capacity == 0 || at < first || at > first + static_cast<std::uintptr_t>(capacity))
        return -1;
    return static_cast<std::ptrdiff_t>(at - first);
}

} // namespace

StrBuffer& StrBuffer::append(const char* s) {
    if (s == nullptr) return *this;
    return append(s, static_cast<int>(std::strlen(s)));
}

StrBuffer& StrBuffer::append(const char* p, int n) {
    if (p == nullptr || n <= 0) return *this;
    if (capacity <= length + n) {
        // A part of this buffer's own text stays valid across the growth.
        std::ptrdiff_t own = offset_in(p, text, capacity);
        grow(length + n + increment);
        if (own >= 0) p = text + own;
    }
    std::memmove(text + length, p, static_cast<std::size_t>(n));
    length += n;
    text[length] = '\0';
    return *this;
}

namespace {

// Writes the decimal digits of |v| backwards ending at `end`; returns the first digit.
char* format_digits(int v, char* end) {
    static const char digits[] = "0123456789";
    // Work on the magnitude as unsigned so that INT_MIN has one too.
    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    char* p = end;
    do {
        *--p = digits[magnitude % 10];
        magnitude /= 10;
    } while (magnitude != 0);
    return p;
}

} // namespace

StrBuffer& StrBuffer::append(int v) {
    return append(v, 0, ' ');
}

StrBuffer& StrBuffer::append(int v, int width, char fill) {
    char field[16];
    char* end = field + sizeof field;
    char* first = format_digits(v, end);
    int size = static_cast<int>(end - first) + (v < 0 ? 1 : 0);
    int pad = width > size ? width - size : 0;
    if (capacity <= length + pad + size) grow(length + pad + size + increment);
    std::memset(text + length, fill, static_cast<std::size_t>(pad));
    length += pad;
    if (v < 0) text[length++] = '-';
    std::memcpy(text + length, first, static_cast<std::size_t>(end - first));
    length += static_cast<int>(end - first);
    text[length] = '\0';
    return *this;
}

HeapString StrBuffer::detach() noexcept {
    if (length == 0) return nullptr;
    char* block = text;
    // Every growth leaves `increment` spare bytes at most: a block with no more spare than that
    // is handed over as it is, since shrinking it would cost more than the bytes it gives back.
    if (capacity - length > increment) {
        if (void* shrunk = std::realloc(block, static_cast<std::size_t>(length) + 1))
            block = static_cast<char*>(shrunk);
    }
    text = empty_text();
    length = 0;
    capacity = 0;
    return HeapString(block);
}

} // namespace vosku
