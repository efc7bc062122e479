// The JPEG error manager shared by the picture readers and writers: library errors return to the caller.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h, which it builds on.
#include <jerror.h>

// The standard error manager with a way back to the caller instead of ending the program. The caller
// sets jumpBack with setjmp in the one frame that owns the library object, before its first library call.
struct JpegErrorManager {
  jpeg_error_mgr manager;
  jmp_buf jumpBack;
};

// Writes the library's pending message to the engine log.
void JpegOutputMessage(j_common_ptr common);

// Logs the message and jumps back to the caller's jumpBack; never returns to the library.
[[noreturn]] void JpegErrorExit(j_common_ptr common);
