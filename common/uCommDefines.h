#pragma once

#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

class QObject;
class SqlQuery;
class DbConnection;

// Small records and arrays that the library and its applications pass between their parts.
// Arrays grow as needed and are indexed from 0.

struct RCommStringPair
{
    QString Key;
    QString Value;

    friend bool operator==(const RCommStringPair &, const RCommStringPair &) = default;
};

struct RCommStringInteger
{
    QString Key;
    std::int32_t Value = 0;

    friend bool operator==(const RCommStringInteger &, const RCommStringInteger &) = default;
};

using TCommStringArray = QStringList;
using TCommStringPairArray = QList<RCommStringPair>;
using TCommStringIntegerArray = QList<RCommStringInteger>;
using TCommIntegerArray = QList<std::int32_t>;
// Borrowed references: the array never frees what it points to.
using TCommObjectArray = QList<QObject *>;

// How the spreadsheet writer treats the cells of one column.
enum TCommExcelCellOpt : std::uint8_t {
    excelloptUseStringApostrophe = 0, // text written with a leading apostrophe, kept as text
    excelloptSuppressZero = 1,        // a numeric zero leaves the cell empty
};

// A set of cell options: option n is bit n of one byte, as stored values expect.
class TCommExcelCellOptSet
{
public:
    constexpr TCommExcelCellOptSet() = default;
    constexpr TCommExcelCellOptSet(std::initializer_list<TCommExcelCellOpt> opts)
    {
        for (TCommExcelCellOpt opt : opts)
            bits_ |= bitOf(opt);
    }

    static constexpr TCommExcelCellOptSet fromByte(std::uint8_t bits)
    {
        TCommExcelCellOptSet set;
        set.bits_ = bits & kAllBits;
        return set;
    }
    constexpr std::uint8_t toByte() const { return bits_; }

    constexpr bool contains(TCommExcelCellOpt opt) const { return (bits_ & bitOf(opt)) != 0; }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr void insert(TCommExcelCellOpt opt) { bits_ |= bitOf(opt); }
    constexpr void remove(TCommExcelCellOpt opt) { bits_ &= std::uint8_t(~bitOf(opt)); }

    friend constexpr bool operator==(TCommExcelCellOptSet, TCommExcelCellOptSet) = default;

private:
    static constexpr std::uint8_t kAllBits = 0x03;
    static constexpr std::uint8_t bitOf(TCommExcelCellOpt opt) { return std::uint8_t(1u << opt); }

    std::uint8_t bits_ = 0;
};

// A source of rows for one or more spreadsheet sheets, numbered by the caller. Row and column
// indexes start at 0. The spreadsheet writer asks NextRow() after each written row; false ends
// the sheet early.
class IExcelWriterData
{
public:
    virtual ~IExcelWriterData() = default;

    virtual QString GetSheetName(int nSheet) = 0;
    virtual int GetTopMargin(int nSheet) = 0; // empty rows above the title row
    virtual int GetColCount(int nSheet) = 0;
    virtual int GetRowCount(int nSheet) = 0;
    virtual QString GetColTitle(int nSheet, int nCol) = 0;
    virtual FieldType GetColFieldType(int nSheet, int nCol) = 0;
    virtual TCommExcelCellOptSet GetColCellOpts(int nSheet, int nCol) = 0;
    virtual QString GetCellText(int nSheet, int nRow, int nCol) = 0;
    virtual bool NextRow() = 0;
};

// What an SQL dialect object needs of the data module that owns it. The query and connection
// are the database layer's classes, only named here so this unit needs no database code.
class ICommDMBase
{
public:
    virtual ~ICommDMBase() = default;

    // Runs the statement with the data module's logging and reconnection.
    virtual void RunSQL(SqlQuery &query, const QString &sql) = 0;
    // The first part of the data module's error texts.
    virtual QString GetErrorMessageTitle() = 0;
    virtual void SetConnection(DbConnection *connection) = 0;
    virtual DbConnection *GetConnection() = 0;
};
