/*
 * Builds the order lines dataset on top of a supplier's article dataset. setUpLines gives the
 * lines their statement, eight fields looked up by SIFRA in the articles, and twelve calculated
 * fields. Its handler feeds each row's quantity, price, discount, stock and VAT class to
 * computeLineValues. The line operations then move, edit and post rows of that same dataset, and
 * totalsOf sums the calculated amounts for the footer. setUpLines must run before the lines are
 * opened, and the articles must stay alive while the lines look values up in them.
 */
#include "desktop/narocilo/basket/LineDataSet.h"

#include "desktop/narocilo/basket/LineValues.h"
#include "desktop/narocilo/basket/Quantity.h"

namespace basket {
namespace {

using data::FieldType;

// One looked-up field of the lines: its name, type and size in the lines, and the article column
// it copies.
struct Lookup {
    const char* field;
    FieldType type;
    int size;
    const char* articleField;
};

// Each of these is matched line SIFRA to article SIFRA in setUpLines; only the string fields give
// a size, and the others give 0.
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

// A NULL cell reads as 0, so an empty looked-up price, discount or stock enters the calculations
// as 0.
double numberAt(const data::DataSet& ds, int row, int field) {
    const QVariant& v = ds.value(row, field);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

// The order by AUTO_ID is the order that the positions from reportedRecNo number.
QString linesSql() {
    return QStringLiteral(
        "select n.AUTO_ID, n.ID_ZJ_NAR_KUPCI, n.SIFRA, n.DATUM, n.KOLICINA, n.ATEXT , n.KOLICINA_DOBAVLJENA, "
        "n.PREDVID_DOBAVA\n"
        "from ZJ_NAR_KUPCI_KNJ n\n"
        "where n.ID_ZJ_NAR_KUPCI = :ID_ZJ_NAR_KUPCI\n"
        "order by n.AUTO_ID");
}

// The statement ends in blank lines so that articleRowSql can append its AND condition to it.
QString articleLookupSql() {
    return QStringLiteral("select a.SIFRA_DOBAVITELJ, a.sifra, a.Naziv, a.Naziv2, a.PRODAJNA_CENA, a.STOPNJA_DDV, "
                          "a.ENOTA, a.ZALOGA, a.RABAT, a.RABAT_ART_KUP from ZJ_ARTIKEL a\r\n"
                          "WHERE a.SIFRA_DOBAVITELJ = :SIFRA_DOBAVITELJ\r\n"
                          "\r\n");
}

QString articleRowSql() { return articleLookupSql() + QStringLiteral("AND a.SIFRA = :SIFRA"); }

void setUpLines(data::DataSet& lines, data::DataSet& articles) {
    lines.setQuery(linesSql(), QStringLiteral("ZJ_NAR_KUPCI_KNJ"), {QStringLiteral("AUTO_ID")});
    for (const Lookup& l : lookups)
        lines.addLookupField({QLatin1String(l.field), l.type, l.size}, QStringLiteral("SIFRA"), &articles,
                             QStringLiteral("SIFRA"), QLatin1String(l.articleField));
    // Ten of the calculated fields are floats, StopnjaDDVOpis among them; lineCellText formats its
    // value as a rate.
    for (const char* name : {"prodajna_cena_z_ddv", "prodajna_vrednost", "prodajna_vrednost_z_ddv", "cena",
                             "cena_z_ddv", "vrednost", "vrednost_z_ddv", "CenaRabat", "RazlikaZaloga",
                             "StopnjaDDVOpis"})
        lines.addCalculatedField({QLatin1String(name), FieldType::Float, 0});
    for (const char* name : {"ZalogaBool", "RecNo"})
        lines.addCalculatedField({QLatin1String(name), FieldType::Integer, 0});

    // The field indexes are known once the dataset is open; the handler looks them up then, and
    // again only if the fields were made anew.
    struct Columns {
        int fieldCount = -1;
        int kolicina = -1, cena = -1, rabat = -1, zaloga = -1, ddv = -1;
        int RazlikaZaloga = -1, CenaRabat = -1, ZalogaBool = -1, StopnjaDDVOpis = -1, prodajna_vrednost = -1,
            prodajna_cena_z_ddv = -1, prodajna_vrednost_z_ddv = -1, cena_out = -1, vrednost = -1, cena_z_ddv = -1,
            vrednost_z_ddv = -1, RecNo = -1;
    };
    // The cache sits in a shared_ptr because the handler is a copyable lambda; every copy then
    // refreshes and reads the same indexes.
    auto columns = std::make_shared<Columns>();
    data::DataSet* ds = &lines;
    lines.setCalcFields([ds, columns](data::CalcRow& r) {
        Columns& c = *columns;
        // The field count stands for the field set: when it differs from the cached one, which
        // starts at -1, every index is looked up again, so the first calculation after opening
        // fills the cache.
        if (c.fieldCount != ds->fieldCount()) {
            auto at = [ds](const char* name) { return ds->fieldIndex(QLatin1String(name)); };
            c.kolicina = at("KOLICINA");
            c.cena = at("prodajna_cena");
            c.rabat = at("rabat");
            c.zaloga = at("Zaloga");
            c.ddv = at("StopnjaDDV");
            c.RazlikaZaloga = at("RazlikaZaloga");
            c.CenaRabat = at("CenaRabat");
            c.ZalogaBool = at("ZalogaBool");
            c.StopnjaDDVOpis = at("StopnjaDDVOpis");
            c.prodajna_vrednost = at("prodajna_vrednost");
            c.prodajna_cena_z_ddv = at("prodajna_cena_z_ddv");
            c.prodajna_vrednost_z_ddv = at("prodajna_vrednost_z_ddv");
            c.cena_out = at("cena");
            c.vrednost = at("vrednost");
            c.cena_z_ddv = at("cena_z_ddv");
            c.vrednost_z_ddv = at("vrednost_z_ddv");
            c.RecNo = at("RecNo");
            c.fieldCount = ds->fieldCount();
        }
        const int row = r.row();
        LineInputs in;
        in.quantity = numberAt(*ds, row, c.kolicina);
        in.price = numberAt(*ds, row, c.cena);
        in.discount = numberAt(*ds, row, c.rabat);
        in.stock = numberAt(*ds, row, c.zaloga);
        // The VAT class bypasses numberAt; a NULL still reads as 0 through toInt.
        in.vatClass = ds->value(row, c.ddv).toInt();
        // The row being appended computes with record number 0.
        in.reportedRecNo = reportedRecNo(*ds, row);
        const LineValues v = computeLineValues(in);
        r.setValue(c.RazlikaZaloga, v.RazlikaZaloga);
        r.setValue(c.CenaRabat, v.CenaRabat);
        r.setValue(c.ZalogaBool, v.ZalogaBool);
        r.setValue(c.StopnjaDDVOpis, v.StopnjaDDVOpis);
        r.setValue(c.prodajna_vrednost, v.prodajna_vrednost);
        r.setValue(c.prodajna_cena_z_ddv, v.prodajna_cena_z_ddv);
        r.setValue(c.prodajna_vrednost_z_ddv, v.prodajna_vrednost_z_ddv);
        r.setValue(c.cena_out, v.cena);
        r.setValue(c.vrednost, v.vrednost);
        r.setValue(c.cena_z_ddv, v.cena_z_ddv);
        r.setValue(c.vrednost_z_ddv, v.vrednost_z_ddv);
        r.setValue(c.RecNo, v.RecNo);
    });
}

// For example, with the dataset in Insert and the new row at recNo 3, row 3 reports 0 and row 2
// reports 3; in any other state every row reports row + 1.
int reportedRecNo(const data::DataSet& lines, int row) {
    return lines.state() == data::DataSetState::Insert && row == lines.recNo() ? 0 : row + 1;
}

int linePosition(const data::DataSet& lines, int row) {
    const int reported = reportedRecNo(lines, row);
    return reported == 0 ? 1 : reported;
}

// A linear scan comparing SIFRA as text; the first match wins, so for a duplicate code the top
// line is found.
int findLine(const data::DataSet& lines, const QString& code) {
    const int sifra = lines.fieldIndex(QStringLiteral("SIFRA"));
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.value(row, sifra).toString() == code)
            return row;
    return -1;
}

void addArticle(data::DataSet& lines, const QString& code) {
    const int row = findLine(lines, code);
    // An existing line is edited in place, so adding an article twice keeps one line and raises
    // its quantity through steppedQuantity.
    if (row >= 0) {
        lines.moveTo(row);
        lines.edit();
        lines.setFieldValue(QStringLiteral("KOLICINA"), steppedQuantity(quantityOf(lines), 1));
    } else {
        lines.append();
        lines.setFieldValue(QStringLiteral("SIFRA"), code);
        lines.setFieldValue(QStringLiteral("KOLICINA"), 1.0);
    }
    // Both branches post, so the dataset leaves edit or insert mode with the touched line current.
    lines.post();
}

// Edits whichever line is current; the caller positions it first.
void setQuantity(data::DataSet& lines, double quantity) {
    lines.edit();
    lines.setFieldValue(QStringLiteral("KOLICINA"), quantity);
    lines.post();
}

double quantityOf(const data::DataSet& lines) {
    const QVariant v = lines.fieldByName(QStringLiteral("KOLICINA")).value();
    return v.isNull() ? 0.0 : v.toDouble();
}

LineTotals totalsOf(const data::DataSet& lines) {
    LineTotals t;
    // A closed dataset gives zero sums and a count of 0.
    if (!lines.isActive())
        return t;
    const int kolicina = lines.fieldIndex(QStringLiteral("KOLICINA"));
    const int prodajna = lines.fieldIndex(QStringLiteral("prodajna_vrednost"));
    const int vrednost = lines.fieldIndex(QStringLiteral("vrednost"));
    const int zDdv = lines.fieldIndex(QStringLiteral("vrednost_z_ddv"));
    // NULL amounts add 0, so a line without a price still counts in count and KOLICINA.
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
