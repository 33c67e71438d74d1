#include "store/uDMMain.h"

#include "platform/data/FbClient.h"

TdmMain* dmMain = nullptr;

namespace {
const QString kPassword = QStringLiteral("quillbark");
}

TdmMain::TdmMain(QObject* parent) : QObject(parent) {}

void TdmMain::DataModuleCreate(const QString& programFolder, const QStringList& arguments) {
    data::ConnectionParams p;
    p.libraryPath = data::engineLibraryPath(programFolder);
    p.database = arguments.isEmpty() ? programFolder + QStringLiteral("DERIDU2D.FDB") : arguments.first();
    p.user = QStringLiteral("SYSDBA");
    p.password = kPassword;
    p.charset = QStringLiteral("WIN1250");
    ADConnection.setParams(p);
    ADConnection.open();
}

QString TrimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.mid(b, e - b);
}

QString SkladisceLiteral(const QString& skladisceZaloga, int skladisce) {
    QString l = TrimBlanks(skladisceZaloga);
    if (l.isEmpty())
        return QStringLiteral("''%1''").arg(skladisce);
    // An apostrophe in a code is doubled, so the list cannot end the query's string literal.
    l.replace(u'\'', QStringLiteral("''"));
    l = QStringLiteral("''") + l + QStringLiteral("''");
    l.remove(u' ');
    l.replace(u',', QStringLiteral("'',''"));
    return l;
}

bool TdmMain::readSupplierRow(int code, const std::function<void(const data::Query&)>& read) {
    struct CloseAtEnd {
        data::Query& q;
        ~CloseAtEnd() { q.close(); }
    } closeAtEnd{qTemp};
    qTemp.close();
    qTemp.setSQL(QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = :DOBAVITELJ"));
    qTemp.setParam(QStringLiteral("DOBAVITELJ"), code);
    qTemp.open();
    if (qTemp.isEmpty())
        return false;
    read(qTemp);
    return true;
}

void TdmMain::setDobavitelj(int value) {
    FDobavitelj = value;
    const bool found = readSupplierRow(value, [this](const data::Query& q) {
        FHost = q.fieldByName(QStringLiteral("HOST")).asString();
        FPort = q.fieldByName(QStringLiteral("PORT")).asInteger();
        FPartner = q.fieldByName(QStringLiteral("PARTNER")).asInteger();
        FSifriranjeOD = q.fieldByName(QStringLiteral("SIFRIRANJE_OD")).asInteger();
        FSifriranjeDO = q.fieldByName(QStringLiteral("SIFRIRANJE_DO")).asInteger();
        FSkladisce = q.fieldByName(QStringLiteral("SKLADISCE")).asInteger();
        FSkladisce_zaloga = TrimBlanks(q.fieldByName(QStringLiteral("SKLADISCE_ZALOGA")).asString());
        FProsto_C1 = TrimBlanks(q.fieldByName(QStringLiteral("PROSTO_C1")).asString());
        FProsto_C1_Color = q.fieldByName(QStringLiteral("PROSTO_C1_COLOR")).asString();
        FSkladisce_zaloga = SkladisceLiteral(FSkladisce_zaloga, FSkladisce);
        FUsername = q.fieldByName(QStringLiteral("AUSERNAME")).asString();
        FPassword = q.fieldByName(QStringLiteral("APASSWORD")).asString();
    });
    if (!found) {
        // A code without a record keeps nothing of the supplier before it: no call, refresh or
        // display may use another supplier's server, account or settings.
        FHost.clear();
        FPort = 0;
        FPartner = 0;
        FSifriranjeOD = 0;
        FSifriranjeDO = 0;
        FSkladisce = 0;
        FSkladisce_zaloga.clear();
        FProsto_C1.clear();
        FProsto_C1_Color.clear();
        FUsername.clear();
        FPassword.clear();
    }
}

int TdmMain::GetNextGenID(const QString& GenName) {
    try {
        qTemp.close();
        qTemp.setSQL(QStringLiteral("SELECT GEN_ID(") + GenName + QStringLiteral(", 1 ) as NEXT_ID FROM RDB$DATABASE"));
        qTemp.open();
        return qTemp.fieldByName(QStringLiteral("NEXT_ID")).asInteger();
    } catch (const data::DbError&) {
        return -1;
    }
}
