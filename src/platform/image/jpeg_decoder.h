#pragma once

// libjpeg's error handling for a decoder that must neither end the program
// nor print: what every libjpeg reader of this system shares.
//
// libjpeg reports a fatal error by calling error_exit, which by default ends
// the process, and prints its warnings to stderr. Here an error jumps back
// to the setjmp the reader made on `jump`, with the library's text for it
// in `message`, and a warning prints nothing: the two that mean the coded
// data stopped before the picture was complete are remembered, the others
// (stray bytes between segments and the like) leave a whole picture and
// pass.
//
//     auto job = std::make_unique<MyJob>();   // derived from JpegDecoder
//     if (setjmp(job->err.jump)) return false;  // an error came back here
//     job->create();
//     jpeg_mem_src(&job->cinfo, ...);
//     jpeg_read_header(&job->cinfo, TRUE);
//
// Everything that must outlive the longjmp (the decoder itself, buffers,
// the picture) lives in the job, outside the frame that calls setjmp.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace image {

struct JpegErrors {
    jpeg_error_mgr mgr;  // first: libjpeg hands the handlers this
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool premature_end = false;  // the data ended before the picture (JWRN_JPEG_EOF)
    bool hit_marker = false;     // a marker stood where coded data was due (JWRN_HIT_MARKER)

    // True when the coded data stopped before the picture was complete.
    bool broken_off() const { return premature_end || hit_marker; }
};

// A decompressor with these handlers in place. create() makes libjpeg's
// decompressor (after the setjmp); the destructor destroys it.
struct JpegDecoder {
    jpeg_decompress_struct cinfo{};
    JpegErrors err{};

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    void create();

private:
    bool created_ = false;
};

}  // namespace image
