#include "platform/picture/Jpeg.h"

#include <QString>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>

namespace picture {
namespace {

// libjpeg's own error handler ends the process. This one formats the message and jumps back into
// the call, which then cleans up and reports it.
struct ErrorJump {
    jpeg_error_mgr manager; // first: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorJump*>(info->err);
    info->err->format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

// Warnings (corrupt data that libjpeg works around) are of no use to a caller that gets the
// whole file or an error.
void keepQuiet(j_common_ptr) {}

// The compressed bytes go into a buffer that grows with malloc and realloc, so that the error path
// can always free it (libjpeg's own memory destination loses track of its buffer on an error).
struct Output {
    jpeg_destination_mgr manager; // first: libjpeg sees only this part
    unsigned char* data;
    size_t capacity;
    size_t used;
};

constexpr size_t kFirstOutput = 64 * 1024;

void startOutput(j_compress_ptr info) {
    auto* out = reinterpret_cast<Output*>(info->dest);
    out->data = static_cast<unsigned char*>(std::malloc(kFirstOutput));
    if (!out->data)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    out->capacity = kFirstOutput;
    out->manager.next_output_byte = out->data;
    out->manager.free_in_buffer = out->capacity;
}

// Called when the whole buffer is full.
boolean growOutput(j_compress_ptr info) {
    auto* out = reinterpret_cast<Output*>(info->dest);
    const size_t grown = out->capacity * 2;
    auto* data = static_cast<unsigned char*>(std::realloc(out->data, grown));
    if (!data)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 2); // the old buffer is still ours to free
    out->data = data;
    out->manager.next_output_byte = data + out->capacity;
    out->manager.free_in_buffer = grown - out->capacity;
    out->capacity = grown;
    return TRUE;
}

void endOutput(j_compress_ptr info) {
    auto* out = reinterpret_cast<Output*>(info->dest);
    out->used = out->capacity - out->manager.free_in_buffer;
}

// Everything libjpeg changes while it works lives here, in the caller's frame, so that nothing the
// error path reads is a local of the function that called setjmp.
struct Job {
    jpeg_compress_struct info;
    ErrorJump error;
    Output output;
};

// Plain C from here on: no object with a destructor is alive across the setjmp. True with the file
// in job->output.data (the caller frees it with free()); false with the message in job->error.
bool compress(Job* job, const unsigned char* rgb, int width, int height, int quality) {
    std::memset(job, 0, sizeof *job);
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = jumpBack;
    job->error.manager.output_message = keepQuiet;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_compress(&job->info);
        std::free(job->output.data);
        job->output.data = nullptr;
        return false;
    }
    jpeg_create_compress(&job->info);
    job->output.manager.init_destination = startOutput;
    job->output.manager.empty_output_buffer = growOutput;
    job->output.manager.term_destination = endOutput;
    job->info.dest = &job->output.manager;

    job->info.image_width = JDIMENSION(width);
    job->info.image_height = JDIMENSION(height);
    job->info.input_components = 3;
    job->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job->info);
    jpeg_set_quality(&job->info, quality, TRUE);
    jpeg_start_compress(&job->info, TRUE);
    const size_t stride = size_t(width) * 3;
    while (job->info.next_scanline < job->info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb + stride * job->info.next_scanline);
        jpeg_write_scanlines(&job->info, &row, 1);
    }
    jpeg_finish_compress(&job->info);
    jpeg_destroy_compress(&job->info);
    return true;
}

// The decoding counterpart of Job.
struct ReadJob {
    jpeg_decompress_struct info;
    ErrorJump error;
    unsigned char* pixels; // malloc'ed RGB, width * height * 3
    int width;
    int height;
    bool tooLarge;
};

// Plain C as compress(). True with the pixels in job->pixels (the caller frees them with free());
// false with the message in job->error, or with job->tooLarge set.
bool decompress(ReadJob* job, const unsigned char* data, unsigned long size) {
    std::memset(job, 0, sizeof *job);
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = jumpBack;
    job->error.manager.output_message = keepQuiet;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_decompress(&job->info);
        std::free(job->pixels);
        job->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&job->info);
    jpeg_mem_src(&job->info, data, size);
    jpeg_read_header(&job->info, TRUE);
    job->info.out_color_space = JCS_RGB; // a CMYK file is refused by libjpeg with its message
    jpeg_calc_output_dimensions(&job->info);
    if (qint64(job->info.output_width) * job->info.output_height > kMaxDecodedPixels) {
        job->width = int(job->info.output_width);
        job->height = int(job->info.output_height);
        job->tooLarge = true;
        jpeg_destroy_decompress(&job->info);
        return false;
    }
    jpeg_start_decompress(&job->info);
    job->width = int(job->info.output_width);
    job->height = int(job->info.output_height);
    const size_t stride = size_t(job->width) * 3;
    job->pixels = static_cast<unsigned char*>(std::malloc(stride * size_t(job->height) + 1));
    if (!job->pixels)
        ERREXIT1(&job->info, JERR_OUT_OF_MEMORY, 3);
    while (job->info.output_scanline < job->info.output_height) {
        JSAMPROW target = job->pixels + stride * job->info.output_scanline;
        jpeg_read_scanlines(&job->info, &target, 1);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    return true;
}

} // namespace

Picture decodeJpeg(const QByteArray& file) {
    ReadJob job;
    if (!decompress(&job, reinterpret_cast<const unsigned char*>(file.constData()), static_cast<unsigned long>(file.size()))) {
        if (job.tooLarge)
            throw PictureError(QStringLiteral("Slika %1 × %2 je prevelika za prikaz.")
                                   .arg(job.width)
                                   .arg(job.height)
                                   .toStdString());
        throw PictureError(QStringLiteral("Slike ni mogoče prebrati: %1")
                               .arg(QString::fromLocal8Bit(job.error.message))
                               .toStdString());
    }
    Picture picture{job.width, job.height,
                    QByteArray(reinterpret_cast<const char*>(job.pixels), qsizetype(job.width) * job.height * 3)};
    std::free(job.pixels);
    return picture;
}

QByteArray encodeJpeg(const Picture& picture, int quality) {
    // A size libjpeg cannot hold (none, or too large) is libjpeg's to refuse.
    if (picture.width < 0 || picture.height < 0)
        throw PictureError(QStringLiteral("Slika velikosti %1 × %2 ni mogoča.")
                               .arg(picture.width)
                               .arg(picture.height)
                               .toStdString());
    const qsizetype expected = qsizetype(picture.width) * picture.height * 3;
    if (picture.rgb.size() != expected)
        throw PictureError(QStringLiteral("Slika %1 × %2 potrebuje %3 bajtov barv, ima pa %4.")
                               .arg(picture.width)
                               .arg(picture.height)
                               .arg(expected)
                               .arg(picture.rgb.size())
                               .toStdString());
    if (quality < 1 || quality > 100)
        throw PictureError(QStringLiteral("Kakovost JPEG %1 ni med 1 in 100.").arg(quality).toStdString());

    Job job;
    if (!compress(&job, reinterpret_cast<const unsigned char*>(picture.rgb.constData()), picture.width,
                  picture.height, quality))
        throw PictureError(QStringLiteral("Slike ni mogoče zapisati kot JPEG: %1")
                               .arg(QString::fromLocal8Bit(job.error.message))
                               .toStdString());
    QByteArray file(reinterpret_cast<const char*>(job.output.data), qsizetype(job.output.used));
    std::free(job.output.data);
    return file;
}

} // namespace picture
