#pragma once
// One column of a statement's result, as the engine describes it.

#include <QString>

namespace data {

struct Column {
    QString name;    // the column's alias in the select list
    int sqlType = 0; // the engine's SQL_* type code
    int subType = 0;
    int scale = 0;
    int length = 0;  // bytes in the message (characters for WIN1250 text)
    bool nullable = true;
    unsigned charset = 0; // the engine's character set of text (1: octets, read as bytes)
};

} // namespace data
