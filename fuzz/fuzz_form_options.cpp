// The order window's options file "nastavitev_form.vsf". Promises: a refused file gives nothing
// back; every width it gives a screen can show; what it gives, written out and read again, reads
// the same.
#include "desktop/narocilo/FormOptions.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScreenRange.h"

namespace {

bool onScreen(const std::optional<int>& width) { return !width || (*width >= 0 && *width <= ui::kMaxScreenPixels); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const narocilo::StoredFormOptions s = narocilo::parseFormOptions(bytes);
    if (!s.refusal.isEmpty()) {
        if (s.leftWidth || s.rightWidth || s.zaloga || s.prikaziPo || s.limitRows || s.autoUpdatePrice)
            fuzz::broken("a refused options file gives values back");
        return 0;
    }
    if (!onScreen(s.leftWidth) || !onScreen(s.rightWidth))
        fuzz::broken("an options file gives a width no screen shows");
    if (!s.autoUpdatePrice)
        return 0;
    // A whole file: written as the window writes it, it reads back the same.
    narocilo::FormOptions o;
    o.leftWidth = *s.leftWidth;
    o.rightWidth = *s.rightWidth;
    o.zaloga = *s.zaloga;
    o.prikaziPo = *s.prikaziPo;
    o.limitRows = *s.limitRows;
    o.autoUpdatePrice = *s.autoUpdatePrice;
    const narocilo::StoredFormOptions again = narocilo::parseFormOptions(narocilo::formatFormOptions(o));
    if (!again.refusal.isEmpty() || again.leftWidth != s.leftWidth || again.rightWidth != s.rightWidth ||
        again.zaloga != s.zaloga || again.prikaziPo != s.prikaziPo || again.limitRows != s.limitRows ||
        again.autoUpdatePrice != s.autoUpdatePrice)
        fuzz::broken("options written and read again differ", QString::fromLatin1(narocilo::formatFormOptions(o)));
    return 0;
}
