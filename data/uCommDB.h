#pragma once

#include "common/uCommDefines.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/db/DbConnection.h"
#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class DataSet;
class Field;
class ImageList;
class QComboBox;
class QLabel;
class SqlQuery;
class TCommCheckListBoxEx;
class TCommComboBoxEx;

// The database kinds a data module speaks; each has its own dialect class.
enum TCommDBType : int {
    tdbFireBird = 0,  // TCommDBFirebird
    tdbSQLServer = 1, // TCommDBSqlServer
    tdbMySQL = 2,     // TCommDBMySQL
    tdbMDB = 3,       // TCommDBMDB
};

// One column of a table as the catalogue describes it.
struct RCommFieldSchema
{
    QString sName;
    QString sType;
    bool isNotNull = false;
    std::int16_t nLength = 0; // storage bytes
    std::int16_t nScale = 0;
    std::int16_t nCharLength = 0; // characters, for character columns
    bool used = false;            // the caller's own flag

    friend bool operator==(const RCommFieldSchema &, const RCommFieldSchema &) = default;
};

using RCommTableSchema = QList<RCommFieldSchema>;
using RCommTablenameList = QStringList;

// The SQL dialect of one data module: builds the statements that differ between Firebird, SQL
// Server, MySQL and MS Access and runs them through the data module (ICommDMBase::RunSQL), on the
// caller's query, which stays open on the last result. Also the static query helpers that need
// no dialect.
//
// Table names, column names and `sWhere` conditions go into statements unchanged: they must come
// from trusted code, never from user input. Values are written as SQL string literals (quotes
// doubled) where an operation says so.
class TCommDB
{
public:
    // `dm` is not owned; it owns this object and outlives it.
    explicit TCommDB(ICommDMBase *dm);
    virtual ~TCommDB();
    TCommDB(const TCommDB &) = delete;
    TCommDB &operator=(const TCommDB &) = delete;

    // --- Dialect operations (each dialect implements all of them) ---
    virtual QString GetPingSQL() = 0;
    virtual QString GetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nIncrement) = 0;
    virtual void SetGenerator(SqlQuery &qr, const QString &sGeneratorName, int nInit) = 0;
    virtual bool GetTableSchema(SqlQuery &qr, const QString &sTableName, RCommTableSchema &fldInfo,
                                bool usedDefault) = 0;
    virtual bool ExistTable(SqlQuery &qr, const QString &sTableName) = 0;
    virtual bool GetTablenameList(SqlQuery &qr, RCommTablenameList &nameList) = 0;
    virtual bool MoveFieldAfter(SqlQuery &qr, const QString &sTableName, const QString &sFieldname,
                                const QString &sPrevFieldname) = 0;
    virtual bool SetNullIfBlank(SqlQuery &qr, const QString &sTable, const QString &sField) = 0;
    virtual QString GetPrimaryKeyName(SqlQuery &qr, const QString &sTableName) = 0;
    virtual bool AlterFieldToNotNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) = 0;
    virtual bool AlterFieldToNull(SqlQuery &qr, const QString &sTableName, const QString &sFieldName) = 0;

    // --- The largest and the next number of a column ---
    // The largest value of sGetField over the rows of sTable meeting sWhere (all rows when empty),
    // or iDefValue when there is none or it is NULL or unreadable. Only the statement
    // (maxIntSQL, maxInt64SQL) differs between dialects; running it and reading the answer do not.
    virtual std::int32_t GetMaxIntValue(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                        std::int32_t iDefValue, const QString &sWhere);
    virtual std::int64_t GetMaxInt64Value(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                          std::int64_t iDefValue, const QString &sWhere);
    // The maximum with iBaseValue - 1 as its default, plus 1: the next free number, or iBaseValue
    // when there is none yet (wrapping as unchecked integer arithmetic does).
    virtual std::int32_t GetNextIntValue(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                         std::int32_t iBaseValue, const QString &sWhere);
    virtual std::int64_t GetNextInt64Value(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                           std::int64_t iBaseValue, const QString &sWhere);

    // --- Date and time texts ---
    // Patterns: YYYY MM DD hh nn ss zzz; ":" and "/" are the regional time and date separators;
    // every other character is copied.
    virtual QString ToDateString(TDateTime dDateTime, const QString &sFormat);
    virtual QString ToTimeString(TDateTime dDateTime, const QString &sFormat);
    virtual QString ToTimeMilliString(TDateTime dDateTime);     // hh:nn:ss.zzz + "0"
    virtual QString ToDateTimeString(TDateTime dDateTime);      // YYYY-MM-DD hh:nn:ss
    virtual QString ToDateTimeMilliString(TDateTime dDateTime); // YYYY-MM-DD hh:nn:ss.zzz + "0"
    // The unquoted twins as SQL string literals.
    virtual QString ToDateQuotedString(TDateTime dDateTime, const QString &sFormat);
    virtual QString ToTimeQuotedString(TDateTime dDateTime, const QString &sFormat);
    virtual QString ToTimeMilliQuotedString(TDateTime dDateTime);
    virtual QString ToDateTimeQuotedString(TDateTime dDateTime);
    virtual QString ToDateTimeMilliQuotedString(TDateTime dDateTime);

    // The next value as a code of nLength digits (leading zeros, "-" kept). The value wraps
    // modulo 10^nLength, so 1234 with length 3 gives "234". Lengths above 9 (32-bit) or 18
    // (64-bit) have no power of ten in range: the value is then only padded, never wrapped.
    // A negative length gives "". A failing next-value query reaches the caller.
    virtual QString GetNextIntValueStr(SqlQuery &qr, int nLength, const QString &sTable, const QString &sGetField,
                                       std::int32_t iBaseValue, const QString &sWhere);
    virtual QString GetNextInt64ValueStr(SqlQuery &qr, int nLength, const QString &sTable, const QString &sGetField,
                                         std::int64_t iBaseValue, const QString &sWhere);

    // An expression mapping the values of sFieldName (CASE ... END, or SWITCH for MS Access).
    virtual QString CaseSQL(TCommStringPairArray &aStringPairArray, const QString &sFieldName, bool keyQuote,
                            bool valueQuote, const QString &sNoneValue);

    // The first column of the first row of "SELECT sGetField FROM sTable WHERE sKeyField = 'sValue' "
    // + sWhere, or sDefValue when there is no row or the value is NULL or empty.
    QString GetValueFromTable(SqlQuery &qr, const QString &sTable, const QString &sGetField, const QString &sKeyField,
                              const QString &sValue, const QString &sDefValue, const QString &sWhere);

    // --- Lists filled from a statement ---
    // Each empties the control, adds the caller's leading items, runs sSQL through the data
    // module and adds one item per row: column 0 as text, and for the code lists column 1 as
    // the name (NULL reads as ""; a statement without a second column raises EListError).
    // Nothing is caught: a failing statement reaches the caller as the data module raised it,
    // and the leading items stay in the control.
    //
    // sSQL is run as given. It must be trusted text, or text built with bound parameters and
    // QuotedStr / Text2Query; text a user typed never goes into it unquoted.

    // Selects the last item equal to sDefaultValue (not empty, case counts), else item 0, with
    // no change signal, and returns that index (0 also for an empty box).
    int AddComboBox(SqlQuery &q, const QString &sSQL, QComboBox *cboBox, TCommStringArray &sFirstAdditionalItemArray,
                    const QString &sDefaultValue);
    // Code Key and name Value per leading pair. An item is the choice when its code equals
    // sDefaultCode or else its name equals sDefaultName (each not empty, compared exactly); the
    // later item wins. Selected with no change signal; returns the index, 0 without a match.
    int AddComboBox(SqlQuery &q, const QString &sSQL, TCommComboBoxEx &cboEx,
                    TCommStringPairArray &sFirstAdditionalItemArray, const QString &sDefaultCode,
                    const QString &sDefaultName);
    // Every item, leading pair or row, is checked when checkDef is true. Returns the item count.
    int AddCheckListBox(SqlQuery &q, const QString &sSQL, TCommCheckListBoxEx &clbEx,
                        TCommStringPairArray &sFirstAdditionalItemArray, bool checkDef);

    // --- Static helpers ---
    // Doubles every single quote; adds no enclosing quotes.
    static QString Text2Query(const QString &strText);
    // The text as a SQL string literal: quotes doubled and enclosed.
    static QString QuotedStr(const QString &strText);
    static bool HaveFieldName(const DataSet &q, const QString &sFieldName);

    // A field's value with a default: a missing field or position, a closed dataset, NULL or a
    // value that does not convert all give defVal. Positions are 0-based. Never raise.
    static std::int32_t QueryFieldAsInteger(const DataSet &q, const QString &sFieldName, std::int32_t defVal);
    static std::int32_t QueryFieldAsInteger(const DataSet &q, int nFieldPos, std::int32_t defVal);
    static std::int64_t QueryFieldAsInt64(const DataSet &q, const QString &sFieldName, std::int64_t defVal);
    static std::int64_t QueryFieldAsInt64(const DataSet &q, int nFieldPos, std::int64_t defVal);
    static double QueryFieldAsFloat(const DataSet &q, const QString &sFieldName, double defVal);
    static double QueryFieldAsFloat(const DataSet &q, int nFieldPos, double defVal);
    static Currency QueryFieldAsCurrency(const DataSet &q, const QString &sFieldName, Currency defVal);
    static Currency QueryFieldAsCurrency(const DataSet &q, int nFieldPos, Currency defVal);
    static QString QueryFieldAsString(const DataSet &q, const QString &sFieldName, const QString &defVal);
    static QString QueryFieldAsString(const DataSet &q, int nFieldPos, const QString &defVal);
    static TDateTime QueryFieldAsDatetime(const DataSet &q, const QString &sFieldName, TDateTime defVal);
    static TDateTime QueryFieldAsDatetime(const DataSet &q, int nFieldPos, TDateTime defVal);

    // Adds a parameter of that name, type and direction unless the query has one of that name.
    static void CheckAndAddParam(SqlQuery &qr, FieldType aFldType, const QString &sFieldName,
                                 ParamDirection aParamType);

    // Statement classifiers: the first three characters, letter case ignored, nothing trimmed.
    static bool IsSelect(const QString &sql);
    static bool IsUpdate(const QString &sql);
    static bool IsDelete(const QString &sql);
    static bool IsAlter(const QString &sql);
    static bool IsCreate(const QString &sql);

    // --- Pictures kept in blob columns ---
    // A blob column may hold bitmaps, JPEG, GIF and PNG pictures side by side: the kind is told
    // from the first bytes. The bytes come from the database and are not trusted; Qt's image
    // readers decode them within their default allocation limit. A picture that cannot be
    // decoded raises EInvalidGraphic and leaves the control or list as it was.

    // The field's whole content (a blob; NULL gives an empty array).
    static void BLOBToBytes(const Field &fromField, QByteArray &bytes);
    // The filter of a file-open dialog for the pictures these helpers load, in the "|" form
    // ("description|patterns"); a Qt dialog wants "All (*.jpg *.jpeg *.gif *.png *.bmp)".
    static QString GetImageOpenDialogFilter();
    // Shows the picture held in the field in the label (the format name is dropped).
    static void BLOBImageToImage(const Field &fromField, QLabel *toImg);
    // Appends the bitmap held in the field, scaled whole to the list's width and height, with no
    // mask. The content must be a bitmap: no other kind is recognised here.
    static void AddBLOBImageToImageList(const Field &fromField, ImageList &toImgList);
    // Recognises the picture (DetectImageFormat), shows a copy of it in the label and returns its
    // format name. Empty or unrecognised data returns "" and leaves the label alone.
    static QString ImageStreamToImage(const QByteArray &stream, QLabel *toImg);
    // The picture kind the first bytes name: "BMP" (bytes 0-1 "BM", "BA", "CI", "CP", "IC" or
    // "PT"), "JPG" (bytes 6-9 "JFIF" or "EXIF"), "GIF" (bytes 0-2), "PNG" (bytes 1-3), tested in
    // that order with the letters a to z upper-cased; "" when none matches. A test needing bytes
    // past the end does not match.
    static QString DetectImageFormat(const QByteArray &header);

protected:
    // The statement text of GetMaxIntValue (32-bit) and GetMaxInt64Value (64-bit): by default
    // maxValueSQL with the types INTEGER and BIGINT; a dialect with other types gives its own.
    virtual QString maxIntSQL(const QString &sTable, const QString &sGetField, std::int32_t iDefValue,
                              const QString &sWhere);
    virtual QString maxInt64SQL(const QString &sTable, const QString &sGetField, std::int64_t iDefValue,
                                const QString &sWhere);
    // "SELECT COALESCE(MAX(CAST(<field> AS <castType>)),<def>) FROM <table> " and "WHERE <where>"
    // when a condition is given.
    static QString maxValueSQL(const QString &sTable, const QString &sGetField, const QString &castType,
                               const QString &defValue, const QString &sWhere);
    // Runs `sql` and returns every row's first column as text, in row order; right-trimmed when
    // the server pads CHAR columns (Firebird's catalogue names).
    bool runNameList(SqlQuery &qr, const QString &sql, RCommTablenameList &nameList, bool trimNames);

    ICommDMBase *DM_;
};
