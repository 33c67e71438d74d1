#pragma once
// Quantities of order lines are stepped and compared as whole numbers: the stored floating-point
// quantity is first rounded to the nearest whole number, halves to the even neighbour.

namespace basket {

// 2.5 gives 2, 3.5 gives 4, -0.5 gives 0 (as -0.0, equal to 0).
double roundQuantity(double quantity);

// The quantity after one step up (+1) or down (-1): the rounded quantity plus the step.
double steppedQuantity(double quantity, int step);

// True when the rounded quantity is 0 or less: the line is offered for deletion.
bool quantityIsNone(double quantity);

} // namespace basket
