#pragma once

#include <QString>

// Folders the test runner passes in (ctest sets KV_SOURCE_DIR and KV_BINARY_DIR).
QString sourceDir();
QString binaryDir();
// A file below tests/fixtures.
QString fixturePath(const QString &relative);
