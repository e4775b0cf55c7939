// The Presentation Manager clipboard on Linux: the anchor block and message queue, shared memory
// for clipboard text, and the clipboard calls. The text is kept in the process and mirrored to
// the desktop clipboard when a tool for it is found on PATH: wl-copy/wl-paste when
// WAYLAND_DISPLAY is set, else xclip or xsel when DISPLAY is set. The text always travels through
// the tool's standard input or output, never its arguments. When no tool takes a copy and
// standard output is a terminal, the copy is also sent to the terminal as
// "\e]52;c;<base64 of the text>\a" (OSC 52), which many terminals put on the desktop clipboard.
#pragma once

#include "platform/os2_types.h"

namespace vosku {

using HAB = unsigned long; // anchor block
using HMQ = unsigned long; // message queue
using HWND = unsigned long;

inline constexpr ULONG CF_TEXT = 1;         // plain text, zero-terminated bytes
inline constexpr ULONG CFI_POINTER = 0x400; // the data is a pointer to shared memory
inline constexpr ULONG PAG_READ = 0x1;
inline constexpr ULONG PAG_WRITE = 0x2;
inline constexpr ULONG PAG_COMMIT = 0x10;
inline constexpr ULONG OBJ_TILE = 0x40;
inline constexpr ULONG OBJ_GIVEABLE = 0x200;

// Both succeed: a non-zero handle.
HAB WinInitialize(ULONG options);
HMQ WinCreateMsgQueue(HAB hab, long queue_size);

// Allocates `size` bytes of unnamed shared memory (name must be null) into *block.
// ERROR_INVALID_PARAMETER for a name or a size of 0, ERROR_NOT_ENOUGH_MEMORY when short.
APIRET DosAllocSharedMem(void** block, const char* name, ULONG size, ULONG flags);

// Opens the clipboard for one operation; false when it is open already or hab is 0.
bool WinOpenClipbrd(HAB hab);
// Accepted and ignored: no window owns the clipboard on Linux. False when it is not open.
bool WinSetClipbrdOwner(HAB hab, HWND owner);
// Drops the text on the clipboard. False when it is not open.
bool WinEmptyClipbrd(HAB hab);
// Puts a zero-terminated text (a block of DosAllocSharedMem) on the clipboard as CF_TEXT with
// CFI_POINTER and mirrors it to the desktop. The clipboard owns the block afterwards, also when
// the call fails (clipboard not open, another format): it is then freed. Text after the first
// zero byte is not kept.
bool WinSetClipbrdData(HAB hab, void* data, ULONG format, ULONG format_info);
// True, with *format_info = CFI_POINTER, when text is on the clipboard: the desktop clipboard's
// text when a tool reads one (at most 1 MiB, cut at its first zero byte), else the text kept in
// the process. The desktop is read once per opening.
bool WinQueryClipbrdFmtInfo(HAB hab, ULONG format, ULONG* format_info);
// The zero-terminated clipboard text (as WinQueryClipbrdFmtInfo finds it), valid until the
// clipboard changes; null when there is none or the clipboard is not open.
const char* WinQueryClipbrdData(HAB hab, ULONG format);
// Closes the clipboard. False when it was not open.
bool WinCloseClipbrd(HAB hab);

// The anchor block the start-up made (0 before WinInitialize).
HAB clipboard_anchor();

} // namespace vosku
