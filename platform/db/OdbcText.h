#pragma once

#include <QString>

// ODBC connection texts: "key=value;" pairs, where a value may stand in braces so that ";" and
// "=" inside it are kept; a "}" inside braces is written twice.

// `value` as a braced attribute value.
QString odbcBraced(const QString &value);

// The value of `key` (compared without regard to case) in a connection text, braces removed;
// empty when the key is missing.
QString odbcAttribute(const QString &text, const QString &key);
