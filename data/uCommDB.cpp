/*
 * TCommDB builds SQL text and reads query results for the data module it holds. Every statement
 * runs through DM_->RunSQL. Results are read back through the QueryFieldAs* readers, which return
 * the caller's default instead of raising when the data set is closed, the field is missing or
 * NULL, or reading throws a std::exception. The next-number helpers ask for the largest cast value
 * of a column with a default, add one, and can write the result as a fixed-width code. The list
 * fillers put caller-supplied leading items before the statement's rows, taking column 0 as code
 * and column 1 as name. The picture helpers recognise a blob's format from its first bytes and
 * load it through Qt's image readers.
 */
#include "data/uCommDB.h"

#include "common/uCommCheckListBoxEx.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlQuery.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Silently.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <type_traits>

namespace {

bool startsWithWord(const QString &sql, const char *word)
{
    // Only the first three characters are compared, folding A to Z. IsUpdate("update t") is true,
    // but leading blanks make every test false.
    return sameTextAZ(sql.left(3), QLatin1String(word));
}

const Field *fieldOf(const DataSet &q, const QString &name)
{
    // A closed data set yields no field, so the readers return their default instead of reading.
    return q.active() ? q.findField(name) : nullptr;
}

const Field *fieldOf(const DataSet &q, int pos)
{
    return q.active() ? q.field(pos) : nullptr;
}

// Reads the field with `read` unless it is missing or NULL; any failure gives the default.
template <typename T, typename Key, typename Read>
T readField(const DataSet &q, const Key &key, T defVal, Read read)
{
    try {
        const Field *field = fieldOf(q, key);
        if (!field || field->isNull())
            return defVal;
        return read(*field);
    } catch (const std::exception &) {
        return defVal;
    }
}

// `value` modulo 10^nLength written with at least nLength digits. Widths without a power of ten
// in range (above `maxDigits`) pad only.
QString codeOf(std::int64_t value, int nLength, int maxDigits)
{
    if (nLength < 0)
        return QString(); // the modulus would be zero
    std::int64_t r = value;
    if (nLength <= maxDigits) {
        std::int64_t m = 1;
        for (int i = 0; i < nLength; ++i)
            m *= 10;
        // value 12345 with nLength 3 gives m = 1000 and r = 345, written "345". A value of 7 gives
        // "007" and -7 gives "-007". nLength 0 leaves r = 0, written "0".
        r = value % m; // the remainder keeps the sign of the value
    }
    const bool negative = r < 0;
    // The magnitude as unsigned, so the most negative value needs no special case.
    const std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r);
    QString digits = QString::number(magnitude);
    if (digits.size() < nLength)
        digits = QString(nLength - digits.size(), QLatin1Char('0')) + digits;
    return negative ? QLatin1Char('-') + digits : digits;
}

// One header test: `length` bytes from `from`, matched against the "|"-separated texts; `name`
// is the kind's name and `reader` the name Qt's image readers know it by.
struct ImageHeaderTest
{
    int from;
    int length;
    const char *texts;
    const char *name;
    const char *reader;
};

// In this order: the first match decides, so "bm..." is a bitmap whatever follows.
constexpr ImageHeaderTest imageHeaderTests[] = {
    {0, 2, "BM|BA|CI|CP|IC|PT", "BMP", "BMP"},
    {6, 4, "JFIF|EXIF", "JPG", "JPEG"},
    {0, 3, "GIF", "GIF", "GIF"},
    {1, 3, "PNG", "PNG", "PNG"},
};

const ImageHeaderTest *matchingHeaderTest(const QByteArray &header)
{
    // Tests run in table order, and the first whose bytes match decides.
    for (const ImageHeaderTest &test : imageHeaderTests) {
        if (header.size() < test.from + test.length)
            continue; // a short picture is tested on the bytes it has
        QByteArray part = header.mid(test.from, test.length);
        // Only ASCII letters are upper-cased, so "bm" and "gif" match. The slice must equal one
        // listed text in full.
        for (char &c : part) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        if (QByteArray(test.texts).split('|').contains(part))
            return &test;
    }
    return nullptr;
}

Exception invalidGraphic(const QString &message)
{
    return Exception(message, QStringLiteral("EInvalidGraphic"));
}

// The name column of a code-list row, read directly: NULL gives "", and a statement with one
// column has none to read.
QString nameColumn(const SqlQuery &q)
{
    // Unlike QueryFieldAsString, this raises instead of returning a default. A one-column
    // statement therefore stops a fill after the list was cleared and its leading items were
    // added.
    const Field *name = q.field(1);
    if (!name)
        throw Exception(QStringLiteral("List index out of bounds (1)"), QStringLiteral("EListError"));
    return name->asString();
}

// value + step with the two's complement wrap of unchecked integer arithmetic.
template <typename Int>
Int wrapped(Int value, int step)
{
    using Unsigned = std::make_unsigned_t<Int>;
    // The sum is formed in the unsigned type, so no signed overflow occurs; stepping INT32_MAX by
    // 1 comes back as INT32_MIN.
    return static_cast<Int>(static_cast<Unsigned>(value) + static_cast<Unsigned>(step));
}

} // namespace

// DM_ is dereferenced without a check by every query method, so those methods need a non-null data
// module.
TCommDB::TCommDB(ICommDMBase *dm) : DM_(dm) {}

// --- The largest and the next number of a column ---

std::int32_t TCommDB::GetMaxIntValue(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                     std::int32_t iDefValue, const QString &sWhere)
{
    DM_->RunSQL(qr, maxIntSQL(sTable, sGetField, iDefValue, sWhere));
    // The default is supplied at three points: COALESCE in the statement when no value matches,
    // the record count when no row comes back, and QueryFieldAsInteger when the field is NULL or
    // unreadable.
    return qr.recordCount() > 0 ? QueryFieldAsInteger(qr, 0, iDefValue) : iDefValue;
}

std::int64_t TCommDB::GetMaxInt64Value(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                       std::int64_t iDefValue, const QString &sWhere)
{
    DM_->RunSQL(qr, maxInt64SQL(sTable, sGetField, iDefValue, sWhere));
    return qr.recordCount() > 0 ? QueryFieldAsInt64(qr, 0, iDefValue) : iDefValue;
}

std::int32_t TCommDB::GetNextIntValue(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                      std::int32_t iBaseValue, const QString &sWhere)
{
    // The base minus one is the default maximum, so an empty table yields the base. Base 1 with no
    // rows gives 0 + 1 = 1; an existing maximum of 41 gives 42 whatever the base.
    return wrapped(GetMaxIntValue(qr, sTable, sGetField, wrapped(iBaseValue, -1), sWhere), 1);
}

std::int64_t TCommDB::GetNextInt64Value(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                        std::int64_t iBaseValue, const QString &sWhere)
{
    return wrapped(GetMaxInt64Value(qr, sTable, sGetField, wrapped(iBaseValue, -1), sWhere), 1);
}

TCommDB::~TCommDB() = default;

// --- Date and time texts ---

QString TCommDB::ToDateString(TDateTime dDateTime, const QString &sFormat)
{
    // ToDateString and ToTimeString format identically; the caller's format alone decides the
    // text.
    return FormatDateTime(sFormat, dDateTime);
}

QString TCommDB::ToTimeString(TDateTime dDateTime, const QString &sFormat)
{
    return FormatDateTime(sFormat, dDateTime);
}

QString TCommDB::ToTimeMilliString(TDateTime dDateTime)
{
    // The appended 0 gives four fractional digits: 13:05:09.123 becomes 13:05:09.1230.
    return FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), dDateTime) + QLatin1Char('0');
}

QString TCommDB::ToDateTimeString(TDateTime dDateTime)
{
    return FormatDateTime(QStringLiteral("YYYY-MM-DD hh:nn:ss"), dDateTime);
}

QString TCommDB::ToDateTimeMilliString(TDateTime dDateTime)
{
    return FormatDateTime(QStringLiteral("YYYY-MM-DD hh:nn:ss.zzz"), dDateTime) + QLatin1Char('0');
}

QString TCommDB::ToDateQuotedString(TDateTime dDateTime, const QString &sFormat)
{
    return QuotedStr(ToDateString(dDateTime, sFormat));
}

QString TCommDB::ToTimeQuotedString(TDateTime dDateTime, const QString &sFormat)
{
    return QuotedStr(ToTimeString(dDateTime, sFormat));
}

QString TCommDB::ToTimeMilliQuotedString(TDateTime dDateTime)
{
    return QuotedStr(ToTimeMilliString(dDateTime));
}

QString TCommDB::ToDateTimeQuotedString(TDateTime dDateTime)
{
    return QuotedStr(ToDateTimeString(dDateTime));
}

QString TCommDB::ToDateTimeMilliQuotedString(TDateTime dDateTime)
{
    return QuotedStr(ToDateTimeMilliString(dDateTime));
}

// --- Next value as a code ---

QString TCommDB::GetNextIntValueStr(SqlQuery &qr, int nLength, const QString &sTable, const QString &sGetField,
                                    std::int32_t iBaseValue, const QString &sWhere)
{
    const std::int32_t v = GetNextIntValue(qr, sTable, sGetField, iBaseValue, sWhere);
    // An int32 never reaches 10^10, so widths of 10 and above only pad, and maxDigits 9 keeps the
    // modulus within the powers the loop builds.
    return codeOf(v, nLength, 9);
}

QString TCommDB::GetNextInt64ValueStr(SqlQuery &qr, int nLength, const QString &sTable, const QString &sGetField,
                                      std::int64_t iBaseValue, const QString &sWhere)
{
    const std::int64_t v = GetNextInt64Value(qr, sTable, sGetField, iBaseValue, sWhere);
    // 10^19 is beyond the int64 range, so widths above 18 pad only.
    return codeOf(v, nLength, 18);
}

// --- CASE ---

QString TCommDB::CaseSQL(TCommStringPairArray &aStringPairArray, const QString &sFieldName, bool keyQuote,
                         bool valueQuote, const QString &sNoneValue)
{
    // With pairs (1, A) and (2, B) on KIND, only valueQuote set and none X, the result is "CASE
    // KIND WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE 'X' END ". An empty array gives just "'X' ". The
    // trailing space lets callers append the next clause directly.
    const QString none = valueQuote ? QuotedStr(sNoneValue) : sNoneValue;
    if (aStringPairArray.isEmpty())
        return none + QLatin1Char(' ');
    QString result = QStringLiteral("CASE ") + sFieldName + QLatin1Char(' ');
    for (const RCommStringPair &pair : std::as_const(aStringPairArray)) {
        result += QStringLiteral("WHEN ") + (keyQuote ? QuotedStr(pair.Key) : pair.Key) + QStringLiteral(" THEN ")
            + (valueQuote ? QuotedStr(pair.Value) : pair.Value) + QLatin1Char(' ');
    }
    result += QStringLiteral("ELSE ") + none + QLatin1Char(' ');
    result += QStringLiteral("END ");
    return result;
}

// --- One value from a table ---

QString TCommDB::GetValueFromTable(SqlQuery &qr, const QString &sTable, const QString &sGetField,
                                   const QString &sKeyField, const QString &sValue, const QString &sDefValue,
                                   const QString &sWhere)
{
    QString result = sDefValue;
    // sValue is quoted with its quotes doubled. sWhere follows the key condition directly, unlike
    // maxValueSQL, which prefixes WHERE, so here it must start with its own connective such as
    // AND.
    QString sql = QStringLiteral("SELECT ") + sGetField + QLatin1Char(' ') + QStringLiteral("FROM ") + sTable
        + QLatin1Char(' ') + QStringLiteral("WHERE ") + sKeyField + QStringLiteral(" = ") + QuotedStr(sValue)
        + QLatin1Char(' ');
    if (!sWhere.isEmpty())
        sql += sWhere;
    DM_->RunSQL(qr, sql);
    if (qr.recordCount() > 0)
        result = QueryFieldAsString(qr, 0, sDefValue);
    // An empty string read from the row is also replaced by the default, so a caller cannot tell
    // it from a missing row.
    if (result.isEmpty())
        result = sDefValue;
    return result;
}

// --- Lists filled from a statement ---

int TCommDB::AddComboBox(SqlQuery &q, const QString &sSQL, QComboBox *cboBox,
                         TCommStringArray &sFirstAdditionalItemArray, const QString &sDefaultValue)
{
    // n counts the leading items too, so chosen indexes the whole box. With several matches the
    // last one wins; with none, the first item is selected.
    int n = 0;
    int chosen = 0;
    const auto add = [&](const QString &item) {
        cboBox->addItem(item);
        if (!sDefaultValue.isEmpty() && item == sDefaultValue)
            chosen = n;
        ++n;
    };
    // Qt selects and signals the first item an empty box gets: the box is filled silently.
    silently(cboBox, [&] {
        cboBox->clear();
        for (const QString &item : sFirstAdditionalItemArray)
            add(item);
    });
    // If the statement raises, the box keeps only the leading items and no index is set.
    DM_->RunSQL(q, sSQL);
    silently(cboBox, [&] {
        for (q.first(); !q.eof(); q.next())
            add(QueryFieldAsString(q, 0, QString()));
    });
    CommComponent->SetComboIndex(cboBox, chosen);
    return chosen;
}

int TCommDB::AddComboBox(SqlQuery &q, const QString &sSQL, TCommComboBoxEx &cboEx,
                         TCommStringPairArray &sFirstAdditionalItemArray, const QString &sDefaultCode,
                         const QString &sDefaultName)
{
    int n = 0;
    int chosen = 0;
    const auto add = [&](const QString &code, const QString &name) {
        cboEx.Add(code, name, nullptr);
        // For each item the code is tried first and the name only when the code does not match;
        // across items the last match wins.
        if (!sDefaultCode.isEmpty() && code == sDefaultCode)
            chosen = n;
        else if (!sDefaultName.isEmpty() && name == sDefaultName)
            chosen = n;
        ++n;
    };
    cboEx.Clear();
    for (const RCommStringPair &pair : sFirstAdditionalItemArray)
        add(pair.Key, pair.Value);
    DM_->RunSQL(q, sSQL);
    for (q.first(); !q.eof(); q.next()) {
        const QString code = QueryFieldAsString(q, 0, QString());
        add(code, nameColumn(q));
    }
    cboEx.SetComboIndex(chosen); // CommComponent's silent setter on the bound box
    return chosen;
}

int TCommDB::AddCheckListBox(SqlQuery &q, const QString &sSQL, TCommCheckListBoxEx &clbEx,
                             TCommStringPairArray &sFirstAdditionalItemArray, bool checkDef)
{
    // The count returned includes the leading pairs.
    clbEx.Clear();
    for (const RCommStringPair &pair : sFirstAdditionalItemArray)
        clbEx.Add(pair.Key, pair.Value, checkDef, nullptr);
    DM_->RunSQL(q, sSQL);
    // Rows are added the same way as the leading pairs, check mark included.
    for (q.first(); !q.eof(); q.next()) {
        const QString code = QueryFieldAsString(q, 0, QString());
        clbEx.Add(code, nameColumn(q), checkDef, nullptr);
    }
    return clbEx.Count();
}

// --- Static helpers ---

QString TCommDB::Text2Query(const QString &strText)
{
    QString text = strText;
    // O'Neil becomes O''Neil, and QuotedStr then gives 'O''Neil'.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return text;
}

QString TCommDB::QuotedStr(const QString &strText)
{
    return QLatin1Char('\'') + Text2Query(strText) + QLatin1Char('\'');
}

bool TCommDB::HaveFieldName(const DataSet &q, const QString &sFieldName)
{
    // Unlike the readers, this does not first check that the data set is open.
    return q.findField(sFieldName) != nullptr;
}

std::int32_t TCommDB::QueryFieldAsInteger(const DataSet &q, const QString &sFieldName, std::int32_t defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asInteger(); });
}

std::int32_t TCommDB::QueryFieldAsInteger(const DataSet &q, int nFieldPos, std::int32_t defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asInteger(); });
}

std::int64_t TCommDB::QueryFieldAsInt64(const DataSet &q, const QString &sFieldName, std::int64_t defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asLargeInt(); });
}

std::int64_t TCommDB::QueryFieldAsInt64(const DataSet &q, int nFieldPos, std::int64_t defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asLargeInt(); });
}

double TCommDB::QueryFieldAsFloat(const DataSet &q, const QString &sFieldName, double defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asFloat(); });
}

double TCommDB::QueryFieldAsFloat(const DataSet &q, int nFieldPos, double defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asFloat(); });
}

Currency TCommDB::QueryFieldAsCurrency(const DataSet &q, const QString &sFieldName, Currency defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asCurrency(); });
}

Currency TCommDB::QueryFieldAsCurrency(const DataSet &q, int nFieldPos, Currency defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asCurrency(); });
}

QString TCommDB::QueryFieldAsString(const DataSet &q, const QString &sFieldName, const QString &defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asString(); });
}

QString TCommDB::QueryFieldAsString(const DataSet &q, int nFieldPos, const QString &defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asString(); });
}

TDateTime TCommDB::QueryFieldAsDatetime(const DataSet &q, const QString &sFieldName, TDateTime defVal)
{
    return readField(q, sFieldName, defVal, [](const Field &f) { return f.asDateTime(); });
}

TDateTime TCommDB::QueryFieldAsDatetime(const DataSet &q, int nFieldPos, TDateTime defVal)
{
    return readField(q, nFieldPos, defVal, [](const Field &f) { return f.asDateTime(); });
}

void TCommDB::CheckAndAddParam(SqlQuery &qr, FieldType aFldType, const QString &sFieldName, ParamDirection aParamType)
{
    // An existing parameter of that name keeps its type and direction; only an absent one is
    // added.
    if (!qr.findParam(sFieldName))
        qr.addParam(sFieldName, aFldType, aParamType);
}

bool TCommDB::IsSelect(const QString &sql)
{
    return startsWithWord(sql, "SEL");
}

bool TCommDB::IsUpdate(const QString &sql)
{
    return startsWithWord(sql, "UPD");
}

bool TCommDB::IsDelete(const QString &sql)
{
    return startsWithWord(sql, "DEL");
}

bool TCommDB::IsAlter(const QString &sql)
{
    return startsWithWord(sql, "ALT");
}

bool TCommDB::IsCreate(const QString &sql)
{
    return startsWithWord(sql, "CRE");
}

// --- Pictures kept in blob columns ---

void TCommDB::BLOBToBytes(const Field &fromField, QByteArray &bytes)
{
    bytes = fromField.asBytes();
}

QString TCommDB::GetImageOpenDialogFilter()
{
    return QStringLiteral("All (*.jpg;*.jpeg;*.gif;*.png;*.bmp)|*.jpg;*.jpeg;*.gif;*.png;*.bmp");
}

void TCommDB::BLOBImageToImage(const Field &fromField, QLabel *toImg)
{
    ImageStreamToImage(fromField.asBytes(), toImg);
}

void TCommDB::AddBLOBImageToImageList(const Field &fromField, ImageList &toImgList)
{
    QImage bitmap;
    // Only BMP data is accepted, and the picture is stretched to the list's size, ignoring its
    // aspect ratio.
    if (!bitmap.loadFromData(fromField.asBytes(), "BMP"))
        throw invalidGraphic(QStringLiteral("TCommDB.AddBLOBImageToImageList: Cannot load the bitmap."));
    toImgList.append(QPixmap::fromImage(
        bitmap.scaled(toImgList.width(), toImgList.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QString TCommDB::ImageStreamToImage(const QByteArray &stream, QLabel *toImg)
{
    // An unrecognised stream returns an empty name and leaves the label untouched. A recognised
    // one that Qt cannot decode raises through invalidGraphic. toImg is used without a null check.
    const ImageHeaderTest *test = matchingHeaderTest(stream);
    if (!test)
        return QString();
    QImage image;
    if (!image.loadFromData(stream, test->reader))
        throw invalidGraphic(
            QStringLiteral("TCommDB.ImageStreamToImage: Cannot load the %1 picture.").arg(QLatin1String(test->name)));
    toImg->setPixmap(QPixmap::fromImage(image));
    return QLatin1String(test->name);
}

QString TCommDB::DetectImageFormat(const QByteArray &header)
{
    const ImageHeaderTest *test = matchingHeaderTest(header);
    return test ? QString(QLatin1String(test->name)) : QString();
}

// --- Shared pieces of the dialects ---

QString TCommDB::maxIntSQL(const QString &sTable, const QString &sGetField, std::int32_t iDefValue,
                           const QString &sWhere)
{
    return maxValueSQL(sTable, sGetField, QStringLiteral("INTEGER"), QString::number(iDefValue), sWhere);
}

QString TCommDB::maxInt64SQL(const QString &sTable, const QString &sGetField, std::int64_t iDefValue,
                             const QString &sWhere)
{
    return maxValueSQL(sTable, sGetField, QStringLiteral("BIGINT"), QString::number(iDefValue), sWhere);
}

QString TCommDB::maxValueSQL(const QString &sTable, const QString &sGetField, const QString &castType,
                             const QString &defValue, const QString &sWhere)
{
    // sTable ITEM, sGetField SEQ, default 0 and sWhere "KIND = 1" give "SELECT
    // COALESCE(MAX(CAST(SEQ AS INTEGER)),0) FROM ITEM WHERE KIND = 1".
    QString sql = QStringLiteral("SELECT COALESCE(MAX(CAST(") + sGetField + QStringLiteral(" AS ") + castType
        + QStringLiteral(")),") + defValue + QStringLiteral(") ") + QStringLiteral("FROM ") + sTable + QLatin1Char(' ');
    if (!sWhere.isEmpty())
        sql += QStringLiteral("WHERE ") + sWhere;
    return sql;
}

bool TCommDB::runNameList(SqlQuery &qr, const QString &sql, RCommTablenameList &nameList, bool trimNames)
{
    // The list is emptied first, so a false result leaves it empty.
    nameList.clear();
    DM_->RunSQL(qr, sql);
    if (qr.recordCount() <= 0)
        return false;
    nameList.reserve(qr.recordCount());
    for (qr.first(); !qr.eof(); qr.next()) {
        const QString name = QueryFieldAsString(qr, 0, QString());
        // Trailing blanks are cut only when trimNames is set; leading blanks stay.
        nameList.append(trimNames ? trimRightText(name) : name);
    }
    return true;
}
