/*
 * Keeps a running total of the bytes a dataset reader would build and throws DbError once that
 * total passes a limit fixed at construction. Each public method charges one kind of object
 * through add.
 */
#include "platform/data/ReadBudget.h"

#include "platform/data/DbError.h"

#include <QLocale>
#include <QVariant>

namespace data {
namespace {

constexpr qint64 kTimesInput = 64;
constexpr qint64 kAllowance = 1024 * 1024;
// What the containers hold besides their elements: a list's or a string's header on the heap.
constexpr qint64 kHeapHeader = 16;

} // namespace

// Example: a 10,000-byte input gets a limit of 64 × 10,000 + 1,048,576 = 1,688,576 bytes.
ReadBudget::ReadBudget(qsizetype inputBytes) : input_(inputBytes), limit_(kTimesInput * inputBytes + kAllowance) {}

void ReadBudget::add(qint64 n) {
    used_ += n;
    // The charge is added before the check, so the call that crosses the limit is the one that
    // throws.
    if (used_ > limit_)
        throw DbError(QStringLiteral("Nabor podatkov je prevelik za svojo velikost: iz %1 bajtov bi v pomnilniku "
                                     "nastalo več kot %2 MiB.")
                          .arg(input_)
                          .arg(QLocale(QLocale::Slovenian).toString(double(limit_) / (1024 * 1024), 'f', 1)));
}

void ReadBudget::field(qsizetype nameChars) { add(64 + 2 * nameChars); }

void ReadBudget::row() { add(sizeof(QVariantList)); }

void ReadBudget::filled(qsizetype cells) { add(kHeapHeader + qint64(cells) * qint64(sizeof(QVariant))); }

// Text costs two bytes per character, since QString holds UTF-16, plus the heap header.
void ReadBudget::text(qsizetype chars) { add(kHeapHeader + 2 * qint64(chars)); }

void ReadBudget::bytes(qsizetype n) { add(kHeapHeader + n); }

} // namespace data
