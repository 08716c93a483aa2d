#pragma once

#include "common/uCommCrypto.h"
#include "common/uCommDefines.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniDocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class TCommIniFile;

// One key of a section's key table.
struct RCommINIValue
{
    QString sKey_;            // upper-cased A to Z when registered
    QString sDefValue_;       // used whenever the current value is empty
    QString sInitDefValue_;   // the value of a key the file does not hold
    bool isEnc_ = false;      // stored encrypted
    bool isReadOnly_ = false; // read, never written
    bool isNew_ = false;      // the last read did not find the key (true until a read does)
    QString sRawValue_;       // the current value (decrypted)
};

// Indexed by key index.
using RCommINIValueArray = QList<RCommINIValue>;

// Called once per key after a section's read (with the plain value) and after its write (with
// the value as written: the cipher text for encrypted keys). A failure thrown from the after-read
// call costs that key's value only.
using TFOnChangeProc = void (*)(const QString &sSectionName, const QString &sKey, const QString &sValue);

// A key that reads as this exact text counts as missing from the file.
inline constexpr const char *kCommIniMissingValue = "__}@#$%{__";

// One section of a settings file: a name and a table of keys registered at fixed indexes. The
// section is read from the file and written back as a whole; the values live in the table in
// between. Every read and write loads the file afresh, and every write saves the whole file, so
// two file objects on one path see each other's saved changes.
class TCommIniSection
{
public:
    explicit TCommIniSection(TCommIniFile *ini);
    virtual ~TCommIniSection();
    TCommIniSection(const TCommIniSection &) = delete;
    TCommIniSection &operator=(const TCommIniSection &) = delete;

    const QString &sectionName() const { return sSectionName_; }
    void setSectionName(const QString &name) { sSectionName_ = name; }
    // The owning file; never freed by the section.
    TCommIniFile *iniFile() const { return ini_; }
    void setIniFile(TCommIniFile *ini) { ini_ = ini; }
    int Count() const { return int(aValueList_.size()); }
    // Key number of the encrypted keys; cKey3 when made.
    ECommCryptoKey cryptoKey() const { return encCryptoKey_; }
    void setCryptoKey(ECommCryptoKey key) { encCryptoKey_ = key; }
    // True after a complete read; writing requires it (or setting it directly).
    bool loaded() const { return loaded_; }
    void setLoaded(bool loaded) { loaded_ = loaded; }
    bool canRead() const { return canRead_; }
    void setCanRead(bool canRead) { canRead_ = canRead; }
    bool canWrite() const { return canWrite_; }
    void setCanWrite(bool canWrite) { canWrite_ = canWrite; }
    TDateTime LastReadTime() const { return dtLastReadTime_; }
    void SetLastReadTime(TDateTime time) { dtLastReadTime_ = time; }
    TDateTime LastWriteTime() const { return dtLastWriteTime_; }
    void SetLastWriteTime(TDateTime time) { dtLastWriteTime_ = time; }
    TFOnChangeProc FOnINIAfterRead() const { return FOnINIAfterRead_; }
    void SetFOnINIAfterRead(TFOnChangeProc proc) { FOnINIAfterRead_ = proc; }
    TFOnChangeProc FOnINIAfterWrite() const { return FOnINIAfterWrite_; }
    void SetFOnINIAfterWrite(TFOnChangeProc proc) { FOnINIAfterWrite_ = proc; }

    // Empties the key table; not loaded, both times 0.
    void ClearValues();

    // Registers a key at `idx` (growing the table with empty entries as needed), replacing any
    // key there; the name is upper-cased A to Z, the value empty, isNew true. Raises
    // "TCommIniSection.Key(): Invalid index <idx>" for a negative index.
    void Key(int idx, const QString &sKey, const QString &defVal, const QString &initDefVal, bool encDec = false,
             bool isReadOnly = false);
    // The key name; "" outside the table.
    QString Key(int idx) const;
    // Removes the entry (later ones move down); the file keeps the key.
    bool DeleteKey(int idx);
    bool IsValidKey(int idx) const;
    bool IsValidKey(const QString &sKey) const;
    // First index whose name equals `sKey` folding A to Z; -1 when none.
    int IndexOfKey(const QString &sKey) const;

    // The value as held; "" outside the table.
    QString ValueRaw(int idx) const;
    // The value, or the default when it is empty; "" outside the table.
    QString ValueRead(int idx) const;
    // ValueRead passed through the file's DoGetValue hook; "" outside the table (no hook call).
    QString Value(int idx) const;
    QString Value(const QString &sKey) const;
    // Sets the value (isNew unchanged). Raises "TCommIniSection.Value(): Invalid index <idx>"
    // outside the table, so an unknown name raises with -1.
    void Value(int idx, const QString &val);
    void Value(const QString &sKey, const QString &val);

    int GetLength() const { return Count(); }
    bool IsEmpty() const { return Count() < 1; }

    // Cuts the table to `nLen` keys, first deleting the cut keys from the file on disk at once
    // (a missing file is not created; one that does not load is left as it is). Raises
    // "TCommIniSection.ShrinkLength(): Invalid length <n>" for a negative length.
    void ShrinkLength(int nLen);

    // One pair per key: name and ValueRead (without the DoGetValue hook).
    void DumpTo(TCommStringPairArray &arr) const;

    // The entry's flags; each raises "TCommIniSection.<name>(): Invalid index <idx>" outside the
    // table.
    bool isEnc(int idx) const;
    bool isReadOnly(int idx) const;
    bool isNew(int idx) const;

    // Reads every key of the section from the file. Raises for an empty section name and when the
    // file does not load; the failure of one key only empties that key's value.
    virtual void Read();
    // Writes every key (keyidx < 0) or the one key at keyidx, then saves the whole file (also when
    // keyidx is beyond the table). Raises when the section was not loaded, has no name, the file
    // does not load, a target key has no name, or a plain value holds a line break.
    virtual void Write(int keyidx);

    // Copies every entry whose name `toSec` also has, all fields.
    void CopyValuesTo(TCommIniSection *toSec) const;

private:
    const RCommINIValue *entry(int idx) const;
    // The entry at idx; raises "<method> Invalid index <idx>" outside the table.
    const RCommINIValue &checkedEntry(int idx, const char *method) const;
    QString fileNameForErrors() const;

    QString sSectionName_;
    TCommIniFile *ini_ = nullptr;
    RCommINIValueArray aValueList_;
    ECommCryptoKey encCryptoKey_ = cKey3;
    bool loaded_ = false;
    bool canRead_ = true;
    bool canWrite_ = true;
    TDateTime dtLastReadTime_ = 0;
    TDateTime dtLastWriteTime_ = 0;
    TFOnChangeProc FOnINIAfterRead_ = nullptr;
    TFOnChangeProc FOnINIAfterWrite_ = nullptr;
};

// A settings file: a file name, a text encoding and an ordered list of sections that it owns.
// Settings classes derive from it, set their own file name, register sections and keys in
// DoInit() and read and write them section by section.
//
// Construction is two-phase because a base constructor cannot reach a derived class's
// override: make file objects with TCommIniFile::Create<T>(...), which constructs and then
// calls DoInit().
//
// A derived class that overrides one of the overloaded Read/Write operations should bring the
// others into scope (`using TCommIniFile::Read;`).
class TCommIniFile
{
public:
    // File name: AppPaths::baseDir() + "INI/Config.ini"; UTF-8; times 0; no sections. Neither
    // folder nor file is created. Prefer Create<>(), which also runs DoInit().
    TCommIniFile();
    virtual ~TCommIniFile();
    TCommIniFile(const TCommIniFile &) = delete;
    TCommIniFile &operator=(const TCommIniFile &) = delete;

    // Constructs a T (TCommIniFile or a class derived from it), then calls its DoInit().
    template <typename T = TCommIniFile, typename... Args>
    static std::unique_ptr<T> Create(Args &&...args)
    {
        static_assert(std::is_base_of_v<TCommIniFile, T>);
        auto file = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<TCommIniFile *>(file.get())->DoInit();
        return file;
    }

    // The full path. Folders and the file are looked up without regard to A-Z case when used
    // ("Ini/config.INI" serves ".../INI/Config.ini"); error texts show the name as set.
    const QString &Filename() const { return sFileName_; }
    void SetFilename(const QString &name) { sFileName_ = name; }
    IniDocument::Encoding Encoding() const { return encoding_; }
    void SetEncoding(IniDocument::Encoding encoding) { encoding_ = encoding; }
    TDateTime LastReadTime() const { return dtLastReadTime_; }
    void SetLastReadTime(TDateTime time) { dtLastReadTime_ = time; }
    TDateTime LastWriteTime() const { return dtLastWriteTime_; }
    void SetLastWriteTime(TDateTime time) { dtLastWriteTime_ = time; }
    TDateTime LastReadFileTimeStamp() const { return dtLastReadFileTimeStamp_; }
    void SetLastReadFileTimeStamp(TDateTime stamp) { dtLastReadFileTimeStamp_ = stamp; }

    // The section at `idx`, making empty unnamed sections up to it. Raises
    // "TCommIniFile.Section(): Invalid index <idx>" for a negative index.
    TCommIniSection *Section(int idx);
    // The section of that name (A-Z folded); raises
    // "TCommIniFile.Section()> Invalid section name '<name>'." when there is none.
    TCommIniSection *Section(const QString &sSec);
    // Makes or frees sections at the end; the file is not touched. Raises
    // "TCommIniFile.SetSectionLength(): Invalid length <n>" for a negative length.
    void SetSectionLength(int nNewLength);
    int SectionCount() const { return int(secList_.size()); }
    TCommIniSection *NewSection();
    // Frees the section; later ones move down. The file is not touched.
    bool DeleteSection(int idx);
    bool SwapSection(int idx1, int idx2);
    bool IsValidSection(int idx) const;
    bool IsValidSection(const QString &sSec) const;
    int IndexOfSection(const QString &sSec) const;

    // The path the file is read from and saved to now: Filename with each existing folder and
    // the file matched without regard to A-Z case.
    QString ResolvedFilename() const;

    // Hook run by Create<>() after construction; empty here.
    virtual void DoInit();
    // Every value handed out by TCommIniSection::Value passes through here; unchanged here.
    virtual QString DoGetValue(const QString &sectionName, const QString &key, const QString &value);
    // Reads one section. Any failure (also "TCommIniFile.Read(): Invalid index <idx>") is logged
    // at error level, shown in the logger's error box, and then passed on.
    virtual void Read(int idx);
    // Reads every section when the file's last-write time differs from the last one seen (-1 for
    // a missing file, 0 when it cannot be examined); true when it read.
    virtual bool ReadIfChanged();
    // Writes all keys of one section; failures reported as for Read(idx).
    virtual void Write(int idx);
    // Every section in turn; a section's failure (already reported) does not stop the others.
    virtual void Read();
    virtual void Write();

protected:
    std::vector<std::unique_ptr<TCommIniSection>> secList_;

private:
    friend class TCommIniSection;
    // Loads the file into `doc`, replacing a failure's message with the "Cannot create ini
    // file" text of `method`.
    void loadInto(IniDocument &doc, const QString &method) const;
    // Runs `work`; a failure is logged at error level and shown in the logger's error box, then
    // passed on.
    void runReported(const std::function<void()> &work) const;

    QString sFileName_;
    IniDocument::Encoding encoding_ = IniDocument::Encoding::Utf8;
    TDateTime dtLastReadTime_ = 0;
    TDateTime dtLastWriteTime_ = 0;
    TDateTime dtLastReadFileTimeStamp_ = 0;
};
