#include "common/uCommComponent.h"
#include "data/uCommExcelWriter.h"
#include "platform/core/IniDocument.h"
#include "platform/db/MemTable.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/ScopedTmpfs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

// Every writer of a whole file, cut short by a file size limit (in a child) or by a full
// filesystem: the settings (the INI document), text lists, saved pages, printed PDFs and workbooks, each with
// a file under the 16 KiB that Qt's file buffer holds and a larger one. Each must raise an error
// naming the file and the cause, leave the file that was there byte for byte, and leave no
// temporary file beside it.

namespace {

enum class Writer { Settings, TextList, Pages, Pdf, Workbook };

const QByteArray kOld = "the file as it was before";

void recordPages(PageStore &pages, int total)
{
    pages.BeginDoc();
    for (int p = 1; p <= total; ++p) {
        if (p > 1)
            pages.NewPage();
        for (int row = 0; row < 60; ++row)
            pages.Canvas().TextOut(1000, 2000 + 400 * row,
                                   QStringLiteral("재고 %1-%2 상품 이름과 규격").arg(p).arg(row));
    }
    pages.EndDoc();
}

// Writes a small or a large file with `writer`: the error's text, or "<no error>".
QString writeWith(Writer writer, bool large, const QString &path)
{
    try {
        switch (writer) {
        case Writer::Settings: {
            IniDocument ini;
            for (int i = 0; i < (large ? 4000 : 200); ++i)
                ini.setValue(QStringLiteral("BRANCH%1").arg(i / 10), QStringLiteral("KEY%1").arg(i),
                             QStringLiteral("value %1").arg(i));
            ini.save(path);
            break;
        }
        case Writer::TextList: {
            QStringList lines;
            for (int i = 0; i < (large ? 5000 : 250); ++i)
                lines << QStringLiteral("재고 상품 %1").arg(i);
            CommComponent->TStringsToText(lines, path, false);
            break;
        }
        case Writer::Pages: {
            PageStore pages;
            recordPages(pages, large ? 30 : 1);
            pages.SaveToFile(path);
            break;
        }
        case Writer::Pdf: {
            PageStore pages;
            recordPages(pages, large ? 30 : 1);
            // The set-up answers with the file (the environment's recording dialogs service).
            dynamic_cast<RecordingDialogService &>(DialogService::instance()).printerChoices
                << RecordingDialogService::PrinterChoice{QString(), path};
            PrinterService printer;
            printer.setup(nullptr);
            printer.print(pages, 1, pages.TotalPages());
            break;
        }
        case Writer::Workbook: {
            MemTable table;
            table.addField(QStringLiteral("CODE"), ftWideString, 20);
            table.addField(QStringLiteral("NAME"), ftWideString, 100);
            table.createDataSet();
            for (int i = 1; i <= (large ? 3000 : 5); ++i) {
                table.append();
                table.field(0)->setValue(QStringLiteral("G%1").arg(i, 8, 10, QChar(u'0')));
                table.field(1)->setValue(QStringLiteral("재고 상품 %1").arg(i));
                table.post();
            }
            TCommExcelWriter::QueryToFile(nullptr, nullptr, &table, path, excelfileAny, 1, QString(), false, 0);
            break;
        }
        }
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// How the writer's error begins: it names the file.
QString errorStart(Writer writer, const QString &path)
{
    switch (writer) {
    case Writer::Settings:
        return QStringLiteral("Cannot create file \"%1\". ").arg(path);
    case Writer::TextList:
        return QStringLiteral("Cannot write file \"%1\". ").arg(path);
    case Writer::Pages:
        return QStringLiteral("Cannot save pages to \"%1\": ").arg(path);
    case Writer::Pdf:
        return QStringLiteral("Cannot print to \"%1\": ").arg(path);
    case Writer::Workbook:
        break;
    }
    return QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1: ").arg(path);
}

void addWriterRows(const std::function<void(const QString &, int, bool)> &add)
{
    const std::pair<const char *, Writer> writers[] = {{"settings", Writer::Settings},
                                                       {"text list", Writer::TextList},
                                                       {"saved pages", Writer::Pages},
                                                       {"printed PDF", Writer::Pdf},
                                                       {"workbook", Writer::Workbook}};
    for (const auto &[name, writer] : writers) {
        for (const bool large : {false, true})
            add(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(large ? "large" : "small")),
                int(writer), large);
    }
}

} // namespace

class TestWholeFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cutByFileSizeLimit_data();
    void cutByFileSizeLimit();
    void fullFilesystem_data();
    void fullFilesystem();

private:
    // The failure as every writer must give it, and the folder as it was.
    static void checkFailed(Writer writer, const QString &target, const QString &error, const QString &cause,
                            const QStringList &folderHolds);

    std::unique_ptr<TestEnvironment> env_;
};

void TestWholeFiles::initTestCase()
{
    env_ = std::make_unique<TestEnvironment>();
}

void TestWholeFiles::cleanupTestCase()
{
    env_.reset();
}

void TestWholeFiles::checkFailed(Writer writer, const QString &target, const QString &error, const QString &cause,
                                 const QStringList &folderHolds)
{
    QVERIFY2(error.startsWith(errorStart(writer, target)), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    QCOMPARE(readBytes(target), kOld);
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden), folderHolds);
}

void TestWholeFiles::cutByFileSizeLimit_data()
{
    // Where files stop growing: the written file's size times `fraction`, less `less` bytes.
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("large");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("less");
    addWriterRows([](const QString &name, int writer, bool large) {
        QTest::addRow("%s, at 1 byte", qPrintable(name)) << writer << large << 0.0 << qint64(-1);
        QTest::addRow("%s, half-way", qPrintable(name)) << writer << large << 0.5 << qint64(0);
        QTest::addRow("%s, 2 KiB before the end", qPrintable(name)) << writer << large << 1.0 << qint64(2048);
        QTest::addRow("%s, at the last byte", qPrintable(name)) << writer << large << 1.0 << qint64(1);
    });
}

void TestWholeFiles::cutByFileSizeLimit()
{
    QFETCH(int, writer);
    QFETCH(bool, large);
    QFETCH(double, fraction);
    QFETCH(qint64, less);
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole"));
    QCOMPARE(writeWith(Writer(writer), large, whole), QStringLiteral("<no error>"));
    const qint64 size = QFileInfo(whole).size();
    QVERIFY2(large ? size > 32 * 1024 : size > 3 * 1024 && size < 16 * 1024, qPrintable(QString::number(size)));

    const QString target = dir.filePath(QStringLiteral("out/target"));
    writeBytes(target, kOld);
    const QString error = inLimitedChild(rlim_t(qint64(double(size) * fraction) - less),
                                         [&] { return writeWith(Writer(writer), large, target); });
    checkFailed(Writer(writer), target, error, QStringLiteral("File too large"), {QStringLiteral("target")});
}

void TestWholeFiles::fullFilesystem_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("large");
    addWriterRows(
        [](const QString &name, int writer, bool large) { QTest::addRow("%s", qPrintable(name)) << writer << large; });
}

// A real small tmpfs filled to its last KiB (mounting needs root). A failed write keeps nothing
// open there, so it unmounts afterwards.
void TestWholeFiles::fullFilesystem()
{
    QFETCH(int, writer);
    QFETCH(bool, large);
    QTemporaryDir dir;
    ScopedTmpfs tmpfs(dir.filePath(QStringLiteral("small")), 512);
    if (!tmpfs.mounted())
        QSKIP("mounting a tmpfs is not permitted here (it needs root)");
    const QString target = tmpfs.path() + QStringLiteral("/target");
    writeBytes(target, kOld);
    tmpfs.fillUpTo(1024);
    const QString error = writeWith(Writer(writer), large, target);
    checkFailed(Writer(writer), target, error, QStringLiteral("No space left on device"),
                {QStringLiteral(".filler"), QStringLiteral("target")});
    QCOMPARE(tmpfs.unmount(), QString());
}

QTEST_MAIN(TestWholeFiles)
#include "tst_wholefiles.moc"
