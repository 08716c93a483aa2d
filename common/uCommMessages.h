#pragma once

#include "common/uCommDefines.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>

class StartUp;

// Numbered messages per language, loaded from plain text language files, and the language of
// each message category (an area of an application). Every lookup takes the caller's default and
// returns it for anything the table does not hold, so a program that loads nothing shows its
// built-in texts.
//
// Language file: one line per message, "<number>:<text>" with one to five characters before the
// first colon and a digit first; "\n" in the text is a line break; other lines are comments.
// "0:<name>" renames the language. "<file>.local" may replace messages 1..highest of the file.
class TCommMsg
{
public:
    TCommMsg() = default;
    TCommMsg(const TCommMsg &) = delete;
    TCommMsg &operator=(const TCommMsg &) = delete;

    // Loads a language file (named by the file's base name, upper case) and its local override;
    // returns the language index. Without `forceReload` a language already loaded is not read
    // again. With `checkMsgBound` and `nLastMsgNo` >= 1, a highest number other than `nLastMsgNo`
    // is reported in a box that closes itself; the load still succeeds.
    // Raises Exception when the file is missing, IoError when it cannot be read or is no regular
    // file ("TCommMsg.LoadMessageOrRaise: \"<file>\" is not a regular file."; no slot is made,
    // or for the local file the main file's messages stay) and EncodingError for a line that
    // does not decode (the slot keeps what was read).
    int LoadMessageOrRaise(const QString &sLangFilename, int nLastMsgNo, bool forceReload, bool checkMsgBound);

    bool IsValidLangIdx(int nLangIdx) const;
    bool IsValidCateIdx(int nCateIdx) const;

    // Language names compare by folding A to Z only; the first match wins.
    int GetLangIdxOfLanguage(const QString &sLang) const;
    bool IsLanguageLoaded(const QString &sLang) const;
    bool IsLangIdx(int nLangIdx, const QString &sLang) const;
    bool IsCateIdx(int nCateIdx, const QString &sLang) const;
    bool IsKoreanLangIdx(int nLangIdx) const;
    bool IsKoreanCateIdx(int nCateIdx) const;
    QString LanguageOfLangIdx(int nLangIdx) const;
    QString LanguageOfCateIdx(int nCateIdx) const;

    // -1 for an invalid category or one without a language.
    int GetLangIdxOfCategory(int nCateIdx) const;
    // Grows the category table as needed (new entries -1); an invalid language stores -1; a
    // negative category is ignored.
    void SetLangIdxOfCategory(int nCateIdx, int nLangIdx);
    // Only for existing categories; raises Exception for an invalid category (checked first) or
    // language.
    void SetLangIdxOfCategoryOrRaise(int nCateIdx, int nLangIdx);
    void SetLangIdxOfCategoryOrRaise(int nCateIdx, const QString &sLang);
    bool EqualLang(int nCateIdx, int nLangIdx) const;

    // The stored text, or `sDefaultMsg` when the language, the category or the number is unknown
    // or the number was never defined. Number 0 is the language name.
    QString MsgOfLang(int nLangIdx, int nMsgNo, const QString &sDefaultMsg) const;
    QString MsgOfCate(int nCateIdx, int nMsgNo, const QString &sDefaultMsg) const;
    // The same, then every "{@i}" (i = 1..args.size()) replaced by args[i - 1], in order.
    QString MsgOfLang(int nLangIdx, int nMsgNo, const QString &sDefaultMsg, const QStringList &args) const;
    QString MsgOfCate(int nCateIdx, int nMsgNo, const QString &sDefaultMsg, const QStringList &args) const;
    // `sKR` when the language is KOREAN, else `sEN`.
    QString MsgOfLang(int nLangIdx, const QString &sKR, const QString &sEN) const;
    QString MsgOfCate(int nCateIdx, const QString &sKR, const QString &sEN) const;

    // True: language files are read as UTF-8; false: in the program's ANSI code page.
    bool IsUTF8File() const { return isUTF8File_; }
    void SetIsUTF8File(bool value) { isUTF8File_ = value; }

private:
    TCommIntegerArray aLangIdxOfCateArray_;
    QList<TCommStringArray> aMsgOfLangArray_;
    bool isUTF8File_ = false;
    // Per language, which numbers a line defined: a message defined as "" is returned as "",
    // one never defined gives the caller's default.
    QList<QBitArray> aDefinedOfLangArray_;
};

// The one catalogue of the program, made at start-up (third) and freed at shutdown.
extern TCommMsg *CommMsg;

// Makes CommMsg on the program's start-up object (freed with it at shutdown).
void startUpCommMessages(StartUp &startUp);
