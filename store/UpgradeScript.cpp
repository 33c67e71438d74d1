#include "store/UpgradeScript.h"

// Firebird 3 refuses to add a NOT NULL column to a table that holds rows unless the column has a
// default for them. The key columns below are therefore added with "default 0", which no row keeps:
// the next statements fill every row, and the defaults of the columns that stay are dropped again.

std::vector<data::SubScript> UpgradeScriptTo5() {
    return {
        {QStringLiteral("Root"),
         {},
         {QStringLiteral("From4To5_1"), QStringLiteral("From4To5_2"), QStringLiteral("From4To5_3"),
          QStringLiteral("From4To5_4"), QStringLiteral("From4To5_5")}},

        // Drop the old keys; add the new key columns, the version-5 columns, the header generator
        // and the header trigger.
        {QStringLiteral("From4To5_1"), QStringLiteral(R"(
alter table ZJ_NAR_KUPCI_KNJ drop constraint FK_ZJ_NAR_KUPC_ZJ_NAR_KUPC;
alter table ZJ_NAR_KUPCI_KNJ drop constraint PK_ZJ_NAR_KUPCI_KNJ;
alter table ZJ_NAR_KUPCI drop constraint PK_ZJ_NAR_KUPCI;
ALTER TABLE ZJ_NAR_KUPCI ADD ID_ZJ_NAR_KUPCI XQ_AUTOINC default 0 not null;
ALTER TABLE ZJ_NAR_KUPCI_KNJ ADD ID_ZJ_NAR_KUPCI XQ_INTEGER default 0 not null;
ALTER TABLE ZJ_ARTIKEL ADD PROSTO_C1 XQ_CHAR_60 default '';
ALTER TABLE DOBAVITELJ ADD ZALOGA_NASTAVITEV XQ_INTEGER default 0;
ALTER TABLE DOBAVITELJ ADD PROSTO_C1 XQ_CHAR_60 default '';
ALTER TABLE DOBAVITELJ ADD PROSTO_C1_COLOR XQ_CHAR_20 default '';
CREATE GENERATOR ZJ_NAR_KUPCI_GEN;
CREATE TRIGGER ZJ_NAR_KUPCI_ID FOR ZJ_NAR_KUPCI ACTIVE BEFORE INSERT POSITION 0 AS
begin
  if ( (new.ID_ZJ_NAR_KUPCI is null) or (new.ID_ZJ_NAR_KUPCI = 0) )
  then new.ID_ZJ_NAR_KUPCI = gen_id(ZJ_NAR_KUPCI_GEN, 1);
end;
)"),
         {}},

        // Number every header, link every line to its header through the old number, year and
        // supplier, move the key columns forward, add temporary number and year columns to the
        // headers. A line without its header fails the link (the column is not null) and stops
        // the step before anything drops the old link.
        {QStringLiteral("From4To5_2"), QStringLiteral(R"(
update ZJ_NAR_KUPCI set ID_ZJ_NAR_KUPCI = gen_id(ZJ_NAR_KUPCI_GEN, 1);
ALTER TABLE ZJ_NAR_KUPCI ALTER ID_ZJ_NAR_KUPCI DROP DEFAULT;
update ZJ_NAR_KUPCI_KNJ nkk set nkk.ID_ZJ_NAR_KUPCI = (select nk.ID_ZJ_NAR_KUPCI from ZJ_NAR_KUPCI nk
  where nk.STEVILKA = nkk.STEVILKA and nk.LETO = nkk.LETO and nkk.SIFRA_DOBAVITELJ = nk.SIFRA_DOBAVITELJ);
ALTER TABLE ZJ_NAR_KUPCI ALTER ID_ZJ_NAR_KUPCI POSITION 1, ALTER SIFRA_DOBAVITELJ POSITION 2;
ALTER TABLE ZJ_NAR_KUPCI_KNJ ALTER ID_ZJ_NAR_KUPCI POSITION 2;
alter TABLE ZJ_NAR_KUPCI add STEVILKA_ XQ_CHAR_8, add LETO_ XQ_INTEGER;
)"),
         {}},

        // Replace the headers' number and year by the temporary columns (which allow NULL), put
        // them back at positions 2 and 3, drop the old line index.
        {QStringLiteral("From4To5_3"), QStringLiteral(R"(
update ZJ_NAR_KUPCI set STEVILKA_ = STEVILKA, LETO_ = LETO;
alter TABLE ZJ_NAR_KUPCI drop STEVILKA, drop LETO;
alter TABLE ZJ_NAR_KUPCI alter STEVILKA_ to STEVILKA, alter LETO_ to LETO;
alter TABLE ZJ_NAR_KUPCI alter STEVILKA position 2, alter LETO position 3;
drop index I_ZJ_NAR_KUPCI_KNJ_1;
)"),
         {}},

        // Add temporary number, header key and year columns to the lines.
        {QStringLiteral("From4To5_4"), QStringLiteral(R"(
alter TABLE ZJ_NAR_KUPCI_KNJ add STEVILKA_ XQ_CHAR_8, add ID_ZJ_NAR_KUPCI_ XQ_INTEGER default 0 not null, add LETO_ XQ_INTEGER;
)"),
         {}},

        // Replace the lines' columns by the temporary ones, re-create both primary keys and the
        // line index on the new key, drop the old numbering procedure and the old link and
        // numbering columns, and clear the number and year of the orders not yet sent.
        {QStringLiteral("From4To5_5"), QStringLiteral(R"(
update ZJ_NAR_KUPCI_KNJ set STEVILKA_ = STEVILKA, LETO_ = LETO, ID_ZJ_NAR_KUPCI_ = ID_ZJ_NAR_KUPCI;
ALTER TABLE ZJ_NAR_KUPCI_KNJ ALTER ID_ZJ_NAR_KUPCI_ DROP DEFAULT;
alter TABLE ZJ_NAR_KUPCI_KNJ drop STEVILKA, drop ID_ZJ_NAR_KUPCI, drop LETO;
alter TABLE ZJ_NAR_KUPCI_KNJ alter STEVILKA_ to STEVILKA, alter LETO_ to LETO, alter ID_ZJ_NAR_KUPCI_ to ID_ZJ_NAR_KUPCI;
alter TABLE ZJ_NAR_KUPCI_KNJ alter ID_ZJ_NAR_KUPCI position 2, alter SIFRA_DOBAVITELJ position 3, alter STEVILKA position 4, alter LETO position 5;
ALTER TABLE ZJ_NAR_KUPCI ADD CONSTRAINT PK_ZJ_NAR_KUPCI PRIMARY KEY (ID_ZJ_NAR_KUPCI);
ALTER TABLE ZJ_NAR_KUPCI_KNJ ADD CONSTRAINT PK_ZJ_NAR_KUPCI_KNJ PRIMARY KEY (AUTO_ID);
CREATE ASC INDEX I_ZJ_NAR_KUPCI_KNJ_1 ON ZJ_NAR_KUPCI_KNJ (ID_ZJ_NAR_KUPCI);
drop procedure GET_NEXT_NAROCILO_SIFRA;
ALTER TABLE ZJ_NAR_KUPCI_KNJ drop SIFRA_DOBAVITELJ, drop leto, drop stevilka;
ALTER TABLE DOBAVITELJ drop leto, drop SIFRIRANJE_NASLEDNJA_ST;
update ZJ_NAR_KUPCI set LETO = null, STEVILKA = null where STATUS in (0,1);
)"),
         {}},
    };
}
