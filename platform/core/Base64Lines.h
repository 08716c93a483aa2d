#pragma once

#include <QByteArray>

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding) broken into lines of 76 characters: CR LF
// follows every 76th character, also when that is the last one.
QByteArray toBase64Lines(const QByteArray &bytes);

// Decodes Base64 leniently: line breaks and every other character outside the alphabet are
// skipped, so broken lines and stray characters do no harm.
QByteArray fromBase64Lenient(const QByteArray &text);
