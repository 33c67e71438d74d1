#pragma once
// The values an order line shows besides what it stores: computed from the line's quantity and
// the looked-up article values (price, discount, stock, VAT class), and the colour of its cells.
// Plain functions without widgets or datasets; the lines dataset calls them for every row.

#include <QLocale>
#include <QString>

namespace basket {

// VAT rate in percent of an article's VAT class: class 0 is 22, class 1 is 9.5, any other 0.
double vatRate(int vatClass);

// A VAT rate as the "######.00" display format shows it: two decimals with the locale's decimal
// separator, no grouping and no leading zero digit (22 is "22,00" in Slovenian, 0 is ",00").
QString vatRateText(double rate, const QLocale& locale = QLocale());

// What a line's values are computed from. An empty looked-up value (no article row for the code)
// is given as 0, so a line whose article is gone computes with zeros and VAT class 0.
struct LineInputs {
    double quantity = 0; // KOLICINA
    double price = 0;    // prodajna_cena
    double discount = 0; // rabat, in percent
    double stock = 0;    // Zaloga
    int vatClass = 0;    // StopnjaDDV
    int reportedRecNo = 0; // the position the dataset reports, 1-based; 0 for a line being appended
};

// The calculated fields of a line, named as its fields; money in the article's currency.
struct LineValues {
    double RazlikaZaloga = 0;           // stock left after this line
    double CenaRabat = 0;               // price less discount
    int ZalogaBool = 0;                 // 1 in stock, 0 not
    double StopnjaDDVOpis = 0;          // VAT rate in percent
    double prodajna_vrednost = 0;       // quantity times price
    double prodajna_cena_z_ddv = 0;     // price with VAT
    double prodajna_vrednost_z_ddv = 0; // quantity times price, with VAT
    double cena = 0;                    // price less discount
    double vrednost = 0;                // quantity times price less discount
    double cena_z_ddv = 0;              // price less discount, with VAT
    double vrednost_z_ddv = 0;          // quantity times price less discount, with VAT
    int RecNo = 1;                      // position of the line, 1-based
};

// The twelve steps, in order, each reading what an earlier one stored; nothing is rounded.
LineValues computeLineValues(const LineInputs& in);

// The text of a line's position: the number and a point ("3.").
QString recNoText(int recNo);

// The colour of a line's cells.
enum class LineStyle {
    Normal,    // no colour of its own
    NotActive, // the order can no longer be changed (3-D light grey)
    NoStock,   // the line asks for more than the stock (light red)
};

// The colouring rule, its three steps in order, a later one overriding an earlier one: an order
// above status 0 greys its lines, a line short of stock is red, an order from status 10 greys all.
LineStyle lineStyle(int orderStatus, double razlikaZaloga);

} // namespace basket
