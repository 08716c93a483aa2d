#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads a finished .xlsx back before anybody is given it. libxlsxwriter does not see failed
// writes to its temporary files (a full disk, a file size limit) and then packs what reached
// them: a zip that is whole but holds a sheet cut short or with rows missing. Checking the zip
// itself and counting what each sheet part holds finds both.

// The check reads the zip, and inflates it, in pieces of this many bytes.
constexpr std::size_t kXlsxCheckPiece = 64 * 1024;

// What the sheet part xl/worksheets/sheet<n>.xml of the n-th sheet must hold. A write lost in
// the middle takes whole blocks of stdio's buffer with it, and so at least one row start
// unless rows are longer than a block.
struct XlsxSheetCount
{
    std::int64_t rows = 0; // <row> elements
};

// Empty when every entry of the zip at `path` inflates to the size and CRC its directory
// records, and the sheet parts hold exactly the counted rows and end their root element;
// otherwise what is wrong, as a clause.
QString checkXlsxPackage(const QString &path, const std::vector<XlsxSheetCount> &sheets);
