#pragma once
// The order window's options file "nastavitev_form.vsf": seven lines, each ended by CR LF: the
// widths of the left, middle and right panel in pixels, "Samo artikli z zalogo" ("-1" checked,
// "0" not), the grouping item (0 groups, 1 merchandise groups, -1 none), "Prikaži samo prvih
// 10.000 artiklov" and "Avtomatsko osveži ceno pri prenosu v naročilo".

#include <QByteArray>
#include <QString>
#include <optional>

namespace narocilo {

struct FormOptions {
    int leftWidth = 315;
    int middleWidth = 0;
    int rightWidth = 389;
    bool zaloga = false;
    int prikaziPo = 0;
    bool limitRows = true;
    bool autoUpdatePrice = false;
};

// The file's bytes for these options.
QByteArray formatFormOptions(const FormOptions& options);

// What a file gives back, in the order it is applied: line 1, line 3, then lines 4 to 7 (line 2
// is not read: the middle panel takes the width the other two leave). Reading stops at the first
// line that is missing or not a decimal integer; that value and those after it stay empty. A flag
// is true for any number but 0; a grouping item beyond the int range is -1 (none).
// A panel width below 0 or above what a screen shows (ui::kMaxScreenPixels) refuses the file
// whole: refusal says why, and every value stays empty.
struct StoredFormOptions {
    QString refusal;
    std::optional<int> leftWidth;
    std::optional<int> rightWidth;
    std::optional<bool> zaloga;
    std::optional<int> prikaziPo;
    std::optional<bool> limitRows;
    std::optional<bool> autoUpdatePrice;
};
StoredFormOptions parseFormOptions(const QByteArray& bytes);

} // namespace narocilo
