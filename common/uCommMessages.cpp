/*
 * Holds the program's message catalogue. LoadMessageOrRaise reads a language file, and an optional
 * ".local" companion, into a per-language string array plus a bit array of the numbers a line
 * defined; element 0 holds the language name. Categories map to language slots through a separate
 * index array, so each MsgOfCate call resolves the category to a language index and then falls
 * through to MsgOfLang. MsgOfLang returns the caller's default for anything unknown or undefined.
 * CommMsg stays null until startUpCommMessages creates it.
 */
#include "common/uCommMessages.h"

#include "common/uCommString.h"
#include "platform/core/Exception.h"
#include "platform/core/LineReader.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>

// Null until startUpCommMessages runs; the number-scale captions test it and fall back to their
// built-in text.
TCommMsg *CommMsg = nullptr;

namespace {

// IsLangIdx compares this with element 0 of a slot, so a language file whose base name is korean
// in any A-Z case matches.
const QString kKorean = QStringLiteral("KOREAN");

// Arrays grow this far past the highest number seen, so a file read line by line does not
// reallocate per message.
constexpr int kGrowStep = 1024;

// The whole file as lines. Whatever exists under the name is opened this way, so a FIFO, a
// folder or a device is refused by name; a file that cannot be read raises in the class's words.
LineReadResult readLanguageFile(const QString &fileName, const QString &codePage)
{
    // The message gets this class's prefix and the same IoError object is rethrown, so callers can
    // still catch it by type.
    try {
        return readTextLines(fileName, codePage);
    } catch (IoError &e) {
        e.setMessage(QStringLiteral("TCommMsg.LoadMessageOrRaise: ") + e.message());
        throw;
    }
}

// A message line starts with a digit and has its first colon at position 2..6 (one to five
// characters of number). False for every other line, which lets files carry comments freely.
bool parseMessageLine(const QString &rawLine, int &number, QString &text)
{
    // Blanks are trimmed first, so the colon position is counted in the trimmed line: "  12:Hi"
    // gives colon 2, number 12 and text "Hi".
    const QString line = trimText(rawLine);
    if (line.isEmpty() || line.front() < u'0' || line.front() > u'9')
        return false;
    // Only the first colon counts; later colons stay in the text, so "5:a:b" stores "a:b".
    const qsizetype colon = line.indexOf(u':');
    // Index 1..5 allows one to five characters of number; "123456:x" has its colon at 6 and is
    // treated as a comment.
    if (colon < 1 || colon > 5)
        return false;
    // -1 is the fallback passed in; a negative result marks the line as not a message.
    number = CleanStrToIntDef(line.left(colon), -1);
    if (number < 0)
        return false;
    text = line.mid(colon + 1);
    // Only the two characters backslash and n become CR LF. The text after the colon is not
    // trimmed at its start, so "12: Hi" stores " Hi".
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return true;
}

[[noreturn]] void raiseBadLine(const QString &fileName, int badLine)
{
    throw EncodingError(QStringLiteral("TCommMsg.LoadMessageOrRaise: Invalid text in line %1 of \"%2\".")
                            .arg(badLine + 1)
                            .arg(fileName));
}

} // namespace

int TCommMsg::LoadMessageOrRaise(const QString &sLangFilename, int nLastMsgNo, bool forceReload, bool checkMsgBound)
{
    // The existence check comes first, so a missing file raises even when that language is already
    // loaded.
    if (!QFileInfo::exists(sLangFilename))
        throw Exception(QStringLiteral("TCommMsg.LoadMessageOrRaise: Language file not found. \"") + sLangFilename
                        + QStringLiteral("\"."));

    // Only the last extension goes: "KOREAN.txt" and "korean.lng" both name KOREAN.
    const QString language = upperCaseAZ(QFileInfo(sLangFilename).completeBaseName());
    // A loaded slot is found by the name in its element 0, so loading the same file twice reuses
    // one index unless forceReload is set.
    int langIdx = GetLangIdxOfLanguage(language);
    if (langIdx >= 0 && !forceReload)
        return langIdx;

    // Read before touching the table: a file that cannot be read leaves no slot behind.
    const QString codePage = isUTF8File_ ? QStringLiteral("UTF-8") : TextCodec::ansiCodePage();
    // The encoding follows isUTF8File_ at the time of the call. Changing it later does not re-read
    // languages that are already loaded.
    const LineReadResult read = readLanguageFile(sLangFilename, codePage);

    // Both lists get a new entry together, so one language index is valid for the strings and the
    // defined bits alike.
    if (langIdx < 0) {
        aMsgOfLangArray_.append(TCommStringArray());
        aDefinedOfLangArray_.append(QBitArray());
        langIdx = int(aMsgOfLangArray_.size()) - 1;
    }
    TCommStringArray &messages = aMsgOfLangArray_[langIdx];
    QBitArray &defined = aDefinedOfLangArray_[langIdx];
    // On reload the old messages are dropped, and any number the file no longer has falls back to
    // the caller's default.
    messages.clear();
    messages.resize(kGrowStep + aMsgOfLangArray_.size());
    defined = QBitArray(int(messages.size()));
    // Element 0 is set to the base name before reading, so a "0:" line in the file overrides it
    // and renames the slot.
    messages[0] = language;
    defined.setBit(0);

    // Starting at 1 keeps at least elements 0 and 1, so element 0 exists even when a file has no
    // message lines; the name lookups depend on this.
    int highest = 1;
    for (const QString &line : read.lines) {
        int number = 0;
        QString text;
        if (!parseMessageLine(line, number, text))
            continue;
        // Both arrays grow together to the number plus kGrowStep: for example, number 3000 makes
        // them 4024 long, so testBit and the strings keep the same size.
        if (number >= messages.size()) {
            messages.resize(qsizetype(number) + kGrowStep);
            defined.resize(int(messages.size()));
        }
        // When a number appears twice in the file, the last text wins.
        messages[number] = text;
        defined.setBit(number);
        if (number > highest)
            highest = number;
    }
    // Trimmed to highest + 1, so the size tells the highest number; MsgOfLang treats anything
    // beyond it as undefined.
    messages.resize(highest + 1);
    defined.resize(highest + 1);
    // Raised only after the lines read are stored, so the slot is already registered and keeps
    // that text.
    if (read.badLine >= 0)
        raiseBadLine(sLangFilename, read.badLine);

    // An nLastMsgNo below 1 turns the check off. The box is only a warning and the load goes on.
    if (checkMsgBound && nLastMsgNo >= 1 && nLastMsgNo != highest) {
        DialogService::instance().timedBox(
            QStringLiteral("Error"),
            QStringLiteral("Error: Invalid length LANGUAGE file: ") + sLangFilename + QStringLiteral(".")
                + QStringLiteral("\r\n\r\n") + QStringLiteral("  - Correct message count: ")
                + QString::number(nLastMsgNo) + QStringLiteral(".") + QStringLiteral("\r\n\r\n")
                + QStringLiteral("  -    Read message count: ") + QString::number(highest) + QStringLiteral("."),
            2000);
    }

    // The local file only overrides what the main file's numbering covers; it never renames.
    const QString localFilename = sLangFilename + QStringLiteral(".local");
    // The local file is read with the same code page; when there is none it is skipped without
    // notice.
    if (QFileInfo::exists(localFilename)) {
        const LineReadResult local = readLanguageFile(localFilename, codePage);
        for (const QString &line : local.lines) {
            int number = 0;
            QString text;
            // Numbers outside 1..highest are dropped, so a local file can neither rename the
            // language nor lengthen the table.
            if (!parseMessageLine(line, number, text) || number < 1 || number > highest)
                continue;
            messages[number] = text;
            defined.setBit(number);
        }
        // Raised after the local lines are applied; the main file's messages stay in place.
        if (local.badLine >= 0)
            raiseBadLine(localFilename, local.badLine);
    }
    return langIdx;
}

bool TCommMsg::IsValidLangIdx(int nLangIdx) const
{
    // No method here removes a slot, so an index stays valid once LoadMessageOrRaise has returned
    // it.
    return nLangIdx >= 0 && nLangIdx < aMsgOfLangArray_.size();
}

bool TCommMsg::IsValidCateIdx(int nCateIdx) const
{
    return nCateIdx >= 0 && nCateIdx < aLangIdxOfCateArray_.size();
}

int TCommMsg::GetLangIdxOfLanguage(const QString &sLang) const
{
    // A linear scan that compares element 0 with A-Z folding; with two slots of the same name, the
    // lower index wins.
    for (qsizetype i = 0; i < aMsgOfLangArray_.size(); ++i) {
        if (sameTextAZ(aMsgOfLangArray_[i].at(0), sLang))
            return int(i);
    }
    return -1;
}

bool TCommMsg::IsLanguageLoaded(const QString &sLang) const
{
    return GetLangIdxOfLanguage(sLang) >= 0;
}

bool TCommMsg::IsLangIdx(int nLangIdx, const QString &sLang) const
{
    return IsValidLangIdx(nLangIdx) && sameTextAZ(aMsgOfLangArray_[nLangIdx].at(0), sLang);
}

bool TCommMsg::IsCateIdx(int nCateIdx, const QString &sLang) const
{
    // An invalid or unset category yields -1, which IsLangIdx rejects, so the answer is false.
    return IsLangIdx(GetLangIdxOfCategory(nCateIdx), sLang);
}

bool TCommMsg::IsKoreanLangIdx(int nLangIdx) const
{
    return IsLangIdx(nLangIdx, kKorean);
}

bool TCommMsg::IsKoreanCateIdx(int nCateIdx) const
{
    return IsCateIdx(nCateIdx, kKorean);
}

QString TCommMsg::LanguageOfLangIdx(int nLangIdx) const
{
    return IsValidLangIdx(nLangIdx) ? aMsgOfLangArray_[nLangIdx].at(0) : QString();
}

QString TCommMsg::LanguageOfCateIdx(int nCateIdx) const
{
    return LanguageOfLangIdx(GetLangIdxOfCategory(nCateIdx));
}

int TCommMsg::GetLangIdxOfCategory(int nCateIdx) const
{
    return IsValidCateIdx(nCateIdx) ? aLangIdxOfCateArray_[nCateIdx] : -1;
}

void TCommMsg::SetLangIdxOfCategory(int nCateIdx, int nLangIdx)
{
    if (nCateIdx < 0)
        return;
    // Example: category 3 on an empty table appends four -1 entries, and then entry 3 is set.
    while (aLangIdxOfCateArray_.size() <= nCateIdx)
        aLangIdxOfCateArray_.append(-1);
    aLangIdxOfCateArray_[nCateIdx] = IsValidLangIdx(nLangIdx) ? nLangIdx : -1;
}

void TCommMsg::SetLangIdxOfCategoryOrRaise(int nCateIdx, int nLangIdx)
{
    // Unlike SetLangIdxOfCategory, this never grows the table.
    if (!IsValidCateIdx(nCateIdx))
        throw Exception(QStringLiteral("TCommMsg.SetLangIdxOfCategoryOrRaise: Invalid Category index ")
                        + QString::number(nCateIdx) + QStringLiteral("."));
    if (!IsValidLangIdx(nLangIdx))
        throw Exception(QStringLiteral("TCommMsg.SetLangIdxOfCategoryOrRaise: Invalid Language index ")
                        + QString::number(nLangIdx) + QStringLiteral("."));
    aLangIdxOfCateArray_[nCateIdx] = nLangIdx;
}

void TCommMsg::SetLangIdxOfCategoryOrRaise(int nCateIdx, const QString &sLang)
{
    if (!IsValidCateIdx(nCateIdx))
        throw Exception(QStringLiteral("TCommMsg.SetLangIdxOfCategoryOrRaise: Invalid Category index ")
                        + QString::number(nCateIdx) + QStringLiteral("."));
    const int langIdx = GetLangIdxOfLanguage(sLang);
    if (langIdx < 0)
        throw Exception(QStringLiteral("TCommMsg.SetLangIdxOfCategoryOrRaise: Invalid Language \"") + sLang
                        + QStringLiteral("\"."));
    aLangIdxOfCateArray_[nCateIdx] = langIdx;
}

bool TCommMsg::EqualLang(int nCateIdx, int nLangIdx) const
{
    // Both validity checks come first, so an unset category (-1) never compares equal to an index.
    return IsValidCateIdx(nCateIdx) && IsValidLangIdx(nLangIdx) && aLangIdxOfCateArray_[nCateIdx] == nLangIdx;
}

QString TCommMsg::MsgOfLang(int nLangIdx, int nMsgNo, const QString &sDefaultMsg) const
{
    // The size check guards testBit, which needs an index inside the bit array; the load always
    // sizes both arrays together.
    if (!IsValidLangIdx(nLangIdx) || nMsgNo < 0 || nMsgNo >= aMsgOfLangArray_[nLangIdx].size()
        || !aDefinedOfLangArray_[nLangIdx].testBit(nMsgNo))
        return sDefaultMsg;
    return aMsgOfLangArray_[nLangIdx].at(nMsgNo);
}

QString TCommMsg::MsgOfCate(int nCateIdx, int nMsgNo, const QString &sDefaultMsg) const
{
    return MsgOfLang(GetLangIdxOfCategory(nCateIdx), nMsgNo, sDefaultMsg);
}

QString TCommMsg::MsgOfLang(int nLangIdx, int nMsgNo, const QString &sDefaultMsg, const QStringList &args) const
{
    QString result = MsgOfLang(nLangIdx, nMsgNo, sDefaultMsg);
    // In argument order, so an argument holding a later placeholder is filled in too.
    for (qsizetype i = 0; i < args.size(); ++i)
        result.replace(QStringLiteral("{@") + QString::number(i + 1) + u'}', args.at(i), Qt::CaseSensitive);
    return result;
}

QString TCommMsg::MsgOfCate(int nCateIdx, int nMsgNo, const QString &sDefaultMsg, const QStringList &args) const
{
    return MsgOfLang(GetLangIdxOfCategory(nCateIdx), nMsgNo, sDefaultMsg, args);
}

QString TCommMsg::MsgOfLang(int nLangIdx, const QString &sKR, const QString &sEN) const
{
    // An invalid index is not KOREAN, so it gives sEN.
    return IsKoreanLangIdx(nLangIdx) ? sKR : sEN;
}

QString TCommMsg::MsgOfCate(int nCateIdx, const QString &sKR, const QString &sEN) const
{
    return MsgOfLang(GetLangIdxOfCategory(nCateIdx), sKR, sEN);
}

void startUpCommMessages(StartUp &startUp)
{
    startUp.create(CommMsg, QStringLiteral("uCommMessages.Initialization: Cannot create TCommMsg instance."),
                   [] { return new TCommMsg(); });
}
