// The one place where text crosses between the host encoding (the locale's character set) and
// the process code page: file names, the environment, arguments of children, the bytes of the
// files and pipes the shell reads and writes as text, and the terminal. Everything else in the
// layer calls these functions at its crossing.
//
// The host encoding is the character set the locale names for LC_CTYPE (LC_ALL, LC_CTYPE, LANG,
// read as the C library chooses them, without loading the locale when the name carries the
// character set). Nothing is converted in the C and POSIX locales, when the locale's character
// set already is the process code page, or with VOSKU_TRANSCODE=0; VOSKU_TRANSCODE=1 converts
// also where the locale names no character set (taking UTF-8 then). The conversion descriptors
// are opened on the first text that is not ASCII.
//
// A character that the other side cannot hold becomes one "?". ASCII text crosses unchanged and
// without a copy: the functions hand back a view of their input then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vosku {

// True when text is converted now (the conversion follows the process code page, so `chcp` and
// the directory search's switch to 932 change it).
bool transcoding_active();

// True when some code page would be converted: the host encoding is known and conversion is
// not switched off. Streams that outlive a page switch are set up for conversion then.
bool transcoding_possible();

// Forgets what was read from the environment (VOSKU_TRANSCODE and the locale) and closes the
// descriptors; the next call reads it again. The reset of this file's record (state_registry.h),
// also for tests that change those variables.
void transcoding_reset();

// True when the host encoding in use is the one the environment names now, as a program started
// from here reads it.
bool host_encoding_as_a_start_finds_it();

// True when no byte of the text is 0x80 or above.
bool is_ascii(const char* text, std::size_t length);

// Text of the process code page (a path, an argument, an environment value, bytes written) in
// host form. The view is `text` itself when nothing changes, else `storage`; either way it is
// followed by a terminator when `text` was.
std::string_view text_to_host(std::string_view text, std::string& storage);

// Host text (a file name, an environment value, bytes read) in the process code page, as above.
// `exact`, when given, tells whether every character was held (no "?" put in).
std::string_view text_from_host(std::string_view text, std::string& storage, bool* exact = nullptr);

// A host file name in the process code page, as text_from_host gives it, except that a name
// of another encoding that is no UTF-8 keeps its bytes where they make double-byte characters of
// the code page (so that none of them is a separator of its own).
std::string_view name_from_host(std::string_view name, std::string& storage);

// A host name as it looks after a trip into the process code page (as name_from_host) and back: the name itself
// when it converts losslessly, else with each character the page cannot hold as "?". A name
// that the shell spells from a listing is found again among the names with this form.
std::string_view host_round_trip(std::string_view name, std::string& storage);

// The process's own arguments in the process code page: each argument that is not ASCII is
// replaced by a converted copy that lives until the process ends.
void arguments_from_host(int argc, char** argv);

// One key typed at the terminal: `bytes` of the host encoding (a first byte from 0x80 and what
// followed it so far) converted into the process code page.
enum class KeyText {
    complete,   // `out` holds the character (one byte, or the two bytes of a double-byte one)
    incomplete, // more bytes belong to the character
    refused     // not a character, or one the code page cannot hold
};
KeyText key_from_host(const unsigned char* bytes, std::size_t count, std::string& out);

// For the converting streams (text_streams.cpp): converts a chunk, appending to `out`, and
// returns the number of input bytes used. Without `at_end` an incomplete character at the end
// of the chunk is left unused (its bytes are carried to the next chunk); with it, it becomes
// "?". With `pad_narrow`, a double-byte character that the host shows in one column is followed
// by a blank, so that it takes the two columns its two bytes take on a terminal.
std::size_t chunk_to_host(const char* text, std::size_t length, std::string& out, bool at_end,
                          bool pad_narrow);
std::size_t chunk_from_host(const char* text, std::size_t length, std::string& out, bool at_end);

// True when the host encoding is UTF-8 and the process code page has double-byte characters:
// the case where terminal output pads narrow double-byte characters.
bool double_byte_to_utf8();

} // namespace vosku
