#include "toolkit/jpeg_decoder.h"

#include "vocabulary/errors.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace toolkit {
namespace {

// libjpeg reports a fatal error by calling error_exit, which here jumps back
// to the setjmp of the function that called into libjpeg. That jump must not
// skip the destructor of any C++ object, so everything it crosses is plain
// data and the exception is thrown only once libjpeg has returned.
struct ErrorManager {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is one to us
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // the fatal error, else the first warning
};

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
};

// Replaces the default, which prints to stderr.
void keepFirstMessage(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->message[0] == '\0')
        (*cinfo->err->format_message)(cinfo, err->message);
}

[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->message[0] = '\0';
    keepFirstMessage(cinfo);
    std::longjmp(err->jump, 1);
}

// Reads the header and starts decompression; the output size is then known.
bool start(Decoder* d, const unsigned char* bytes, unsigned long size)
{
    d->cinfo.err = jpeg_std_error(&d->err.pub);
    d->err.pub.error_exit = onError;
    d->err.pub.output_message = keepFirstMessage;
    if (setjmp(d->err.jump))
        return false;
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, bytes, size);
    jpeg_read_header(&d->cinfo, TRUE);
    // Plain RGB, which every libjpeg offers; the fourth byte is ours to add.
    d->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d->cinfo);
    return true;
}

// libjpeg leaves three bytes a pixel at the start of the row. Spreading them
// to four from the right end never overwrites a byte still to be read.
void expandToRgbx(unsigned char* row, JDIMENSION width)
{
    for (JDIMENSION x = width; x-- > 0;) {
        row[4 * x + 3] = 0xff;
        row[4 * x + 2] = row[3 * x + 2];
        row[4 * x + 1] = row[3 * x + 1];
        row[4 * x] = row[3 * x];
    }
}

bool readPixels(Decoder* d, unsigned char* pixels, qsizetype bytesPerLine)
{
    if (setjmp(d->err.jump))
        return false;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = pixels + d->cinfo.output_scanline * bytesPerLine;
        jpeg_read_scanlines(&d->cinfo, &row, 1);
        expandToRgbx(row, d->cinfo.output_width);
    }
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

// The reason lives in the error manager, not in libjpeg's memory, so it
// outlasts the decompressor, which goes first: building the text may throw.
[[noreturn]] void fail(Decoder& d, const char* reason)
{
    jpeg_destroy_decompress(&d.cinfo);
    throw vocabulary::Exception(std::string("The JPEG picture cannot be decoded: ") + reason);
}

}  // namespace

QImage decodeJpeg(const QByteArray& data)
{
    Decoder d{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (!start(&d, bytes, static_cast<unsigned long>(data.size())))
        fail(d, d.err.message);
    if (d.cinfo.output_components != 3)
        fail(d, "libjpeg gives no three-byte RGB pixels");

    QImage image(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
                 QImage::Format_RGBX8888);
    if (image.isNull())
        fail(d, "the picture is too large");
    if (!readPixels(&d, image.bits(), image.bytesPerLine()))
        fail(d, d.err.message);
    // libjpeg pads a cut-off or damaged stream and goes on; a warning is the
    // only sign of it.
    if (d.err.pub.num_warnings > 0)
        fail(d, d.err.message);

    jpeg_destroy_decompress(&d.cinfo);
    return image;
}

}  // namespace toolkit
