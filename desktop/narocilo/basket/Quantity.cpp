/*
 * Rounds a quantity to a whole number, halves going to the even neighbour; stepping and the
 * deletion test both start from that rounded value.
 */
#include "desktop/narocilo/basket/Quantity.h"

#include <cmath>

namespace basket {

double roundQuantity(double quantity) {
    if (!std::isfinite(quantity))
        return quantity;
    const double below = std::floor(quantity);
    const double fraction = quantity - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1;
    // An exact half: 2.5 has an even floor of 2 and stays 2, while 3.5 goes up to 4.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

double steppedQuantity(double quantity, int step) { return roundQuantity(quantity) + step; }

bool quantityIsNone(double quantity) { return roundQuantity(quantity) <= 0; }

} // namespace basket
