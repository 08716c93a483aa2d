/*
 * Holds INI settings in memory as sections of indexed key entries and moves them to and from one
 * file. A TCommIniSection uses its owning TCommIniFile for the file name, encoding and the
 * DoGetValue hook. Each Read or Write loads the whole file into a fresh IniDocument, so nothing of
 * the file is kept between calls. Write refuses a section that has not been read, and encrypted
 * keys go through the global CommCrypto with the section's key number. TCommIniFile's per-section
 * Read and Write log and show a failure before passing it on, and their whole-file forms go on
 * with the next section.
 */
#include "common/uCommIniFile.h"

#include "common/uCommLogger.h"
#include "common/uCommSystem.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString invalidIndex(const char *method, int idx)
{
    return QStringLiteral("%1 Invalid index %2").arg(QLatin1String(method)).arg(idx);
}

} // namespace

// ---- TCommIniSection ----

TCommIniSection::TCommIniSection(TCommIniFile *ini) : ini_(ini) {}

TCommIniSection::~TCommIniSection() = default;

// Gives nullptr for any index out of range; the readers below turn that into an empty text, while
// checkedEntry raises.
const RCommINIValue *TCommIniSection::entry(int idx) const
{
    return IsValidKey(idx) ? &aValueList_[idx] : nullptr;
}

const RCommINIValue &TCommIniSection::checkedEntry(int idx, const char *method) const
{
    const RCommINIValue *e = entry(idx);
    if (!e)
        throw Exception(invalidIndex(method, idx));
    return *e;
}

QString TCommIniSection::fileNameForErrors() const
{
    return ini_ ? ini_->Filename() : QString();
}

// Drops every key definition along with its value and marks the section unloaded, so Write refuses
// it until Read runs again.
void TCommIniSection::ClearValues()
{
    aValueList_.clear();
    loaded_ = false;
    dtLastReadTime_ = 0;
    dtLastWriteTime_ = 0;
}

// Defines or redefines the entry at idx. When idx lies past the end, the list grows: Key(5, ...)
// on a 2-key section adds four entries, of which 2 to 4 have no name, and Write raises on nameless
// entries. Any value held at idx is discarded, and the name is stored upper-cased in A to Z.
// isNew_ stays set until a Read finds the key in the file.
void TCommIniSection::Key(int idx, const QString &sKey, const QString &defVal, const QString &initDefVal, bool encDec,
                          bool isReadOnly)
{
    if (idx < 0)
        throw Exception(invalidIndex("TCommIniSection.Key():", idx));
    if (idx >= Count())
        aValueList_.resize(idx + 1);
    RCommINIValue &value = aValueList_[idx];
    value = RCommINIValue();
    value.sKey_ = upperCaseAZ(sKey);
    value.sDefValue_ = defVal;
    value.sInitDefValue_ = initDefVal;
    value.isEnc_ = encDec;
    value.isReadOnly_ = isReadOnly;
    value.isNew_ = true;
}

QString TCommIniSection::Key(int idx) const
{
    const RCommINIValue *e = entry(idx);
    return e ? e->sKey_ : QString();
}

// Changes memory only and shifts every later index down by one; the file keeps the key.
bool TCommIniSection::DeleteKey(int idx)
{
    if (!IsValidKey(idx))
        return false;
    aValueList_.removeAt(idx);
    return true;
}

bool TCommIniSection::IsValidKey(int idx) const
{
    return idx >= 0 && idx < Count();
}

bool TCommIniSection::IsValidKey(const QString &sKey) const
{
    return IndexOfKey(sKey) >= 0;
}

// A linear search where the first match wins; names compare without regard to A to Z case.
int TCommIniSection::IndexOfKey(const QString &sKey) const
{
    for (int i = 0; i < Count(); ++i) {
        if (sameTextAZ(aValueList_[i].sKey_, sKey))
            return i;
    }
    return -1;
}

QString TCommIniSection::ValueRaw(int idx) const
{
    const RCommINIValue *e = entry(idx);
    return e ? e->sRawValue_ : QString();
}

QString TCommIniSection::ValueRead(int idx) const
{
    const RCommINIValue *e = entry(idx);
    if (!e)
        return QString();
    // An empty raw value falls back to the default, so a key read as "" from the file reports
    // sDefValue_.
    return e->sRawValue_.isEmpty() ? e->sDefValue_ : e->sRawValue_;
}

QString TCommIniSection::Value(int idx) const
{
    const RCommINIValue *e = entry(idx);
    if (!e)
        return QString();
    const QString value = ValueRead(idx);
    // The base DoGetValue returns the value unchanged. An unknown name reaches here as index -1
    // and yields an empty text.
    return ini_ ? ini_->DoGetValue(sSectionName_, e->sKey_, value) : value;
}

QString TCommIniSection::Value(const QString &sKey) const
{
    return Value(IndexOfKey(sKey));
}

void TCommIniSection::Value(int idx, const QString &val)
{
    if (!IsValidKey(idx))
        throw Exception(invalidIndex("TCommIniSection.Value():", idx));
    // Changes memory only; nothing reaches the file until Write. Unlike the readers, a bad index
    // or unknown name raises.
    aValueList_[idx].sRawValue_ = val;
}

void TCommIniSection::Value(const QString &sKey, const QString &val)
{
    Value(IndexOfKey(sKey), val);
}

void TCommIniSection::ShrinkLength(int nLen)
{
    if (nLen < 0)
        throw Exception(QStringLiteral("TCommIniSection.ShrinkLength(): Invalid length %1").arg(nLen));
    if (Count() <= nLen)
        return;

    // The cut keys leave the file at once, whatever any other object holds in memory. A file
    // that does not exist is not created, and one that does not load is not touched: saving it
    // would replace what could not be read.
    if (ini_ && !sSectionName_.isEmpty()) {
        const QString path = ini_->ResolvedFilename();
        if (QFileInfo::exists(path)) {
            IniDocument doc;
            bool loaded = true;
            try {
                doc.load(path, ini_->Encoding());
            } catch (const Exception &) {
                loaded = false;
            }
            if (loaded) {
                bool removed = false;
                // Nameless entries are skipped, and the file is saved only when at least one key
                // really went, so an unchanged file keeps its time stamp.
                for (int i = nLen; i < Count(); ++i) {
                    if (!aValueList_[i].sKey_.isEmpty() && doc.deleteKey(sSectionName_, aValueList_[i].sKey_))
                        removed = true;
                }
                if (removed)
                    doc.save(path);
            }
        }
    }
    // Memory is cut even when the file is absent or could not be loaded; a failing save raises
    // before this point.
    aValueList_.resize(nLen);
}

void TCommIniSection::DumpTo(TCommStringPairArray &arr) const
{
    // Each pair holds the value after the default fallback but before DoGetValue.
    arr.clear();
    for (int i = 0; i < Count(); ++i)
        arr.append(RCommStringPair{aValueList_[i].sKey_, ValueRead(i)});
}

bool TCommIniSection::isEnc(int idx) const
{
    return checkedEntry(idx, "TCommIniSection.isEnc():").isEnc_;
}

bool TCommIniSection::isReadOnly(int idx) const
{
    return checkedEntry(idx, "TCommIniSection.isReadOnly():").isReadOnly_;
}

bool TCommIniSection::isNew(int idx) const
{
    return checkedEntry(idx, "TCommIniSection.isNew():").isNew_;
}

void TCommIniSection::Read()
{
    // Cleared first, so a Read that raises or is switched off by canRead_ leaves Write refusing
    // the section.
    loaded_ = false;
    if (!canRead_)
        return;
    if (sSectionName_.isEmpty())
        throw Exception(QStringLiteral("TCommIniSection.Read(): Empty section name. ini file name: ")
                        + fileNameForErrors());
    if (!ini_)
        throw Exception(QStringLiteral("TCommIniSection.Read(): No ini file."));

    IniDocument doc(ini_->Encoding());
    ini_->loadInto(doc, QStringLiteral("TCommIniSection.Read()"));

    // A file entry equal to this marker counts as missing; the key then takes its initial default
    // and counts as new.
    const QString missing = QLatin1String(kCommIniMissingValue);
    for (RCommINIValue &value : aValueList_) {
        try {
            value.sRawValue_ = doc.value(sSectionName_, value.sKey_, missing);
            if (value.sRawValue_ == missing) {
                value.sRawValue_ = value.sInitDefValue_;
                value.isNew_ = true;
            } else {
                if (value.isEnc_) {
                    // The catch below takes this exception too, so a missing cipher empties only
                    // this key's value instead of failing the section.
                    if (!CommCrypto)
                        throw Exception(QStringLiteral("TCommIniSection.Read(): No string cipher."));
                    value.sRawValue_ = CommCrypto->Decrypt(encCryptoKey_, value.sRawValue_);
                }
                value.isNew_ = false;
            }
            if (FOnINIAfterRead_)
                FOnINIAfterRead_(sSectionName_, value.sKey_, value.sRawValue_);
        } catch (...) {
            // One bad key (or a failing handler) costs only that key's value.
            value.sRawValue_.clear();
        }
    }
    loaded_ = true;
    dtLastReadTime_ = nowDateTime();
}

void TCommIniSection::Write(int keyidx)
{
    if (!canWrite_)
        return;
    const QString fileName = fileNameForErrors();
    if (!loaded_)
        throw Exception(QStringLiteral("TCommIniSection.Write(): This section was not loaded. ini file name: ")
                        + fileName);
    if (sSectionName_.isEmpty())
        throw Exception(QStringLiteral("TCommIniSection.Write(): Empty section name. ini file name: ") + fileName);
    if (!ini_)
        throw Exception(QStringLiteral("TCommIniSection.Write(): No ini file."));

    IniDocument doc(ini_->Encoding());
    ini_->loadInto(doc, QStringLiteral("TCommIniSection.Write()"));

    // A keyidx below 0 writes every key. A keyidx past the end writes none, yet the file is still
    // loaded and saved.
    std::vector<int> targets;
    if (keyidx < 0) {
        for (int i = 0; i < Count(); ++i)
            targets.push_back(i);
    } else if (keyidx < Count()) {
        targets.push_back(keyidx);
    }

    for (int i : targets) {
        if (aValueList_[i].sKey_.isEmpty())
            throw Exception(QStringLiteral("TCommIniSection.Write(): Empty KEY. ini file name: ") + fileName);
    }
    // A line break in a plain value would end the line in the file and let the rest of the text
    // read as further keys or sections (a pasted text could add a DBIP key, say). Cipher texts
    // never hold one. The value itself is never shown.
    for (int i : targets) {
        const RCommINIValue &value = aValueList_[i];
        // Checks the value after the default fallback. Read-only keys are never set in the file,
        // and encrypted ones become a single Base64 line, so neither needs the check.
        if (!value.isReadOnly_ && !value.isEnc_ && hasLineBreak(ValueRead(i)))
            throw Exception(QStringLiteral("TCommIniSection.Write(): Line break in value of key \"%1\" in section "
                                           "\"%2\". ini file name: %3")
                                .arg(value.sKey_, sSectionName_, fileName));
    }

    for (int i : targets) {
        const RCommINIValue &value = aValueList_[i];
        QString text = ValueRead(i);
        if (value.isEnc_) {
            if (!CommCrypto)
                throw Exception(QStringLiteral("TCommIniSection.Write(): No string cipher."));
            // removeChunking true keeps the Base64 text on one line, which is why encrypted values
            // can skip the line-break check.
            text = CommCrypto->Encrypt(encCryptoKey_, text, true);
        }
        // Every check and encryption runs before the save, so a raise anywhere up to it leaves the
        // file as it was. A read-only key still reaches the after-write handler.
        if (!value.isReadOnly_)
            doc.setValue(sSectionName_, value.sKey_, text);
        if (FOnINIAfterWrite_)
            FOnINIAfterWrite_(sSectionName_, value.sKey_, text);
    }
    doc.save(ini_->ResolvedFilename());
    dtLastWriteTime_ = nowDateTime();
}

void TCommIniSection::CopyValuesTo(TCommIniSection *toSec) const
{
    // Copies whole entries, flags and value, onto keys of the same name in toSec. Keys that toSec
    // lacks are not added, and toSec's loaded state does not change.
    if (!toSec || toSec == this)
        return;
    for (const RCommINIValue &value : aValueList_) {
        const int idx = toSec->IndexOfKey(value.sKey_);
        if (idx >= 0)
            toSec->aValueList_[idx] = value;
    }
}

// ---- TCommIniFile ----

TCommIniFile::TCommIniFile() : sFileName_(AppPaths::baseDir() + QStringLiteral("INI/Config.ini")) {}

TCommIniFile::~TCommIniFile() = default;

TCommIniSection *TCommIniFile::Section(int idx)
{
    if (idx < 0)
        throw Exception(invalidIndex("TCommIniFile.Section():", idx));
    // Fills every gap up to idx, so Section(3) on an empty file makes four sections. Each is held
    // by unique_ptr, so pointers handed out stay valid as the list grows, until DeleteSection or
    // SetSectionLength destroys them.
    while (SectionCount() <= idx)
        secList_.push_back(std::make_unique<TCommIniSection>(this));
    return secList_[std::size_t(idx)].get();
}

TCommIniSection *TCommIniFile::Section(const QString &sSec)
{
    const int idx = IndexOfSection(sSec);
    if (idx < 0)
        throw Exception(QStringLiteral("TCommIniFile.Section()> Invalid section name '%1'.").arg(sSec));
    return secList_[std::size_t(idx)].get();
}

void TCommIniFile::SetSectionLength(int nNewLength)
{
    if (nNewLength < 0)
        throw Exception(QStringLiteral("TCommIniFile.SetSectionLength(): Invalid length %1").arg(nNewLength));
    // Growing goes through Section(n - 1), which fills every gap; shrinking deletes from the end.
    if (nNewLength > SectionCount())
        Section(nNewLength - 1);
    while (SectionCount() > nNewLength)
        DeleteSection(SectionCount() - 1);
}

TCommIniSection *TCommIniFile::NewSection()
{
    return Section(SectionCount());
}

bool TCommIniFile::DeleteSection(int idx)
{
    if (!IsValidSection(idx))
        return false;
    secList_.erase(secList_.begin() + idx);
    return true;
}

bool TCommIniFile::SwapSection(int idx1, int idx2)
{
    if (!IsValidSection(idx1) || !IsValidSection(idx2))
        return false;
    // Only the owners swap: earlier pointers from Section() still reach the same section, now at
    // the other index.
    std::swap(secList_[std::size_t(idx1)], secList_[std::size_t(idx2)]);
    return true;
}

bool TCommIniFile::IsValidSection(int idx) const
{
    return idx >= 0 && idx < SectionCount();
}

bool TCommIniFile::IsValidSection(const QString &sSec) const
{
    return IndexOfSection(sSec) >= 0;
}

int TCommIniFile::IndexOfSection(const QString &sSec) const
{
    // The first match wins; names compare without regard to A to Z case.
    for (int i = 0; i < SectionCount(); ++i) {
        if (sameTextAZ(secList_[std::size_t(i)]->sectionName(), sSec))
            return i;
    }
    return -1;
}

QString TCommIniFile::ResolvedFilename() const
{
    // A settings folder copied from Windows may be "Ini" or "INI" and the file "CONFIG.INI":
    // there they are all one name, so here each existing part is matched without regard to case.
    if (sFileName_.isEmpty())
        return sFileName_;
    if (QDir::isAbsolutePath(sFileName_))
        return AppPaths::findPath(QStringLiteral("/"), sFileName_);
    return AppPaths::findPath(QStringLiteral("."), sFileName_);
}

void TCommIniFile::loadInto(IniDocument &doc, const QString &method) const
{
    try {
        // The catch changes the caught exception's own message to name the calling method and the
        // configured, unresolved file name, then rethrows that same object.
        doc.load(ResolvedFilename(), encoding_);
    } catch (Exception &e) {
        e.setMessage(QStringLiteral("%1: Cannot create ini file \"%2\".\r\nSystem message: %3")
                         .arg(method, sFileName_, e.message()));
        throw;
    }
}

void TCommIniFile::runReported(const std::function<void()> &work) const
{
    const auto report = [](const QString &text) {
        if (!CommLogger)
            return;
        // The failure being reported goes on to the caller; a log file or box that fails must
        // not take its place (a line the log cannot take goes to stderr).
        CommLogger->logWithoutRaising(logError, text);
        try {
            CommLogger->msg(logError, text);
        } catch (...) {}
    };
    // Only Exception and std::exception are reported; other throws pass through unreported.
    // Without CommLogger nothing is reported, but the failure still goes on.
    try {
        work();
    } catch (const Exception &e) {
        report(e.message());
        throw;
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
        throw;
    }
}

void TCommIniFile::DoInit() {}

QString TCommIniFile::DoGetValue(const QString &sectionName, const QString &key, const QString &value)
{
    Q_UNUSED(sectionName);
    Q_UNUSED(key);
    // The base hook; a derived file may override it to change what Value returns.
    return value;
}

void TCommIniFile::Read(int idx)
{
    runReported([&] {
        if (!IsValidSection(idx))
            throw Exception(invalidIndex("TCommIniFile.Read():", idx));
        secList_[std::size_t(idx)]->Read();
    });
}

void TCommIniFile::Write(int idx)
{
    runReported([&] {
        if (!IsValidSection(idx))
            throw Exception(invalidIndex("TCommIniFile.Write():", idx));
        secList_[std::size_t(idx)]->Write(-1);
    });
}

bool TCommIniFile::ReadIfChanged()
{
    // A name that exists only as a dangling link counts as a file whose time cannot be got.
    const QString path = ResolvedFilename();
    const QFileInfo info(path);
    // -1 stands for a missing file and 0 for a time that cannot be got, so a file that stays
    // missing is read once and then not again until it appears.
    TDateTime stamp = -1.0;
    if (info.exists() || info.isSymLink()) {
        try {
            stamp = GetFileLastWriteTime(path);
        } catch (const Exception &) {
            stamp = 0;
        }
    }
    if (stamp == dtLastReadFileTimeStamp_)
        return false;
    // Read() swallows each section's failure, so the stamp below is always stored once the read
    // has run.
    Read();
    dtLastReadFileTimeStamp_ = stamp;
    return true;
}

void TCommIniFile::Read()
{
    for (int i = 0; i < SectionCount(); ++i) {
        try {
            Read(i);
        } catch (...) {
            // Already logged and shown by Read(i); the other sections still read.
        }
        // Set after each section, failed or not; with no sections it never changes.
        dtLastReadTime_ = nowDateTime();
    }
}

void TCommIniFile::Write()
{
    for (int i = 0; i < SectionCount(); ++i) {
        try {
            Write(i);
        } catch (...) {
            // Already logged and shown by Write(i); the other sections are still written.
        }
        // Set after each section, failed or not; with no sections it never changes.
        dtLastWriteTime_ = nowDateTime();
    }
}
