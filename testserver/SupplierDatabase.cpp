/*
 * Creates the supplier server's database: it makes the file, runs the schema script embedded as a
 * Qt resource, and fills the catalogue in one transaction. Groups, merchandise groups, warehouses,
 * the demo partners and their outlets come from fixed tables. Each article comes from demoArticle,
 * computed from its number alone, so a given number always yields the same article and tests can
 * predict what the server holds. fillCatalogue writes each article's row, its stock rows and its
 * customer-price rows through three statements that are reused for every article.
 */
#include "testserver/SupplierDatabase.h"

#include "platform/data/Query.h"
#include "schema/Schema.h"

// Q_INIT_RESOURCE has to be used outside any namespace, so this wrapper sits at file scope.
// schemaStatements calls it before reading the embedded script.
static void initTestServerResource() {
    Q_INIT_RESOURCE(testserver);
}

namespace testserver {
namespace {

const char* const kGroups[][2] = {
    {"G01", "Vijaki in matice"}, {"G02", "Električni material"}, {"G03", "Ročno orodje"},
    {"G04", "Vodovod"},          {"G05", "Barve in laki"},       {"G06", "Vrt"},
    {"G07", "Zaščitna oprema"},  {"G08", "Lepila in tesnila"},
};
const char* const kMerchandiseGroups[] = {"Trgovsko blago", "Lastni program", "Uvoz", "Akcija", "Razprodaja"};
const char* const kWarehouses[][2] = {{"1", "Centralno skladišče"}, {"2", "Maribor"}, {"3", "Koper"}};
const char* const kOutlets[][3] = {
    {"17", "1", "Prodajalna Center"}, {"17", "2", "Prodajalna Ob Savi"}, {"18", "1", "Trgovina Novak"}};
const char* const kNouns[] = {"Vijak",    "Matica",  "Podložka", "Žebelj", "Kabel",  "Cev",      "Ventil",
                              "Svetilka", "Stikalo", "Vtičnica", "Čopič",  "Lopata", "Rokavice", "Silikon"};
const char* const kKinds[] = {"jekleni", "pocinkani", "medeninasti", "plastični", "bakreni", "inox"};
const char* const kUnits[] = {"KOS", "KG", "M", "L", "PAK"};
const char* const kMakers[] = {"Kovina d.d.", "Elektro Šoštanj", "Orodjarna Kranj", "Hidro Plus"};

// Gives a fixed array's element count as an int, so that modulo and loop bounds mix with int
// indices without sign conversions; for example, count(kNouns) is 14.
template <class T, size_t N> constexpr int count(const T (&)[N]) {
    return int(N);
}

// Every row goes in under one transaction that is committed only after the last article. The
// single query q is switched with setSQL for each lookup table, and its parameters are set again
// for every row.
void fillCatalogue(data::Connection& c, int articles) {
    data::Transaction tx(c);
    data::Query q(c, QStringLiteral("INSERT INTO ZJ_GRUPA (SIFRA, NAZIV) VALUES (:S, :N)"));
    for (const auto& g : kGroups) {
        q.setParam("S", QString::fromUtf8(g[0]));
        q.setParam("N", QString::fromUtf8(g[1]));
        q.execSQL();
    }
    q.setSQL(QStringLiteral("INSERT INTO ZJ_BLAGOVNA (SIFRA, NAZIV) VALUES (:S, :N)"));
    for (int i = 0; i < count(kMerchandiseGroups); ++i) {
        q.setParam("S", i + 1);
        q.setParam("N", QString::fromUtf8(kMerchandiseGroups[i]));
        q.execSQL();
    }
    q.setSQL(QStringLiteral("INSERT INTO ZJ_SKLADISCE (SIFRA, NAZIV) VALUES (:S, :N)"));
    for (const auto& w : kWarehouses) {
        q.setParam("S", QString::fromUtf8(w[0]));
        q.setParam("N", QString::fromUtf8(w[1]));
        q.execSQL();
    }
    q.setSQL(QStringLiteral(
        "INSERT INTO ZJ_PARTNER (SIFRA, NAZIV, RABAT, UPORABNIK, GESLO) VALUES (:S, :N, :R, :U, :G)"));
    // The partner codes here must be the ones that kOutlets and the customer-price rows below
    // refer to (17 and 18).
    for (const auto& a : kDemoAccounts) {
        q.setParam("S", a.partner);
        q.setParam("N", QString::fromUtf8(a.name));
        q.setParam("R", a.rabat);
        q.setParam("U", QString::fromUtf8(a.user));
        q.setParam("G", QString::fromUtf8(a.password));
        q.execSQL();
    }
    q.setSQL(QStringLiteral("INSERT INTO ZJ_PRODAJALNA (PARTNER, SIFRA, NAZIV) VALUES (:P, :S, :N)"));
    for (const auto& o : kOutlets) {
        // Outlet keys are kept as text in the table and converted with toInt; {"17", "2", ...}
        // becomes partner 17, outlet 2.
        q.setParam("P", QString::fromUtf8(o[0]).toInt());
        q.setParam("S", QString::fromUtf8(o[1]).toInt());
        q.setParam("N", QString::fromUtf8(o[2]));
        q.execSQL();
    }

    data::Query art(c, QStringLiteral("INSERT INTO ZJ_ARTIKEL (SIFRA, NAZIV, NAZIV2, ENOTA, GRUPA, "
                                      "BLAGOVNA_SKUPINA, STOPNJA_DDV, PRODAJNA_CENA, "
                                      "KOLICINA, IDENT, PROIZVAJALEC, OPOMBA) VALUES (:S, :N, :N2, :E, :G, "
                                      ":B, :D, :C, :K, :I, :PR, :O)"));
    data::Query stock(c,
                      QStringLiteral("INSERT INTO ZJ_ZALOGA (SIFRA, SKLADISCE, ZALOGA) VALUES (:S, :W, :Z)"));
    data::Query price(
        c, QStringLiteral("INSERT INTO ZJ_CENA_KUPCA (PARTNER, SIFRA, CENA, RABAT) VALUES (:P, :S, :C, :R)"));
    // Articles are numbered from 1 to articles; with 0 the catalogue has lookup rows but no
    // articles.
    for (int i = 1; i <= articles; ++i) {
        const DemoArticle a = demoArticle(i);
        art.setParam("S", a.sifra);
        art.setParam("N", a.naziv);
        art.setParam("N2", a.naziv2);
        art.setParam("E", a.enota);
        art.setParam("G", a.grupa);
        art.setParam("B", a.blagovnaSkupina);
        art.setParam("D", a.stopnjaDdv);
        art.setParam("C", a.prodajnaCena);
        art.setParam("K", a.kolicina);
        art.setParam("I", a.ident);
        art.setParam("PR", a.proizvajalec);
        // A null QVariant stores NULL for an article without a note, which is every seventh
        // article.
        art.setParam("O", a.opomba ? QVariant(*a.opomba) : QVariant());
        art.execSQL();
        // Index w of zaloga corresponds to kWarehouses[w], so zaloga[0] is the stock of warehouse
        // "1".
        for (int w = 0; w < count(kWarehouses); ++w) {
            if (!a.zaloga[w])
                continue;
            stock.setParam("S", a.sifra);
            stock.setParam("W", QString::fromUtf8(kWarehouses[w][0]));
            stock.setParam("Z", *a.zaloga[w]);
            stock.execSQL();
        }
        // Writes a price row only for a partner that has a price; for example, article 30 gets one
        // for 17 and one for 18.
        for (const auto& [partner, p] : {std::pair{17, a.cenaKupca17}, std::pair{18, a.cenaKupca18}}) {
            if (!p)
                continue;
            price.setParam("P", partner);
            price.setParam("S", a.sifra);
            price.setParam("C", p->cena);
            price.setParam("R", p->rabat);
            price.execSQL();
        }
    }
    tx.commit();
}

} // namespace

// Every field is derived from i by modular arithmetic. For i = 15: sifra "000015", noun kNouns[15
// % 14 = 1], kind kKinds[(15 / 14) % 6 = 1], size 4 + 15 % 20 = 19, price 0.5 + 555 / 100.0 =
// 6.05, and a partner-18 price of 6.05 * 0.95 because 15 % 15 == 0.
DemoArticle demoArticle(int i) {
    DemoArticle a;
    // Zero-padded to six digits, so codes sort in number order; i = 15 gives "000015".
    a.sifra = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    a.naziv = QStringLiteral("%1 %2 %3")
                  .arg(QString::fromUtf8(kNouns[i % count(kNouns)]),
                       QString::fromUtf8(kKinds[(i / count(kNouns)) % count(kKinds)]))
                  .arg(4 + i % 20);
    a.naziv2 = QStringLiteral("Kat. št. %1").arg(100000 + i);
    a.enota = QString::fromUtf8(kUnits[i % count(kUnits)]);
    a.grupa = QString::fromUtf8(kGroups[i % count(kGroups)][0]);
    a.blagovnaSkupina = 1 + i % count(kMerchandiseGroups);
    // The VAT rate index cycles 0, 1, 2.
    a.stopnjaDdv = i % 3;
    a.ident = 100000 + i;
    // i * 37 % 10000 keeps the price between 0.50 and 100.49.
    a.prodajnaCena = 0.5 + (i * 37 % 10000) / 100.0;
    a.kolicina = 1 + i % 12;
    a.proizvajalec = QString::fromUtf8(kMakers[i % count(kMakers)]);
    if (i % 7 != 0)
        a.opomba = QStringLiteral("Opomba %1").arg(i);
    // Stock in some warehouses only, in quarters; an article of every eleven has none at all.
    for (int w = 0; w < 3; ++w) {
        // For i = 5, w = 0: (5 * 3) % 50 = 15, plus (5 % 4) * 0.25 = 0.25, which gives 15.25. An
        // amount of 0 leaves that warehouse without a row.
        const double amount = (i * (w + 3)) % 50 + (i % 4) * 0.25;
        if (i % 11 != 0 && amount != 0)
            a.zaloga[w] = amount;
    }
    // Customer prices: every tenth article for partner 17, every fifteenth for partner 18.
    if (i % 10 == 0)
        a.cenaKupca17 = DemoArticle::Price{a.prodajnaCena * 0.9, 7.5};
    if (i % 15 == 0)
        a.cenaKupca18 = DemoArticle::Price{a.prodajnaCena * 0.95, 3.0};
    return a;
}

// The resource must be registered before builtInStatements reads the script from its resource
// path.
QStringList schemaStatements() {
    initTestServerResource();
    return schema::builtInStatements(QStringLiteral(":/testserver/supplier_schema.sql"),
                                     QStringLiteral("Shema strežnikove baze ni vgrajena v program."));
}

// The order is required: the file must exist before the connection opens, and the schema must be
// in place before fillCatalogue inserts.
void createSupplierDatabase(const data::ConnectionParams& params, int articles) {
    data::Connection::createDatabase(params);
    data::Connection c(params);
    schema::runScript(c, schemaStatements());
    fillCatalogue(c, articles);
}

} // namespace testserver
