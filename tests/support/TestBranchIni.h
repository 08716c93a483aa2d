#pragma once

#include <QList>
#include <QString>

// One branch as a test writes it into the settings file.
struct TestBranch
{
    QString code;
    QString name;
    QString dbip;
    QString file;
    bool inUse = true;
};

// Writes "BranchViewer.Ini" as the program keeps it (UTF-8 with BOM, CR LF): PREFER with the
// goods-code kind and BRANCHCOUNT, then one BRANCH<i> section per branch. False when the file
// cannot be written.
bool writeBranchIni(const QString &path, const QString &goodsCode, const QList<TestBranch> &branches);
