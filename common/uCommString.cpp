/*
 * Loose number readers, string splitters, a repeat-to-length helper and a character filter.
 * CleanStrToIntDef and CleanStrToFloatDef first strip the text with KeepCharsInSet, then run the
 * strict parser. SplitStringByChar walks the text with GetNextToken's 1-based cursor.
 * SplitStringByStr walks a view that shrinks past each delimiter. Both splitters pass every item
 * through appendItem, which applies the trim and skipEmpty rules the same way.
 */
#include "common/uCommString.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"

namespace {

// Only these bytes survive before parsing, so thousands separators and unit words fall away, while
// a stray sign stays in place and makes the strict parse fail.
constexpr TSysCharSet kIntChars("+-0123456789");
constexpr TSysCharSet kFloatChars("+-.0123456789");

// Trimming comes before the emptiness test, so with both flags set an item of blanks only is
// dropped.
void appendItem(QStringList &list, QString item, bool trim, bool skipEmpty)
{
    if (trim)
        item = trimText(item);
    if (skipEmpty && item.isEmpty())
        return;
    list.append(item);
}

} // namespace

std::int32_t CleanStrToIntDef(const QString &text, std::int32_t defaultValue)
{
    const QString kept = KeepCharsInSet(text, kIntChars);
    std::int32_t value = 0;
    // The filtered text is rejected as a whole: "12-3" stays "12-3", which strToInt32 refuses, so
    // the default comes back.
    if (kept.isEmpty() || !strToInt32(kept, value))
        return defaultValue;
    return value;
}

double CleanStrToFloatDef(const QString &text, double defaultValue)
{
    const QString kept = KeepCharsInSet(text, kFloatChars);
    double value = 0;
    if (kept.isEmpty() || !strToDouble(kept, formatSettings().decimalSeparator, value))
        return defaultValue;
    return value;
}

void SplitStringByChar(const QString &text, QChar delimiter, QStringList &list, bool trim, bool skipEmpty)
{
    // The cursor is 1-based. For "a,b," (length 4) the loop reads "a" and moves to 3, then reads
    // "b" and moves to 5, which ends the loop, so the trailing comma adds no empty item.
    int position = 1;
    while (position <= text.size())
        appendItem(list, GetNextToken(text, delimiter, position), trim, skipEmpty);
}

void SplitStringByCharToArray(const QString &text, QChar delimiter, TCommStringArray &array, bool trim, bool skipEmpty)
{
    // Clearing happens here only; SplitStringByChar itself appends to whatever the list already
    // holds.
    array.clear();
    SplitStringByChar(text, delimiter, array, trim, skipEmpty);
}

void SplitStringByStr(const QString &text, const QString &delimiter, QStringList &list, bool trim, bool skipEmpty)
{
    // An empty delimiter is never found, so the whole text is the one (last) item.
    QStringView rest(text);
    while (!delimiter.isEmpty()) {
        const qsizetype found = rest.indexOf(delimiter);
        if (found < 0)
            break;
        appendItem(list, rest.left(found).toString(), trim, skipEmpty);
        // The view skips the whole delimiter, so overlapping matches are never considered.
        rest = rest.mid(found + delimiter.size());
    }
    appendItem(list, rest.toString(), trim, skipEmpty);
}

void SplitStringByStrToArray(const QString &text, const QString &delimiter, TCommStringArray &array, bool trim,
                             bool skipEmpty)
{
    array.clear();
    SplitStringByStr(text, delimiter, array, trim, skipEmpty);
}

QString GetNextToken(const QString &text, QChar delimiter, int &position)
{
    const qsizetype length = text.size();
    if (position > length)
        return QString();
    // A position below 1 reads from the first character.
    const qsizetype start = position < 1 ? 0 : position - 1;
    qsizetype end = text.indexOf(delimiter, start);
    if (end < 0)
        end = length;
    // One past the delimiter, 1-based; with no delimiter the "delimiter" sits at length + 1.
    position = int(end) + 2;
    return text.mid(start, end - start);
}

QString RepeatStringToLength(const QString &text, int length)
{
    if (length <= 0 || text.isEmpty())
        return QString();
    QString result;
    // The last whole copy can overshoot by up to text.size() - 1 characters before truncate, so
    // this reserve avoids any reallocation.
    result.reserve(length + text.size());
    // For "ab" and length 5 the loop builds "ababab" and truncate keeps "ababa".
    while (result.size() < length)
        result += text;
    result.truncate(length);
    return result;
}

QString KeepCharsInSet(const QString &text, const TSysCharSet &chars)
{
    QString result;
    result.reserve(text.size());
    for (QChar ch : text) {
        if (chars.contains(ch))
            result += ch;
    }
    return result;
}
