/*
 * Maps each line picture to an SVG file under :/basket/ and wraps that path in an icon.
 * linePicture builds on linePicturePath, so a picture's file name is set in this one switch only.
 */
#include "desktop/narocilo/basket/LinePictures.h"

namespace basket {

QString linePicturePath(LinePicture picture) {
    const char* name = "";
    switch (picture) {
    case LinePicture::AddToOrder: name = "dodaj-v-narocilo"; break;
    case LinePicture::RemoveFromOrder: name = "odstrani-iz-narocila"; break;
    case LinePicture::Plus: name = "kolicina-plus"; break;
    case LinePicture::Minus: name = "kolicina-minus"; break;
    case LinePicture::Prior: name = "prejsnja-postavka"; break;
    case LinePicture::Next: name = "naslednja-postavka"; break;
    case LinePicture::DeleteLine: name = "brisi-postavko"; break;
    case LinePicture::RefreshPrices: name = "osvezi-cene"; break;
    case LinePicture::Ok: name = "ok"; break;
    }
    // Each picture gives one resource file; Ok, for example, gives ":/basket/ok.svg".
    return QStringLiteral(":/basket/%1.svg").arg(QLatin1String(name));
}

QIcon linePicture(LinePicture picture) { return QIcon(linePicturePath(picture)); }

} // namespace basket
