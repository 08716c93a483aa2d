#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: "-t <run mode>", "-b <barcode>", "-m <managed goods number>".
struct CommandLine
{
    QString sType;
    QString sBarcode;
    QString sGoodsNo;
};

// Reads the switches from `arguments` (element 0 is the program's own path, as
// QCoreApplication::arguments() gives it). Switches compare without regard to A-Z case and take
// the next parameter as their value; that value is itself read as a switch on the next step, a
// switch in last position has no value and is ignored, and a repeated switch keeps the last
// value. Nothing is ever rejected.
CommandLine parseCommandLine(const QStringList &arguments);
