// Growable text buffers (StrBuffer), bounded write cursors over fixed arrays (SmartPtr), owned
// heap strings (HeapString) and the allocation failures they raise.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace vosku {

// Releases a block of the C library's allocator.
struct FreeDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};

// A malloc'd, zero-terminated text owned by whoever holds it.
using HeapString = std::unique_ptr<char, FreeDeleter>;

// A malloc'd copy of `text` (null stays null). Raises StrBuffer::MallocError when memory is short.
[[nodiscard]] HeapString heap_copy(const char* text);

// Memory ran out. Catching MallocError also catches StrBuffer::MallocError.
class MallocError {};

// Installs the handler of the object allocator: when `new` cannot get memory the program writes
// "Virtual memory exceeded in `new'\n" to the error stream and ends with status -1. Called first
// thing in main.
void install_new_handler();

// A growable, always-terminated byte string, filled by appending and handed over by detach().
// Every growth reserves `increment` (100) spare bytes beyond what the append needs; there is no
// doubling and no shrinking except at detach. Never copied.
class StrBuffer {
public:
    // Raised when a growth cannot get memory; the buffer is then unchanged.
    class MallocError : public vosku::MallocError {};

    StrBuffer() noexcept = default;
    ~StrBuffer();
    StrBuffer(const StrBuffer&) = delete;
    StrBuffer& operator=(const StrBuffer&) = delete;

    // Appends one byte.
    StrBuffer& append(char c) {
        if (capacity <= length + 1) grow(length + 1 + increment);
        text[length++] = c;
        text[length] = '\0';
        return *this;
    }
    // Appends a zero-terminated text; null appends nothing.
    StrBuffer& append(const char* s);
    // Appends n bytes from p; nothing when p is null or n <= 0.
    StrBuffer& append(const char* p, int n);
    // Appends v in decimal, "-" first when negative, no minimum width.
    StrBuffer& append(int v);
    // Appends v right-aligned in at least `width` positions: the fill bytes, then "-" for a
    // negative value, then the digits (-5 in width 4 with fill '0' gives "00-5"). Never cuts.
    StrBuffer& append(int v, int width, char fill);

    // Hands the text over as a heap string the receiver owns: the block shrunk to length + 1
    // bytes when it holds more than `increment` spare bytes (unshrunk when that fails), the
    // buffer back in its created state. An empty buffer returns null and is left unchanged.
    [[nodiscard]] HeapString detach() noexcept;

    int length = 0;            // bytes of text, terminator not counted
    char* text = empty_text(); // always terminated; the shared empty text while no block is owned
    int capacity = 0;          // text bytes the owned block takes (block is capacity + 1); 0: none
    int increment = 100;       // spare bytes added on every growth

private:
    // The block becomes n + 1 bytes with the contents kept; capacity = n.
    void grow(int n);
    // The shared, never written, never freed empty text.
    static char* empty_text() noexcept {
        static char empty[1] = {'\0'};
        return empty;
    }
};

// A handler of MallocError also handles the buffers' own failure.
static_assert(std::is_base_of_v<MallocError, StrBuffer::MallocError>,
              "StrBuffer::MallocError must derive from vosku::MallocError");

// A write cursor over a fixed char array that never steps past the array's last element, which
// is kept for the terminator. Passed by value; owns nothing.
//
// Callers' convention when BorderOut is caught: cut() and go on with the cut text as complete,
// so an array of n bytes yields at most n - 1 bytes of text.
class SmartPtr {
public:
    // Raised by put() when the cursor has reached the last element.
    class BorderOut {};

    SmartPtr(char* array, int count) noexcept : cursor(array), bound(array + count - 1) {}
    template <std::size_t N>
    explicit SmartPtr(char (&array)[N]) noexcept : SmartPtr(array, static_cast<int>(N)) {}

    // Stores c and advances; BorderOut (nothing stored) when the cursor is at the last element.
    void put(char c) {
        if (cursor + 1 > bound) throw BorderOut();
        *cursor++ = c;
    }
    // Stores each byte of the zero-terminated s (null: nothing), as put() does.
    void put(const char* s) {
        if (s != nullptr)
            while (*s != '\0')
                put(*s++);
    }
    // Stores n bytes from p, as put() does.
    void put(const char* p, int n) {
        for (int i = 0; i < n; ++i)
            put(p[i]);
    }
    // Stores a zero byte at the cursor without advancing (always inside the array).
    void terminate() noexcept { *cursor = '\0'; }
    // The cutting convention after BorderOut: the cursor to the last element, terminated there.
    void cut() noexcept {
        cursor = bound;
        *cursor = '\0';
    }

    char* cursor; // element the next store writes
    char* bound;  // last element of the array, reserved for the terminator
};

} // namespace vosku
