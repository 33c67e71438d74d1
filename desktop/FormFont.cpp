/*
 * Holds the family the windows draw in and scales their designed sizes to it: installFormFace
 * loads Tahoma's files only when the system lacks the family and then goes through useFormFace,
 * which stores the family for formFont and formFamily and sets ui::setDesignScale from faceScale's
 * comparison with Tahoma's own measures.
 */
#include "desktop/FormFont.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

namespace {

const QString kDesigned = QStringLiteral("Tahoma");

// Tahoma's measures at 1000 pixels, unhinted: the advance of kSample and the line height.
const QString kSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
constexpr double kTahomaSampleAdvance = 33950.0;
constexpr double kTahomaHeight = 972.0;

QString g_family = kDesigned;

// Asks which family the font matcher actually resolved, not which one was requested.
bool isDesigned(const QFont& font) {
    return QFontInfo(font).family().compare(kDesigned, Qt::CaseInsensitive) == 0;
}

} // namespace

bool installFormFace(const QString& folder) {
    if (!QFontDatabase::families().contains(kDesigned, Qt::CaseInsensitive)) {
        const QDir dir(folder);
        for (const char* file : {"tahoma.ttf", "tahomabd.ttf"})
            QFontDatabase::addApplicationFont(dir.filePath(QLatin1String(file)));
    }
    useFormFace(kDesigned);
    return isDesigned(QFont(kDesigned));
}

ui::DesignScale faceScale(const QString& family) {
    QFont font(family);
    if (isDesigned(font))
        return {};
    // Measured at 1000 pixels unhinted, as the constants were; e.g. a sample advance of 37345
    // gives 37345 / 33950 = 1.1 as the width ratio.
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF m(font);
    return {qMax(1.0, m.horizontalAdvance(kSample) / kTahomaSampleAdvance), qMax(1.0, m.height() / kTahomaHeight)};
}

void useFormFace(const QString& family) {
    g_family = family;
    ui::setDesignScale(faceScale(family));
}

QString formFamily() { return g_family; }

QFont formFont(int pixels, bool bold) {
    QFont font(g_family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}
