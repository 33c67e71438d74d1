#pragma once
// The order lines dataset of the order window (qryNarocilo_postavke) and its article lookup source
// (qArtZaloga2): their statements, fields and calculated values, and the line operations the
// actions make. Used by the window, its tests and the benchmark alike.

#include "platform/data/DataSet.h"

namespace basket {

// The lines of one order (parameter ID_ZJ_NAR_KUPCI), in the order they were added.
QString linesSql();
// The current supplier's articles (parameter SIFRA_DOBAVITELJ), the lines' lookup source.
QString articleLookupSql();

// One article row of the lookup source again (parameters SIFRA_DOBAVITELJ and SIFRA): the source's
// row-fetch statement.
QString articleRowSql();

// Makes lines the order lines dataset: its statement, written back to ZJ_NAR_KUPCI_KNJ by AUTO_ID,
// the fields looked up by SIFRA in articles (NAZIV_ART, prodajna_cena, Zaloga, Enota, StopnjaDDV,
// rabat, RABAT_ART_KUP, NAZIV2_ART) and the calculated fields (LineValues.h). An empty looked-up
// value counts as 0. Both datasets must outlive each other's use; lines is closed.
void setUpLines(data::DataSet& lines, data::DataSet& articles);

// The record number the lines report for a row: its 1-based position, 0 for the line being
// appended or inserted (as a dataset reports while a new row is filled).
int reportedRecNo(const data::DataSet& lines, int row);
// The position a line shows ("Zap. st."): its reported record number, 1 for a line being added.
// Taken from the row as the lines stand, so a deleted line renumbers the lines after it.
int linePosition(const data::DataSet& lines, int row);

// The first line (0-based row) whose SIFRA equals code exactly, or -1.
int findLine(const data::DataSet& lines, const QString& code);

// One more of an article: the first line of its code gets its rounded quantity plus 1, otherwise
// a new line with quantity 1 is appended (its other fields from the lines' newRecord). The line
// is posted and is the current line afterwards.
void addArticle(data::DataSet& lines, const QString& code);

// The current line's quantity set and posted.
void setQuantity(data::DataSet& lines, double quantity);
// The current line's quantity, NULL read as 0.
double quantityOf(const data::DataSet& lines);

// The footer of the lines: sums and the number of lines, from the rows as they are.
struct LineTotals {
    double KOLICINA = 0;
    double prodajna_vrednost = 0;
    double vrednost = 0;
    double vrednost_z_ddv = 0;
    int count = 0;
};
LineTotals totalsOf(const data::DataSet& lines);

} // namespace basket
