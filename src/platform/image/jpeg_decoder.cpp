/*
 * Turns libjpeg's fatal errors into a longjmp and two of its warnings into flags; the constructor
 * installs the handlers before create() runs, because creating the decompressor can itself raise
 * an error.
 */
#include "platform/image/jpeg_decoder.h"

#include <jerror.h>

namespace image {

namespace {

void on_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->premature_end = true;
    if (cinfo->err->msg_code == JWRN_HIT_MARKER) e->hit_marker = true;
}

}  // namespace

JpegDecoder::JpegDecoder() {
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = on_message;
}

JpegDecoder::~JpegDecoder() {
    if (created_) jpeg_destroy_decompress(&cinfo);
}

void JpegDecoder::create() {
    jpeg_create_decompress(&cinfo);
    // Set after the call, so an error that jumps out of it leaves the destructor nothing to
    // destroy.
    created_ = true;
}

}  // namespace image
