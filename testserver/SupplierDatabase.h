#pragma once
// The supplier test server's own database: made afresh from its own schema when the server starts,
// and filled with a deterministic demo catalogue of any size, two partners with their accounts
// and outlets, warehouses with stock, and customer prices.

#include "platform/data/Connection.h"

#include <optional>

namespace testserver {

// The demo accounts; user names and passwords as the supplier record holds them.
struct DemoAccount {
    int partner;
    const char* name;
    double rabat;
    const char* user;
    const char* password;
};
inline constexpr DemoAccount kDemoAccounts[] = {
    {17, "Trgovina Pri Lipi d.o.o.", 5.0, "trgovina", "geslo123"},
    {18, "Železnina Novak s.p.", 2.5, "novak", "čebela7"},
};

// The statements of the server's schema, in order.
QStringList schemaStatements();

// Makes a new database file at params.database from the schema and fills it with a catalogue of
// `articles` articles. Throws data::DbError.
void createSupplierDatabase(const data::ConnectionParams& params, int articles);

// The demo article with number i (from 1), as the catalogue holds it.
struct DemoArticle {
    QString sifra, naziv, naziv2, enota, grupa;
    int blagovnaSkupina, stopnjaDdv, ident;
    double prodajnaCena, kolicina;
    QString proizvajalec;
    std::optional<QString> opomba;
    // Stock in warehouses "1", "2" and "3"; none where the article has no row there.
    std::optional<double> zaloga[3];
    // The customer price and discount of partners 17 and 18, when the partner has one.
    struct Price {
        double cena, rabat;
    };
    std::optional<Price> cenaKupca17, cenaKupca18;
};
DemoArticle demoArticle(int i);

} // namespace testserver
