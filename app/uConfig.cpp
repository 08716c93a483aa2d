/*
 * Keeps the application's settings file as an ordered run of sections: section 0 holds the
 * preferences, and one section per branch follows it. The constructor names the file and defines
 * the PREFER keys. branch() defines a branch section's keys the first time that section is asked
 * for, so Read, IniToList and ListToIni can all rely on them. Read sizes the section list from
 * BRANCHCOUNT. IniToList and ListToIni copy between those sections and a branch list the caller
 * owns, and the static helpers edit such a list by index. startUpConfig makes the single
 * ConfigIni.
 */
#include "app/uConfig.h"

#include "common/uCommString.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"

#include <algorithm>

// Null until startUpConfig runs, and again once shutdown frees it.
TIniFile *ConfigIni = nullptr;

namespace {

const QString kPreferSection = QStringLiteral("PREFER");

} // namespace

TIniFile::TIniFile(const QString &sExePath)
{
    const QString folder = sExePath.isEmpty() ? AppPaths::baseDir() : AppPaths::withSlash(sExePath);
    SetFilename(folder + QStringLiteral("INI/BranchViewer.Ini"));

    // Section 0 is set up here, so prefer() finds its keys even before Read.
    TCommIniSection *sec = Section(0);
    sec->setSectionName(kPreferSection);
    sec->Key(kIniVersion, QStringLiteral("INI_VERSION"), QString(), QString());
    sec->Key(kGoodsCode, QStringLiteral("GOODSCODE"), QStringLiteral("m"), QStringLiteral("m"));
    sec->Key(kBranchCount, QStringLiteral("BRANCHCOUNT"), QStringLiteral("0"), QStringLiteral("0"));
}

TIniFile::~TIniFile() = default;

TCommIniSection *TIniFile::prefer()
{
    return Section(0);
}

TCommIniSection *TIniFile::branch(int idx)
{
    if (idx < 0)
        throw Exception(QStringLiteral("TIniFile.branch(): Invalid index %1").arg(idx));
    TCommIniSection *sec = Section(BranchIndexToSectionIndex(idx));
    // Only an empty section gets its name and keys, so asking again for a branch never resets
    // values already read or set.
    if (sec->IsEmpty()) {
        sec->setSectionName(QStringLiteral("BRANCH%1").arg(idx));
        sec->Key(kCode, QStringLiteral("CODE"), QString(), QString());
        sec->Key(kName, QStringLiteral("NAME"), QString(), QString());
        sec->Key(kDBIP, QStringLiteral("DBIP"), QString(), QString());
        sec->Key(kDBFilename, QStringLiteral("DBFILENAME"), QString(), QString());
        sec->Key(kYNUse, QStringLiteral("YNUSE"), QStringLiteral("1"), QStringLiteral("1"));
    }
    return sec;
}

void TIniFile::Read()
{
    prefer()->Read();
    // A negative count would ask for fewer sections than "PREFER" alone.
    const int n = std::max(CleanStrToIntDef(prefer()->Value(kBranchCount), 0), 0);
    // Refused before a section is made: an absurd count would take all memory and time.
    if (n > kMaxBranchCount)
        throw Exception(QStringLiteral("TIniFile.Read(): BRANCHCOUNT in \"%1\" is %2, above the limit of %3 branches.")
                            .arg(Filename())
                            .arg(n)
                            .arg(kMaxBranchCount));
    // There is one section more than there are branches, for PREFER. BRANCHCOUNT 3 gives 4
    // sections, with branches 0 to 2 in sections 1 to 3, and any further sections in memory are
    // dropped.
    SetSectionLength(n + 1);
    for (int i = 0; i < n; ++i)
        branch(i)->Read();
}

void TIniFile::IniToList(RBRANCHINFOLIST &aBranchList, bool useOnly)
{
    aBranchList.clear();
    const int count = BranchCount();
    for (int i = 0; i < count; ++i) {
        TCommIniSection *sec = branch(i);
        // Only the exact text "0" marks a branch unused; an empty value, "00" or " 0" all count as
        // in use.
        const bool inUse = sec->Value(kYNUse) != QLatin1String("0");
        if (useOnly && !inUse)
            continue;
        RBRANCHINFO info;
        info.sCode = sec->Value(kCode);
        info.sName = sec->Value(kName);
        info.sDBIP = sec->Value(kDBIP);
        info.sDBFilename = sec->Value(kDBFilename);
        info.isYNUse = inUse;
        aBranchList.append(info);
    }
}

void TIniFile::ListToIni(const RBRANCHINFOLIST &aBranchList, bool writeini)
{
    // Checked up front: a refused entry must not leave the file with some branches written.
    for (qsizetype i = 0; i < aBranchList.size(); ++i) {
        const RBRANCHINFO &info = aBranchList[i];
        const std::pair<const char *, const QString *> fields[] = {
            {"CODE", &info.sCode}, {"NAME", &info.sName}, {"DBIP", &info.sDBIP}, {"DBFILENAME", &info.sDBFilename}};
        for (const auto &[key, value] : fields) {
            if (hasLineBreak(*value))
                throw Exception(QStringLiteral("TIniFile.ListToIni(): Line break in %1 of branch %2.")
                                    .arg(QLatin1String(key))
                                    .arg(i));
        }
    }

    // Sized as in Read. The loop below fills the sections through branch(), which defines the keys
    // of any section this call has just added.
    SetSectionLength(int(aBranchList.size()) + 1);
    for (qsizetype i = 0; i < aBranchList.size(); ++i) {
        const RBRANCHINFO &info = aBranchList[i];
        TCommIniSection *sec = branch(int(i));
        sec->Value(kCode, info.sCode);
        sec->Value(kName, info.sName);
        sec->Value(kDBIP, info.sDBIP);
        sec->Value(kDBFilename, info.sDBFilename);
        sec->Value(kYNUse, info.isYNUse ? QStringLiteral("1") : QStringLiteral("0"));
        // A branch added in the dialog was never read, yet it must be written.
        sec->setLoaded(true);
        if (writeini)
            sec->Write(-1);
    }
}

bool TIniFile::IsValidIndex(const RBRANCHINFOLIST &aBranchList, int idx)
{
    return idx >= 0 && idx < aBranchList.size();
}

bool TIniFile::RemoveList(RBRANCHINFOLIST &aBranchList, int idx)
{
    if (!IsValidIndex(aBranchList, idx))
        return false;
    aBranchList.removeAt(idx);
    return true;
}

bool TIniFile::SwapList(RBRANCHINFOLIST &aBranchList, int idx1, int idx2)
{
    if (!IsValidIndex(aBranchList, idx1) || !IsValidIndex(aBranchList, idx2))
        return false;
    // With the same index there is nothing to swap, yet the call still counts as done.
    if (idx1 != idx2)
        aBranchList.swapItemsAt(idx1, idx2);
    return true;
}

void startUpConfig(StartUp &startUp)
{
    // release() hands the object over as a raw pointer, so it is not freed at the end of this
    // lambda; startUp frees it at shutdown.
    startUp.create(ConfigIni, QStringLiteral("Cannot create TIniFile instance."),
                   [] { return TCommIniFile::Create<TIniFile>(QString()).release(); });
}
