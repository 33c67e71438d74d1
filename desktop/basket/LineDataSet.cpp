/*
 * Builds the basket's line dataset and the operations callers run on it. setUpLines gives the
 * lines their query, lookup fields that copy each line's article data from the articles dataset by
 * matching SIFRA, and calculated fields that one handler fills per row through computeLineValues.
 * That handler resolves its columns by name on its first call and reads reportedRecNo, so a row
 * being inserted is numbered differently. addArticle, setQuantity and quantityOf act on the
 * current row, and the first two post each change at once. totalsOf sums the stored and calculated
 * values over every row.
 */
#include "desktop/basket/LineDataSet.h"

#include "desktop/basket/LineValues.h"
#include "desktop/basket/Quantity.h"

namespace basket {
namespace {

using data::FieldType;

// One lookup field of the lines: its name, type and size on the line, and the articles' field
// whose value it takes for the line's SIFRA.
struct Lookup {
    const char* field;
    FieldType type;
    // Text length for String fields; 0 for the numeric ones.
    int size;
    const char* articleField;
};

// Each entry becomes a lookup field in setUpLines. prodajna_cena, rabat, Zaloga and StopnjaDDV are
// also read back by name in the calculated-field handler, so renaming one here breaks that
// handler.
const Lookup lookups[] = {
    {"NAZIV_ART", FieldType::String, 255, "NAZIV"},
    {"prodajna_cena", FieldType::Float, 0, "PRODAJNA_CENA"},
    {"Zaloga", FieldType::Float, 0, "ZALOGA"},
    {"Enota", FieldType::String, 20, "ENOTA"},
    {"StopnjaDDV", FieldType::Integer, 0, "STOPNJA_DDV"},
    {"rabat", FieldType::Float, 0, "RABAT"},
    {"RABAT_ART_KUP", FieldType::Integer, 0, "RABAT_ART_KUP"},
    {"NAZIV2_ART", FieldType::String, 255, "NAZIV2"},
};

// A null value counts as 0, so sums and calculations never see a null.
double numberAt(const data::DataSet& ds, int row, int field) {
    const QVariant& v = ds.value(row, field);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

// The lines of one order, chosen by the ID_ZJ_NAR_KUPCI parameter. The AUTO_ID order keeps the row
// positions, and the RecNo built from them, stable between opens.
QString linesSql() {
    return QStringLiteral(
        "select n.AUTO_ID, n.ID_ZJ_NAR_KUPCI, n.SIFRA, n.DATUM, n.KOLICINA, n.ATEXT , n.KOLICINA_DOBAVLJENA, "
        "n.PREDVID_DOBAVA\n"
        "from ZJ_NAR_KUPCI_KNJ n\n"
        "where n.ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI\n"
        "order by n.AUTO_ID");
}

// Every article of one supplier. The query ends in line breaks so that articleRowSql can append a
// further condition after it.
QString articleLookupSql() {
    return QStringLiteral("select a.SIFRA_DOBAVITELJ, a.sifra, a.Naziv, a.Naziv2, a.PRODAJNA_CENA, a.STOPNJA_DDV, "
                          "a.ENOTA, a.ZALOGA, a.RABAT, a.RABAT_ART_KUP from ZJ_ARTIKEL a\r\n"
                          "WHERE a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\r\n"
                          "\r\n");
}

// The same query narrowed to one article code, for re-reading a single row.
QString articleRowSql() { return articleLookupSql() + QStringLiteral("AND a.SIFRA = :SIFRA"); }

void setUpLines(data::DataSet& lines, data::DataSet& articles) {
    lines.setQuery(linesSql(), QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {QStringLiteral("AUTO_ID")});
    for (const Lookup& l : lookups)
        lines.addLookupField({QLatin1String(l.field), l.type, l.size}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QLatin1String(l.articleField));
    // None of these fields is stored. The handler below sets all twelve of them, the ten Float and
    // the two Integer ones, on every row it calculates.
    for (const char* name : {"prodajna_cena_z_ddv", "prodajna_vrednost", "prodajna_vrednost_z_ddv", "cena",
                             "cena_z_ddv", "vrednost", "vrednost_z_ddv", "CenaRabat", "RazlikaZaloga",
                             "StopnjaDDVOpis"})
        lines.addCalculatedField({QLatin1String(name), FieldType::Float, 0});
    for (const char* name : {"ZalogaBool", "RecNo"})
        lines.addCalculatedField({QLatin1String(name), FieldType::Integer, 0});

    // The field indexes are known once the dataset is open; the handler looks them up then.
    struct Columns {
        int kolicina = -1, cena = -1, rabat = -1, zaloga = -1, ddv = -1;
    };
    // The cache is shared, so copies of the handler all fill and use one cache. It starts at -1
    // and is filled on the first calculation.
    auto columns = std::make_shared<Columns>();
    data::DataSet* ds = &lines;
    lines.setCalcFields([ds, columns](data::CalcRow& r) {
        // KOLICINA stands for all five columns: while it is unresolved, all of them are looked up
        // again.
        if (columns->kolicina < 0) {
            columns->kolicina = ds->fieldIndex(QStringLiteral("KOLICINA"));
            columns->cena = ds->fieldIndex(QStringLiteral("prodajna_cena"));
            columns->rabat = ds->fieldIndex(QStringLiteral("rabat"));
            columns->zaloga = ds->fieldIndex(QStringLiteral("Zaloga"));
            columns->ddv = ds->fieldIndex(QStringLiteral("StopnjaDDV"));
        }
        const int row = r.row();
        LineInputs in;
        in.quantity = numberAt(*ds, row, columns->kolicina);
        in.price = numberAt(*ds, row, columns->cena);
        in.discount = numberAt(*ds, row, columns->rabat);
        in.stock = numberAt(*ds, row, columns->zaloga);
        // The value is read with toInt, so a null StopnjaDDV gives vat class 0.
        in.vatClass = ds->value(row, columns->ddv).toInt();
        // The row being inserted reports 0 here; see reportedRecNo.
        in.reportedRecNo = reportedRecNo(*ds, row);
        const LineValues v = computeLineValues(in);
        r.setValue(QStringLiteral("RazlikaZaloga"), v.RazlikaZaloga);
        r.setValue(QStringLiteral("CenaRabat"), v.CenaRabat);
        r.setValue(QStringLiteral("ZalogaBool"), v.ZalogaBool);
        r.setValue(QStringLiteral("StopnjaDDVOpis"), v.StopnjaDDVOpis);
        r.setValue(QStringLiteral("prodajna_vrednost"), v.prodajna_vrednost);
        r.setValue(QStringLiteral("prodajna_cena_z_ddv"), v.prodajna_cena_z_ddv);
        r.setValue(QStringLiteral("prodajna_vrednost_z_ddv"), v.prodajna_vrednost_z_ddv);
        r.setValue(QStringLiteral("cena"), v.cena);
        r.setValue(QStringLiteral("vrednost"), v.vrednost);
        r.setValue(QStringLiteral("cena_z_ddv"), v.cena_z_ddv);
        r.setValue(QStringLiteral("vrednost_z_ddv"), v.vrednost_z_ddv);
        r.setValue(QStringLiteral("RecNo"), v.RecNo);
    });
}

// Rows count from 1, except that the row at the cursor reports 0 while an insert is under way.
// Example: row 4 gives 5, but gives 0 while an insert is at recNo 4.
int reportedRecNo(const data::DataSet& lines, int row) {
    return lines.state() == data::DataSetState::Insert && row == lines.recNo() ? 0 : row + 1;
}

// The same as reportedRecNo, except that the inserting row shows as position 1 instead of 0.
int linePosition(const data::DataSet& lines, int row) {
    const int reported = reportedRecNo(lines, row);
    return reported == 0 ? 1 : reported;
}

// Returns the first row whose SIFRA text equals code exactly, or -1 when there is none. It scans
// every line each call.
int findLine(const data::DataSet& lines, const QString& code) {
    const int sifra = lines.fieldIndex(QStringLiteral("SIFRA"));
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.value(row, sifra).toString() == code)
            return row;
    return -1;
}

// An article already on the order gets its quantity stepped by 1 on its existing line, so a code
// stays on one line. moveTo comes first so that quantityOf reads that line. A new line starts at
// quantity 1. Both paths post before returning.
void addArticle(data::DataSet& lines, const QString& code) {
    const int row = findLine(lines, code);
    if (row >= 0) {
        lines.moveTo(row);
        lines.edit();
        lines.setFieldValue(QStringLiteral("KOLICINA"), steppedQuantity(quantityOf(lines), 1));
    } else {
        lines.append();
        lines.setFieldValue(QStringLiteral("SIFRA"), code);
        lines.setFieldValue(QStringLiteral("KOLICINA"), 1.0);
    }
    lines.post();
}

// Acts on the current row; the caller positions the dataset first.
void setQuantity(data::DataSet& lines, double quantity) {
    lines.edit();
    lines.setFieldValue(QStringLiteral("KOLICINA"), quantity);
    lines.post();
}

// The current row's quantity; a null quantity counts as 0.
double quantityOf(const data::DataSet& lines) {
    const QVariant v = lines.fieldByName(QStringLiteral("KOLICINA")).value();
    return v.isNull() ? 0.0 : v.toDouble();
}

// An inactive dataset yields a default LineTotals. Otherwise the stored and calculated values of
// every row are summed, and count is the row count.
LineTotals totalsOf(const data::DataSet& lines) {
    LineTotals t;
    if (!lines.isActive())
        return t;
    const int kolicina = lines.fieldIndex(QStringLiteral("KOLICINA"));
    const int prodajna = lines.fieldIndex(QStringLiteral("prodajna_vrednost"));
    const int vrednost = lines.fieldIndex(QStringLiteral("vrednost"));
    const int zDdv = lines.fieldIndex(QStringLiteral("vrednost_z_ddv"));
    for (int row = 0; row < lines.recordCount(); ++row) {
        t.KOLICINA += numberAt(lines, row, kolicina);
        t.prodajna_vrednost += numberAt(lines, row, prodajna);
        t.vrednost += numberAt(lines, row, vrednost);
        t.vrednost_z_ddv += numberAt(lines, row, zDdv);
    }
    t.count = lines.recordCount();
    return t;
}

} // namespace basket
