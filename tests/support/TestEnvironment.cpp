#include "tests/support/TestEnvironment.h"

#include "app/AppStartUp.h"
#include "app/uDMTemp.h"
#include "common/uCommLogger.h"
#include "platform/core/AppPaths.h"
#include "platform/core/SystemLocale.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>

TestEnvironment::TestEnvironment(const QString &programName, const QLocale &locale) : programName_(programName)
{
    AppPaths::setBaseDir(dir_.path());
    AppPaths::setProgramName(programName_);
    SystemLocale::setLocale(locale);
    // A constructor that fails runs no destructor: what was made so far is undone here.
    auto undo = qScopeGuard([this] { tearDown(); });
    appStartUp(startUp_);
    // As in main(): the data module after the globals, freed after them.
    dataModule_ = std::make_unique<ScopedDMT>();
    undo.dismiss();
}

TestEnvironment::~TestEnvironment()
{
    tearDown();
}

void TestEnvironment::tearDown()
{
    // Globals first, while the folder and the recording service still exist; the members go
    // after, in reverse order of declaration.
    startUp_.shutDown();
    dataModule_.reset();
    SystemLocale::reset();
    AppPaths::setProgramName(QString());
    AppPaths::setBaseDir(QString());
}

QString TestEnvironment::baseDir() const
{
    return AppPaths::withSlash(dir_.path());
}

QString TestEnvironment::today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString TestEnvironment::todayLogPath(const QString &ending) const
{
    const QString folder = CommLogger ? CommLogger->LogPath() : baseDir() + QStringLiteral("LOG/");
    const QString base = CommLogger ? CommLogger->LogFileBaseName() : programName_;
    return folder + base + u'_' + today() + ending;
}

QByteArray TestEnvironment::readTodayLog(const QString &ending) const
{
    QFile file(todayLogPath(ending));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList TestEnvironment::todayLogLines(const QString &ending) const
{
    const QString text = QString::fromUtf8(readTodayLog(ending));
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0) {
            lines.append(text.mid(start));
            break;
        }
        lines.append(text.mid(start, end + 2 - start));
        start = end + 2;
    }
    return lines;
}
