#pragma once
// One row of DOBAVITELJ for a test or a benchmark. Every column but SIFRA starts unset and stays out
// of the INSERT, so the table's own defaults apply; a test sets only the columns it needs. The two
// starting points for a supplier at the test server share the values most tests use.

#include "platform/data/Query.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace testdb {

struct SupplierRow {
    // Unset: left out of the INSERT. Set to an invalid QVariant: written as NULL.
    using Column = std::optional<QVariant>;

    // In the table's order, so that designated initialisers can name any of them.
    int sifra = 1;
    Column host{}, port{}, naziv{}, sifriranjeOd{}, sifriranjeDo{}, skladisce{}, partner{}, sMesto{}, vseNastavljeno{},
        partnerNaziv{}, partnerRabat{}, komercialist{}, ausername{}, apassword{}, prodajalna{}, prodajalnaNaziv{},
        skladisceZaloga{}, zalogaNastavitev{}, prostoC1{}, prostoC1Color{}, skrijRabate{}, casZadnjeOsvezitve{};

    // The first demo account of the test server at 127.0.0.1:toPort (partner 17, user "trgovina").
    static SupplierRow reaching(int sifra, int toPort) {
        SupplierRow r;
        r.sifra = sifra;
        r.host = QStringLiteral("127.0.0.1");
        r.port = toPort;
        r.partner = 17;
        r.ausername = QStringLiteral("trgovina");
        r.apassword = QStringLiteral("geslo123");
        return r;
    }
    // The same, set up to order: order numbers 100 to 199, warehouse 1, stock of warehouses 1 and 2.
    static SupplierRow ordering(int sifra, int toPort) {
        SupplierRow r = reaching(sifra, toPort);
        r.sifriranjeOd = 100;
        r.sifriranjeDo = 199;
        r.skladisce = 1;
        r.skladisceZaloga = QStringLiteral("1, 2");
        return r;
    }

    // The supplier the pictures in docs/ show: ordering, set up, order numbers 1000 to 1999, stock as
    // quantities, rebates shown.
    static SupplierRow pictured(int toPort) {
        SupplierRow r = ordering(1, toPort);
        r.naziv = QStringLiteral("Demo dobavitelj");
        r.sifriranjeOd = 1000;
        r.sifriranjeDo = 1999;
        r.vseNastavljeno = 1;
        r.prodajalna = 1;
        r.zalogaNastavitev = 0;
        r.skrijRabate = 0;
        return r;
    }

    void insert(data::Connection& c) const {
        const std::pair<const char*, const Column*> columns[] = {
            {"HOST", &host},
            {"PORT", &port},
            {"NAZIV", &naziv},
            {"SIFRIRANJE_OD", &sifriranjeOd},
            {"SIFRIRANJE_DO", &sifriranjeDo},
            {"SKLADISCE", &skladisce},
            {"PARTNER", &partner},
            {"S_MESTO", &sMesto},
            {"VSE_NASTAVLJENO", &vseNastavljeno},
            {"PARTNER_NAZIV", &partnerNaziv},
            {"PARTNER_RABAT", &partnerRabat},
            {"KOMERCIALIST", &komercialist},
            {"AUSERNAME", &ausername},
            {"APASSWORD", &apassword},
            {"PRODAJALNA", &prodajalna},
            {"PRODAJALNA_NAZIV", &prodajalnaNaziv},
            {"SKLADISCE_ZALOGA", &skladisceZaloga},
            {"ZALOGA_NASTAVITEV", &zalogaNastavitev},
            {"PROSTO_C1", &prostoC1},
            {"PROSTO_C1_COLOR", &prostoC1Color},
            {"SKRIJ_RABATE", &skrijRabate},
            {"CAS_ZADNJE_OSVEZITVE", &casZadnjeOsvezitve},
        };
        QStringList names{QStringLiteral("SIFRA")};
        QVariantList values{sifra};
        for (const auto& [name, column] : columns)
            if (column->has_value()) {
                names << QString::fromLatin1(name);
                values << **column;
            }
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QLatin1Char(':') + names[i];
        data::Query q(c, QStringLiteral("INSERT INTO DOBAVITELJ (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")));
        for (qsizetype i = 0; i < names.size(); ++i)
            q.setParam(names[i], values[i]);
        q.execSQL();
    }
};

} // namespace testdb
