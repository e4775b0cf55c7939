// Streams whose text crosses the conversion point (transcode.h) as it is read or written, so that
// callers keep using the C library's stream functions: the text files sys_fopen opens, the pipes
// of sys_popen, and the shell's standard streams.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace vosku {

// A stream over the descriptor `fd` (mode "r", "w", "a", optionally with "+") that converts
// host text into the process code page as it is read and back as it is written. Bytes are
// converted with the code page current at each read or write; a character is never split
// between two host writes (a lead byte at the end of a write waits for its trail byte), nor an
// incomplete host character taken as one (it waits for the rest of it). With `owns_fd`, closing
// the stream closes the descriptor. Null when the stream cannot be made (`fd` is left open).
std::FILE* open_text_stream(int fd, const char* mode, bool owns_fd);

// A stream for appending to `fd` (opened with O_APPEND, owned by the stream) that holds all
// that is written to it, converted when `convert` says so, and writes it with one write when it
// is closed: the text of one command lands whole, whatever another process appends at the same
// time. Null when it cannot be made (`fd` is left open).
std::FILE* open_whole_append_stream(int fd, bool convert);

// The descriptor behind a stream, also behind a converting one (-1 when it has none).
int sys_fileno(std::FILE* stream);

// Makes standard input, output and error converting streams over descriptors 0, 1 and 2 when
// the host encoding can differ from a code page (transcoding_possible), and changes nothing
// otherwise. Terminal output then also keeps a double-byte character two columns wide. Called by
// the shell's start-up before it writes or reads anything.
void transcode_standard_streams();

// The bytes `stream` has read ahead and not yet handed out, the buffer filled first when it is
// empty; empty at the end of the input or on a read error. Valid until the stream is used again.
// Lets a reader look for a line end in the stream's own buffer, a block at a time.
std::string_view sys_input_ahead(std::FILE* stream);
// Hands out the first `count` bytes of what sys_input_ahead gave, as reading them would.
void sys_input_take(std::FILE* stream, std::size_t count);

} // namespace vosku
