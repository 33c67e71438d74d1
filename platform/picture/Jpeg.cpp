#include "platform/picture/Jpeg.h"

#include "platform/picture/Orientation.h"

#include <QLocale>
#include <QString>
#include <chrono>
#include <csetjmp>
#include <cstdint>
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

// libjpeg's text output of warnings and traces goes nowhere: a caller gets a picture or an error.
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

// Why a decoding stopped before libjpeg had a reason to.
enum class Refusal { None, TooLarge, TooManyScans, TooSlow };

// The decoding counterpart of Job. info comes first: libjpeg's callbacks get a pointer to it and
// reach the rest of the job through it.
struct ReadJob {
    jpeg_decompress_struct info;
    ErrorJump error;
    jpeg_progress_mgr progress;
    int maxScans;
    int maxMilliseconds;
    std::int64_t startNs;
    std::int64_t elapsedNs; // when refused as too slow
    unsigned char* pixels;  // malloc'ed RGB, width * height * 3
    unsigned char* cmykRow; // malloc'ed, width * 4, for a CMYK or YCCK file
    int width;
    int height;
    int scans;       // when refused for its scans
    int orientation; // EXIF, 1 to 8
    bool cutShort;
    Refusal refusal;
};

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void refuse(ReadJob* job, Refusal why) {
    job->refusal = why;
    std::longjmp(job->error.jump, 1);
}

// libjpeg calls this at every row of every scan it reads and of the picture it writes out, so a
// file of many scans, or one that takes long, stops soon after it passes a limit.
void watch(j_common_ptr common) {
    auto* job = reinterpret_cast<ReadJob*>(common);
    if (job->info.input_scan_number > job->maxScans) {
        job->scans = job->info.input_scan_number;
        refuse(job, Refusal::TooManyScans);
    }
    const std::int64_t elapsed = nowNs() - job->startNs;
    if (elapsed >= std::int64_t(job->maxMilliseconds) * 1'000'000) {
        job->elapsedNs = elapsed;
        refuse(job, Refusal::TooSlow);
    }
}

// Warnings are corrupt data that libjpeg works around; of them only the early end of the file is
// told to the user, as an incomplete picture.
void noteWarning(j_common_ptr common, int level) {
    if (level >= 0)
        return; // a trace message
    ++common->err->num_warnings;
    if (common->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ReadJob*>(common)->cutShort = true;
}

void readOrientation(ReadJob* job) {
    for (jpeg_saved_marker_ptr m = job->info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const int o = exifOrientation(QByteArray::fromRawData(reinterpret_cast<const char*>(m->data),
                                                                  qsizetype(m->data_length)));
            if (o != 1) {
                job->orientation = o;
                return;
            }
        }
}

// One row of CMYK as libjpeg gives it (YCCK comes converted to CMYK) into RGB. Files with an Adobe
// marker, which is what Photoshop, ImageMagick and Pillow write, store the inks inverted (0 is full
// ink); a file without one stores them as they are.
void cmykToRgb(const unsigned char* cmyk, unsigned char* rgb, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned c = inverted ? cmyk[i] : 255u - cmyk[i];
            rgb[i] = static_cast<unsigned char>((c * k + 127) / 255);
        }
    }
}

// Plain C as compress(). True with the pixels in job->pixels (the caller frees them with free());
// false with the message in job->error, or with job->refusal set.
bool decompress(ReadJob* job, const unsigned char* data, unsigned long size, const DecodeLimits& limits) {
    std::memset(job, 0, sizeof *job);
    job->maxScans = limits.maxScans;
    job->maxMilliseconds = limits.maxMilliseconds;
    job->startNs = nowNs();
    job->orientation = 1;
    job->info.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = jumpBack;
    job->error.manager.output_message = keepQuiet;
    job->error.manager.emit_message = noteWarning;
    if (setjmp(job->error.jump)) {
        jpeg_destroy_decompress(&job->info);
        std::free(job->pixels);
        std::free(job->cmykRow);
        job->pixels = nullptr;
        job->cmykRow = nullptr;
        return false;
    }
    jpeg_create_decompress(&job->info);
    job->progress.progress_monitor = watch;
    job->info.progress = &job->progress;
    jpeg_mem_src(&job->info, data, size);
    jpeg_save_markers(&job->info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&job->info, TRUE);
    readOrientation(job);
    const bool cmyk = job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK;
    job->info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB; // libjpeg converts neither to RGB
    jpeg_calc_output_dimensions(&job->info);
    job->width = int(job->info.output_width);
    job->height = int(job->info.output_height);
    if (qint64(job->info.output_width) * job->info.output_height > kMaxDecodedPixels)
        refuse(job, Refusal::TooLarge);
    jpeg_start_decompress(&job->info);
    const size_t stride = size_t(job->width) * 3;
    job->pixels = static_cast<unsigned char*>(std::malloc(stride * size_t(job->height) + 1));
    if (cmyk)
        job->cmykRow = static_cast<unsigned char*>(std::malloc(size_t(job->width) * 4 + 1));
    if (!job->pixels || (cmyk && !job->cmykRow))
        ERREXIT1(&job->info, JERR_OUT_OF_MEMORY, 3);
    while (job->info.output_scanline < job->info.output_height) {
        unsigned char* row = job->pixels + stride * job->info.output_scanline;
        JSAMPROW target = cmyk ? job->cmykRow : row;
        if (jpeg_read_scanlines(&job->info, &target, 1) == 1 && cmyk)
            cmykToRgb(job->cmykRow, row, job->width, job->info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&job->info);
    jpeg_destroy_decompress(&job->info);
    std::free(job->cmykRow);
    job->cmykRow = nullptr;
    return true;
}

} // namespace

Picture decodeJpeg(const QByteArray& file, const DecodeLimits& limits) {
    ReadJob job;
    if (!decompress(&job, reinterpret_cast<const unsigned char*>(file.constData()), static_cast<unsigned long>(file.size()),
                    limits)) {
        switch (job.refusal) {
        case Refusal::TooLarge:
            throw PictureError(QStringLiteral("Slika %1 × %2 je prevelika za prikaz.")
                                   .arg(job.width)
                                   .arg(job.height)
                                   .toStdString());
        case Refusal::TooManyScans:
            throw PictureError(QStringLiteral("Slike ni mogoče prikazati: zapisana je v več kot %1 prehodih, toliko "
                                              "pa jih ne zapiše noben fotoaparat ali program za slike.")
                                   .arg(job.maxScans)
                                   .toStdString());
        case Refusal::TooSlow:
            throw PictureError(QStringLiteral("Slike ni mogoče prikazati: branje je bilo ustavljeno po %1 s, ker traja "
                                              "veliko dlje kot pri običajni sliki.")
                                   .arg(QLocale().toString(double(job.elapsedNs) / 1e9, 'f', 1))
                                   .toStdString());
        case Refusal::None:
            break;
        }
        // A file that ended early fails on whatever stood where its end was: say the cause first.
        throw PictureError((job.cutShort ? QStringLiteral("Slike ni mogoče prebrati, ker je datoteka nepopolna: %1")
                                         : QStringLiteral("Slike ni mogoče prebrati: %1"))
                               .arg(QString::fromLocal8Bit(job.error.message))
                               .toStdString());
    }
    Picture picture{job.width, job.height,
                    QByteArray(reinterpret_cast<const char*>(job.pixels), qsizetype(job.width) * job.height * 3),
                    job.cutShort};
    std::free(job.pixels);
    return upright(std::move(picture), job.orientation);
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
