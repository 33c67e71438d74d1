/*
 * Computes the shown values of an order line from plain numbers and chooses the colour of its
 * cells. computeLineValues takes the VAT rate from vatRate, and the later steps build on the
 * discounted price.
 */
#include "desktop/narocilo/basket/LineValues.h"

#include <cmath>

namespace basket {

double vatRate(int vatClass) {
    switch (vatClass) {
    case 0:
        return 22.0;
    case 1:
        return 9.5;
    default:
        return 0.0;
    }
}

QString vatRateText(double rate, const QLocale& locale) {
    QString digits = QString::number(std::fabs(rate), 'f', 2);
    // A rate below one loses its leading zero: 0 gives "0.00", then ".00", which shows as ",00"
    // with a comma locale.
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    digits.replace(QLatin1Char('.'), locale.decimalPoint());
    // The minus is added only when the rounded text is not zero: -0.004 prints as ".00" with no
    // sign.
    return rate < 0 && std::fabs(rate) >= 0.005 ? QLatin1Char('-') + digits : digits;
}

LineValues computeLineValues(const LineInputs& in) {
    LineValues v;
    v.RazlikaZaloga = in.stock - in.quantity;
    v.CenaRabat = in.price - (in.discount / 100) * in.price;
    v.ZalogaBool = in.stock > 0 ? 1 : 0;
    v.StopnjaDDVOpis = vatRate(in.vatClass);
    v.prodajna_vrednost = in.quantity * in.price;
    // With class 0 and price 10 the factor is 1.22, so the price with VAT is 12.2; quantity 3 then
    // gives 36.6 as the value with VAT.
    v.prodajna_cena_z_ddv = (v.StopnjaDDVOpis / 100 + 1) * in.price;
    v.prodajna_vrednost_z_ddv = ((v.StopnjaDDVOpis / 100 + 1) * in.price) * in.quantity;
    v.cena = in.price - (in.discount * in.price) / 100;
    v.vrednost = in.quantity * v.cena;
    v.cena_z_ddv = (v.StopnjaDDVOpis / 100 + 1) * v.cena;
    v.vrednost_z_ddv = (v.StopnjaDDVOpis / 100 + 1) * v.vrednost;
    // A line being appended reports 0 and is shown as position 1.
    v.RecNo = in.reportedRecNo == 0 ? 1 : in.reportedRecNo;
    return v;
}

QString recNoText(int recNo) { return QString::number(recNo) + QLatin1Char('.'); }

LineStyle lineStyle(int orderStatus, double razlikaZaloga) {
    LineStyle style = LineStyle::Normal;
    if (orderStatus > 0)
        style = LineStyle::NotActive;
    if (razlikaZaloga < 0)
        style = LineStyle::NoStock;
    // Checked last so that from status 10 a line short of stock is grey too; status 5 with
    // RazlikaZaloga -2 stays NoStock.
    if (orderStatus >= 10)
        style = LineStyle::NotActive;
    return style;
}

} // namespace basket
