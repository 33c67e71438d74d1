// Times the picture decoder: ordinary pictures of several sizes, baseline and progressive, which
// set the time limit; files of needlessly many scans (decompression bombs), refused by the scan
// limit, beside the time the same decoding takes without limits; and the largest picture with many
// scans, where the time limit stops what the scan limit would let through.
//
//   bench_picture [runs]     (default 3: the fastest run is reported)

#include "platform/picture/Jpeg.h"
#include "tests/JpegSamples.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using jpegsamples::Options;

struct Outcome {
    double ms;
    std::string result;
};

Outcome decode(const QByteArray& file, const picture::DecodeLimits& limits) {
    QElapsedTimer t;
    t.start();
    std::string result;
    try {
        const picture::Picture p = picture::decodeJpeg(file, limits);
        result = "decoded " + std::to_string(p.width) + "x" + std::to_string(p.height);
    } catch (const picture::PictureError& e) {
        result = e.what();
    }
    return {t.nsecsElapsed() / 1e6, result};
}

Outcome best(int runs, const QByteArray& file, const picture::DecodeLimits& limits = {}) {
    Outcome fastest{1e300, {}};
    for (int i = 0; i < runs; ++i) {
        const Outcome o = decode(file, limits);
        if (o.ms < fastest.ms)
            fastest = o;
    }
    return fastest;
}

void report(const char* what, const QByteArray& file, const Outcome& o) {
    std::printf("%-52s %9.1f KB %6d scans %10.1f ms  %s\n", what, file.size() / 1024.0, jpegsamples::scanCount(file),
                o.ms, o.result.substr(0, 90).c_str());
}

Options progressive() {
    Options o;
    o.progressive = true;
    return o;
}

constexpr picture::DecodeLimits kUnlimited{1 << 30, 1 << 30};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("limits: %d scans, %d ms\n\n", picture::kMaxScans, picture::kMaxDecodeMilliseconds);

    std::printf("Ordinary pictures (fastest of %d)\n", runs);
    struct Size {
        const char* name;
        int w, h;
    };
    for (const Size s : {Size{"article 1000x1000", 1000, 1000}, Size{"phone 12 MP 4000x3000", 4000, 3000},
                         Size{"largest allowed 40 MP 7300x5400", 7300, 5400}}) {
        const picture::Picture photo = jpegsamples::photo(s.w, s.h);
        for (const bool prog : {false, true}) {
            const QByteArray file = jpegsamples::write(photo, prog ? progressive() : Options{});
            const std::string what = std::string(s.name) + (prog ? " progressive" : " baseline");
            report(what.c_str(), file, best(runs, file, kUnlimited));
        }
    }

    Options sideways;
    sideways.orientation = 6;
    const QByteArray turned = jpegsamples::write(jpegsamples::photo(4000, 3000), sideways);
    report("phone 12 MP baseline, EXIF sideways (turned)", turned, best(runs, turned, kUnlimited));
    Options cmyk;
    cmyk.colours = jpegsamples::Colours::AdobeCmyk;
    const QByteArray inks = jpegsamples::write(jpegsamples::photo(4000, 3000), cmyk);
    report("phone 12 MP baseline, CMYK (converted)", inks, best(runs, inks, kUnlimited));

    // A flat picture's scans take a few bytes each, and each still costs a pass over every block.
    std::printf("\nMany scans: a flat progressive 4000x3000 picture, its last scan repeated\n");
    const QByteArray base = jpegsamples::write(jpegsamples::quadrants(4000, 3000), progressive());
    for (const int scans : {1'000, 10'000, 100'000}) {
        const QByteArray bomb = jpegsamples::withRepeatedLastScan(base, scans);
        const std::string what = std::to_string(scans) + " scans, with the limits";
        report(what.c_str(), bomb, best(runs, bomb));
    }
    const QByteArray thousand = jpegsamples::withRepeatedLastScan(base, 1'000);
    report("1000 scans, without limits", thousand, best(1, thousand, kUnlimited));

    std::printf("\nThe largest picture, flat, progressive, its last scan repeated\n");
    const QByteArray large = jpegsamples::write(jpegsamples::quadrants(7300, 5400), progressive());
    const QByteArray atLimit = jpegsamples::withRepeatedLastScan(large, picture::kMaxScans);
    report("at the scan limit, with the limits", atLimit, best(1, atLimit));
    const QByteArray bomb = jpegsamples::withRepeatedLastScan(large, 100'000);
    report("100000 scans, with the limits", bomb, best(1, bomb));
    const QByteArray slow = jpegsamples::withRepeatedLastScan(large, 1'000);
    report("1000 scans, with the scan limit off", slow, best(1, slow, {1 << 30, picture::kMaxDecodeMilliseconds}));
    return 0;
}
