/*
 * Opens the local database and loads the current supplier's settings from its DOBAVITELJ row.
 * supplierRow serves repeated reads of the same code from m_supplierRows, but only while a
 * SupplierStep is alive (m_supplierSteps above 0). Otherwise it reads afresh through
 * readSupplierRow, which borrows the shared qTemp and closes it on every exit. setDobavitelj
 * copies the row's columns into the F fields and turns the warehouse list into the form it takes
 * inside a quoted literal.
 */
#include "store/uDMMain.h"

#include "platform/data/FbClient.h"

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

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] <= u' ')
        ++b;
    while (e > b && s[e - 1] <= u' ')
        --e;
    return s.mid(b, e - b);
}

QString warehouseLiteral(const QString& skladisceZaloga, int skladisce) {
    QString l = trimBlanks(skladisceZaloga);
    if (l.isEmpty())
        return QStringLiteral("''%1''").arg(skladisce);
    // An apostrophe in a code is doubled, so the list cannot end the query's string literal.
    l.replace(u'\'', QStringLiteral("''"));
    l = QStringLiteral("''") + l + QStringLiteral("''");
    // Example: " 1, 2 " is trimmed to "1, 2", wrapped as "''1, 2''", stripped of blanks to
    // "''1,2''", then split into "''1'',''2''"; an empty list with warehouse 5 gives "''5''".
    l.remove(u' ');
    l.replace(u',', QStringLiteral("'',''"));
    return l;
}

std::optional<SupplierRow> TdmMain::supplierRow(int code) {
    // A code with no row is kept too (as none), so within a step a missing supplier is not queried
    // again.
    if (m_supplierSteps > 0)
        if (const auto kept = m_supplierRows.constFind(code); kept != m_supplierRows.cend())
            return *kept;
    std::optional<SupplierRow> row = readSupplierRow(code);
    if (m_supplierSteps > 0)
        m_supplierRows.insert(code, row);
    return row;
}

std::optional<SupplierRow> TdmMain::readSupplierRow(int code) {
    // The destructor closes qTemp on a normal return and when open or fromQuery throws.
    struct CloseAtEnd {
        data::Query& q;
        ~CloseAtEnd() { q.close(); }
    } closeAtEnd{qTemp};
    // qTemp may still be open from another user, and its SQL can only be replaced once it is
    // closed.
    qTemp.close();
    qTemp.setSQL(QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = :DOBAVITELJ"));
    qTemp.setParam(QStringLiteral("DOBAVITELJ"), code);
    qTemp.open();
    if (qTemp.isEmpty())
        return std::nullopt;
    return SupplierRow::fromQuery(qTemp);
}

void TdmMain::setDobavitelj(int value) {
    FDobavitelj = value;
    const std::optional<SupplierRow> row = supplierRow(value);
    if (!row) {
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
        return;
    }
    // Column by column: when one is missing, the settings loaded before it keep their new values.
    FHost = row->text("HOST");
    FPort = row->integer("PORT");
    FPartner = row->integer("PARTNER");
    FSifriranjeOD = row->integer("SIFRIRANJE_OD");
    FSifriranjeDO = row->integer("SIFRIRANJE_DO");
    FSkladisce = row->integer("SKLADISCE");
    FSkladisce_zaloga = trimBlanks(row->text("SKLADISCE_ZALOGA"));
    FProsto_C1 = trimBlanks(row->text("PROSTO_C1"));
    FProsto_C1_Color = row->text("PROSTO_C1_COLOR");
    // This must follow the read of SKLADISCE, because an empty list falls back to that warehouse.
    FSkladisce_zaloga = warehouseLiteral(FSkladisce_zaloga, FSkladisce);
    FUsername = row->text("AUSERNAME");
    FPassword = row->text("APASSWORD");
}

int TdmMain::GetNextGenID(const QString& GenName) {
    try {
        qTemp.close();
        qTemp.setSQL(QStringLiteral("SELECT GEN_ID(") + GenName + QStringLiteral(", 1 ) as NEXT_ID FROM RDB$DATABASE"));
        qTemp.open();
        return qTemp.fieldByName(QStringLiteral("NEXT_ID")).asInteger();
    } catch (const data::DbError&) {
        // Only data::DbError becomes -1; any other exception passes to the caller.
        return -1;
    }
}
