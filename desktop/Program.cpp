#include "desktop/Program.h"

#include "desktop/FormFont.h"

#include "platform/ui/MessageBoxes.h"
#include "platform/ui/WheelGuard.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace program {
namespace {

// Debian's Slovenian catalog of Qt still files some texts under the contexts that older Qt
// versions used: the standard buttons ("Cancel", "OK", "Open") under QDialogButtonBox instead of
// QPlatformTheme, and the context menu of multi-line text fields under QLineEdit instead of
// QWidgetTextControl. This translator looks them up there.
class MovedContexts : public QTranslator {
public:
    MovedContexts(const QTranslator& catalog, QObject* parent) : QTranslator(parent), m_catalog(catalog) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        static const std::pair<const char*, const char*> moved[] = {{"QPlatformTheme", "QDialogButtonBox"},
                                                                   {"QWidgetTextControl", "QLineEdit"}};
        for (const auto& [now, before] : moved)
            if (qstrcmp(context, now) == 0)
                return m_catalog.translate(before, sourceText, disambiguation, n);
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_catalog;
};

} // namespace

QString caption() {
    return QStringLiteral("Kvoro B2B (v. 1.3)");
}

QIcon icon() {
    QIcon icon;
    for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/desktop/images/program-%1.png").arg(size), QSize(size, size));
    return icon;
}

bool installQtTranslations(QCoreApplication& app) {
    auto* catalog = new QTranslator(&app);
    if (!catalog->load(QLocale(QLocale::Slovenian, QLocale::Slovenia), QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete catalog;
        return false;
    }
    QCoreApplication::installTranslator(catalog);
    QCoreApplication::installTranslator(new MovedContexts(*catalog, catalog));
    return true;
}

void applyHabits(QApplication& app) {
    installQtTranslations(app);
    installFormFace();
    QApplication::setWindowIcon(icon());
    ui::setProgramCaption(caption());
    ui::guardWheelOnEditors(app);
}

} // namespace program
