#pragma once

#include "common/uCommIniFile.h"

#include <QList>
#include <QString>

class StartUp;

// One branch as the forms work on it.
struct RBRANCHINFO
{
    QString sCode;       // shown in the preferences list
    QString sName;       // title of the branch's column in the stock table
    QString sDBIP;       // host of the branch's Firebird server
    QString sDBFilename; // database file on that server
    bool isYNUse = true; // queried by the stock table

    bool operator==(const RBRANCHINFO &) const = default;
};

// Branches in file order. The caller owns its list; the settings object never keeps one.
using RBRANCHINFOLIST = QList<RBRANCHINFO>;

// The application's settings file "INI/BranchViewer.Ini": the goods code that the stock table
// shows and the branches whose databases it queries. Section 0 is "PREFER"; branch i lives in
// section i + 1, "BRANCH<i>". Branch sections beyond BRANCHCOUNT may stay in the file and are
// never read. Not a general INI class: the name is the application's own.
//
// Make it with TCommIniFile::Create<TIniFile>(folder). Both forms share the one ConfigIni.
class TIniFile : public TCommIniFile
{
public:
    // Key indexes of "PREFER".
    enum PreferKey : int {
        kIniVersion = 0,  // "INI_VERSION": written back, never interpreted
        kGoodsCode = 1,   // "GOODSCODE": "m" managed goods number; anything else barcode
        kBranchCount = 2, // "BRANCHCOUNT": number of branch sections
    };
    // The most branches BRANCHCOUNT may declare: far above any chain (the stock table shows
    // 19), and few enough to read, since each branch is one more pass over the file.
    static constexpr int kMaxBranchCount = 1000;

    // Key indexes of a branch section.
    enum BranchKey : int {
        kCode = 0,       // "CODE"
        kName = 1,       // "NAME"
        kDBIP = 2,       // "DBIP"
        kDBFilename = 3, // "DBFILENAME"
        kYNUse = 4,      // "YNUSE": "0" not used, anything else used
    };

    // The file is `sExePath` + "INI/BranchViewer.Ini"; an empty `sExePath` stands for the
    // program's own folder (AppPaths::baseDir()). Existing folder and file names are matched
    // without regard to case. Nothing is read or created here.
    explicit TIniFile(const QString &sExePath = QString());
    ~TIniFile() override;

    // Section 0, "PREFER".
    TCommIniSection *prefer();
    // The section of branch `idx` (section idx + 1), made with its name and five keys when
    // missing. Raises "TIniFile.branch(): Invalid index <idx>" for a negative index, which
    // would otherwise hand out "PREFER" or nothing.
    TCommIniSection *branch(int idx);

    // Reads "PREFER", then BRANCHCOUNT branch sections, one pass over the file each. A count
    // that is not a number or is negative reads as 0. A count above kMaxBranchCount raises
    // "TIniFile.Read(): BRANCHCOUNT in "<file>" is <n>, above the limit of 1000 branches." with
    // the branch sections in memory as they were. Failures of the file itself (one that is not
    // valid text, say) go on to the caller with the base class's texts.
    using TCommIniFile::Read;
    void Read() override;

    static int BranchIndexToSectionIndex(int nBranchIndex) { return nBranchIndex + 1; }
    static int SectionIndexToBranchIndex(int nSectionIndex) { return nSectionIndex - 1 > -1 ? nSectionIndex - 1 : -1; }
    // Branch sections in memory (sections - 1).
    int BranchCount() const { return SectionCount() - 1; }
    // Kept for callers that announce changed settings; nothing needs to happen.
    void ApplyChangedConfig() {}

    // Rebuilds `aBranchList` from the branch sections in memory: every branch, or with `useOnly`
    // only those in use (list index k then no longer matches branch k).
    void IniToList(RBRANCHINFOLIST &aBranchList, bool useOnly);
    // Makes the branch sections match `aBranchList` (dropping or making sections at the end) and,
    // with `writeini`, writes each of them to the file. BRANCHCOUNT is the caller's to set and
    // write. A value holding CR or LF would add lines of its own to the file: such a list is
    // refused with "TIniFile.ListToIni(): Line break in <key> of branch <i>." before anything
    // in memory or on disk changes.
    void ListToIni(const RBRANCHINFOLIST &aBranchList, bool writeini);

    // 0 <= idx < length.
    static bool IsValidIndex(const RBRANCHINFOLIST &aBranchList, int idx);
    // Removes entry idx; false (list unchanged) for an invalid index.
    static bool RemoveList(RBRANCHINFOLIST &aBranchList, int idx);
    // Exchanges two entries (also the same one); false (list unchanged) unless both are valid.
    static bool SwapList(RBRANCHINFOLIST &aBranchList, int idx1, int idx2);
};

// The program's settings file; made at start-up, freed at shutdown.
extern TIniFile *ConfigIni;

// Makes ConfigIni on the program's folder; raises "Cannot create TIniFile instance." when it
// cannot be made.
void startUpConfig(StartUp &startUp);
