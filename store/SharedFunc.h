#pragma once
// Streams travel to and from a supplier's server as byte arrays: one element per byte, bounds 0 to
// size - 1 (an empty stream gives bounds 0 to -1).

#include "platform/stream/MemoryStream.h"
#include "platform/variant/Variant.h"

#include <memory>

// Replaces V with a new byte array holding the whole stream, from its first byte, whatever its
// position; afterwards the stream's position is at its end. On an error V keeps its old value.
void StreamToVariant(io::MemoryStream& stream, var::Variant& V);

// A new stream holding the bytes of the byte array in V, positioned at its end (set the position to
// 0 before reading). None when V holds anything but a byte array: Null, empty, a text, a number, or
// an array of values, whose elements are not bytes.
std::unique_ptr<io::MemoryStream> VariantToStream(const var::Variant& V);
