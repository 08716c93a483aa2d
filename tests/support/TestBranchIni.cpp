/*
 * Writes a branch INI for tests: a [PREFER] section holding the goods code and branch count, then
 * one [BRANCHn] section per branch numbered from 0. Lines end in CRLF, and a fixed three-byte
 * prefix comes before the UTF-8 text.
 */
#include "tests/support/TestBranchIni.h"

#include <QFile>

bool writeBranchIni(const QString &path, const QString &goodsCode, const QList<TestBranch> &branches)
{
    QString text = QStringLiteral("[PREFER]\r\nINI_VERSION=\r\nGOODSCODE=%1\r\nBRANCHCOUNT=%2\r\n\r\n")
                       .arg(goodsCode)
                       .arg(branches.size());
    for (int i = 0; i < branches.size(); ++i) {
        const TestBranch &b = branches[i];
        // Two branches give [BRANCH0] and [BRANCH1], and inUse is written as 1 or 0.
        text += QStringLiteral("[BRANCH%1]\r\nCODE=%2\r\nNAME=%3\r\nDBIP=%4\r\nDBFILENAME=%5\r\nYNUSE=%6\r\n\r\n")
                    .arg(i)
                    .arg(b.code, b.name, b.dbip, b.file, b.inUse ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QFile file(path);
    // Truncate stops a longer earlier file from leaving a tail. The result is true when the file
    // opened and took at least one byte.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("\xEF\xBB\xBF" + text.toUtf8()) > 0;
}
