// The list fillers of TCommDB: real combo and check-list boxes filled through the real data
// module, on a scripted connection (rows, NULLs and failures on demand), and one code list
// filled from an embedded Firebird branch database.

#include "common/uCommCheckListBoxEx.h"
#include "common/uCommComboBoxEx.h"
#include "data/uCommDMBase.h"
#include "platform/ui/CheckListBox.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Registers the pair array with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(TCommStringPairArray)

namespace {

// The fake connection ignores the statement text and answers every select with the scripted rows,
// so one statement serves every test.
const QString kSql = QStringLiteral("select CODE, NAME from T");

// String columns named C0, C1, ...; an invalid QVariant in a row is a NULL.
DbResult stringRows(int columns, const QList<QVariantList> &rows)
{
    DbResult result;
    for (int c = 0; c < columns; ++c)
        result.columns.append(DbColumn{QStringLiteral("C%1").arg(c), QMetaType(QMetaType::QString)});
    for (const QVariantList &row : rows)
        result.rows.append(row);
    return result;
}

QStringList itemTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

QStringList itemTexts(const CheckListBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.item(i)->text();
    return texts;
}

TCommStringPairArray pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    TCommStringPairArray result;
    for (const auto &[key, value] : list)
        result.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    return result;
}

} // namespace

class TestCommDBFillers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainComboBox_data();
    void plainComboBox();
    void codeListComboBox_data();
    void codeListComboBox();
    void checkListBox_data();
    void checkListBox();
    void oneColumnStatementRaises();
    void failingStatementKeepsLeadingItems();
    void codeListFromFirebird();

private:
    // The data module on a scripted, connected connection that answers every select with `rows`.
    TCommDB &dialect(const DbResult &rows);

    std::unique_ptr<TestEnvironment> env_; // the logger and CommComponent, as at start-up
    std::unique_ptr<TCommDMBase> dm_;
    // Points into the connection owned by dm_, so it is valid only while dm_ lives and is cleared
    // in cleanup.
    FakeConnection *conn_ = nullptr;
};

void TestCommDBFillers::init()
{
    // init runs before each test function, so each one gets a fresh environment.
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(env_->isValid());
}

void TestCommDBFillers::cleanup()
{
    // The data module, and with it the connection conn_ points to, is released before the
    // environment it was built under.
    dm_.reset();
    conn_ = nullptr;
    env_.reset();
}

TCommDB &TestCommDBFillers::dialect(const DbResult &rows)
{
    auto connection = std::make_unique<FakeConnection>();
    conn_ = connection.get();
    // rows is captured by value, so the answer outlives the caller's argument and every statement
    // gets the same rows.
    conn_->answer = [rows](const QString &, DbConnection::FetchMode) { return rows; };
    // Ownership of the fake moves into the data module, while conn_ keeps a non-owning pointer for
    // scripting and inspection.
    dm_ = std::make_unique<TCommDMBase>(std::move(connection));
    // A wait function that does nothing, so any wait the module asks for returns at once.
    dm_->SetWaitFunction([](int) {});
    // With an empty connectScript the fake's connect succeeds and marks itself open.
    dm_->Connect();
    return *dm_->Helper();
}

void TestCommDBFillers::plainComboBox_data()
{
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<int>("chosen");
    // Items become A, B, C, B. B matches indices 1 and 3, and the result is 3, so the last match
    // wins. The other rows show that matching is exact and case-sensitive and does not trim
    // blanks, that an empty default matches even an empty item nowhere, and that no match gives 0.
    QTest::newRow("last of two matches") << QStringList{"A", "B"} << QStringList{"C", "B"} << "B" << 3;
    QTest::newRow("no match") << QStringList{"A", "B"} << QStringList{"C"} << "Z" << 0;
    QTest::newRow("case counts") << QStringList{"A", "b"} << QStringList{} << "B" << 0;
    QTest::newRow("Korean exact") << QStringList{} << QStringList{"홍차", "녹차"} << "녹차" << 1;
    QTest::newRow("Korean trailing blank") << QStringList{} << QStringList{"홍차", "녹차"} << "녹차 " << 0;
    QTest::newRow("empty default") << QStringList{"A", ""} << QStringList{""} << "" << 0;
    QTest::newRow("empty box") << QStringList{} << QStringList{} << "B" << 0;
}

void TestCommDBFillers::plainComboBox()
{
    QFETCH(QStringList, leading);
    QFETCH(QStringList, rows);
    QFETCH(QString, defaultValue);
    QFETCH(int, chosen);
    QList<QVariantList> result;
    for (const QString &row : rows)
        result.append({row});
    TCommDB &db = dialect(stringRows(1, result));

    QComboBox box;
    // The old items and index 1 make a leftover item or an unnoticed index change visible.
    box.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
    box.setCurrentIndex(1);
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    SqlQuery q;
    QCOMPARE(db.AddComboBox(q, kSql, &box, leading, defaultValue), chosen);
    // The old items are gone: the box is cleared and then holds the leading items followed by the
    // rows.
    QCOMPARE(itemTexts(box), leading + rows);
    // An empty box has current index -1, although the return value is still 0.
    QCOMPARE(box.currentIndex(), box.count() ? chosen : -1);
    // No currentIndexChanged was emitted, although the fill moved the index away from 1.
    QCOMPARE(changed.count(), 0);
    // Exactly one statement is run per fill.
    QCOMPARE(conn_->statements().size(), 1);
}

void TestCommDBFillers::codeListComboBox_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<QString>("defaultCode");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("texts"); // after the leading "전체"
    // The code 1 matches item 1 and the name Card matches item 2. The result is 2, so the later
    // match wins whether it was found by code or by name.
    QTest::newRow("code, then a later name") << QList<QVariantList>{{"1", "Cash"}, {"2", "Card"}} << "1"
                                             << "Card" << 2 << QStringList{"Cash", "Card"};
    // Here the name matches item 1 and the code 2 matches item 2, and again the later one, 2, is
    // chosen.
    QTest::newRow("name, then a later code") << QList<QVariantList>{{"1", "Card"}, {"2", "Cash"}} << "2"
                                             << "Card" << 2 << QStringList{"Card", "Cash"};
    // An empty default code matches neither the leading pair's empty code nor a row's.
    QTest::newRow("empty code matches nothing") << QList<QVariantList>{{"1", "Cash"}, {"", "Card"}} << ""
                                                << "Cash" << 1 << QStringList{"Cash", "Card"};
    // a1 does not match A1 and CASH does not match Cash, so nothing matches and the first item, 0,
    // is chosen.
    QTest::newRow("case counts") << QList<QVariantList>{{"A1", "Cash"}} << "a1"
                                 << "CASH" << 0 << QStringList{"Cash"};
    // A NULL name shows as an empty item text, while its code 9 still selects it.
    QTest::newRow("NULL name") << QList<QVariantList>{{"9", QVariant()}} << "9"
                               << "" << 1 << QStringList{""};
}

void TestCommDBFillers::codeListComboBox()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, defaultCode);
    QFETCH(QString, defaultName);
    QFETCH(int, chosen);
    QFETCH(QStringList, texts);
    TCommDB &db = dialect(stringRows(2, rows));

    QComboBox box;
    TCommComboBoxEx list(&box, false);
    // This item must be cleared by the fill; the expected texts hold only the leading item and the
    // rows.
    list.Add(QStringLiteral("old"), QStringLiteral("Old"));
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    TCommStringPairArray leading = pairs({{"", "전체"}});
    SqlQuery q;
    QCOMPARE(db.AddComboBox(q, kSql, list, leading, defaultCode, defaultName), chosen);
    QCOMPARE(itemTexts(box), QStringList{"전체"} + texts);
    QCOMPARE(box.currentIndex(), chosen);
    QCOMPARE(changed.count(), 0);
    // The leading pair yields its empty code, not the "?" passed in.
    QCOMPARE(list.GetCodeOfItemIndex(0, QStringLiteral("?")), QString());
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(list.GetCodeOfItemIndex(r + 1, QStringLiteral("?")), rows[r][0].toString());
}

void TestCommDBFillers::checkListBox_data()
{
    QTest::addColumn<bool>("checkDef");
    QTest::newRow("checked") << true;
    QTest::newRow("unchecked") << false;
}

void TestCommDBFillers::checkListBox()
{
    QFETCH(bool, checkDef);
    // The second row's name is NULL, which shows as an empty text.
    TCommDB &db = dialect(stringRows(2, {{"1", "A"}, {"2", QVariant()}}));

    CheckListBox box;
    TCommCheckListBoxEx list(&box, false);
    // The old item is marked opposite to checkDef, so if it were kept, or its mark carried over,
    // the loop below would fail.
    list.Add(QStringLiteral("old"), QStringLiteral("Old"), !checkDef);
    TCommStringPairArray leading = pairs({{"", "전체"}});
    SqlQuery q;
    // 3 here is the one leading item plus the two rows.
    QCOMPARE(db.AddCheckListBox(q, kSql, list, leading, checkDef), 3);
    QCOMPARE(itemTexts(box), (QStringList{"전체", "A", ""}));
    // The rows are marked like the leading pair.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(box.checked(i), checkDef);
    // The row with a NULL name still keeps its code "2".
    QCOMPARE(list.GetCodeOfItemIndex(2, QStringLiteral("?")), QStringLiteral("2"));
}

void TestCommDBFillers::oneColumnStatementRaises()
{
    // A statement without a name column: the rows cannot be read, the leading items stay.
    TCommDB &db = dialect(stringRows(1, {{"1"}}));
    TCommStringPairArray leading = pairs({{"", "전체"}});
    SqlQuery q;

    QComboBox combo;
    TCommComboBoxEx comboList(&combo, false);
    // The filler reads the name from column 1, which this result lacks, so the list error names
    // index 1.
    auto e = raisedBy([&] { db.AddComboBox(q, kSql, comboList, leading, QString(), QString()); });
    QVERIFY(e);
    QCOMPARE(e->className(), QStringLiteral("EListError"));
    QCOMPARE(e->message(), QStringLiteral("List index out of bounds (1)"));
    // The leading item added before the rows were read stays in the box.
    QCOMPARE(itemTexts(combo), QStringList{"전체"});

    CheckListBox box;
    TCommCheckListBoxEx checkList(&box, false);
    e = raisedBy([&] { db.AddCheckListBox(q, kSql, checkList, leading, true); });
    QVERIFY(e);
    QCOMPARE(e->message(), QStringLiteral("List index out of bounds (1)"));
    QCOMPARE(itemTexts(box), QStringList{"전체"});
}

void TestCommDBFillers::failingStatementKeepsLeadingItems()
{
    TCommDB &db = dialect(stringRows(2, {}));
    // The message seen by the caller is the driver's text, prefixed with the data module's method
    // and the driver's exception class.
    const QString raisedText = QStringLiteral("TCommDMBase.RunSQL(0): EZSQLException:Table unknown T");
    const auto failNext = [this] {
        // Queues one failure that the next statement consumes, so it is re-queued before each
        // filler call.
        conn_->executeScript << DbError(QStringLiteral("Table unknown T"), -204, QStringLiteral("EZSQLException"));
    };
    TCommStringPairArray leading = pairs({{"", "전체"}});
    SqlQuery q;

    QComboBox plain;
    // The plain combo box takes its leading items as bare strings rather than code/name pairs.
    TCommStringArray strings{QStringLiteral("전체")};
    failNext();
    auto e = raisedBy([&] { db.AddComboBox(q, kSql, &plain, strings, QString()); });
    QVERIFY(e);
    QCOMPARE(e->message(), raisedText);
    QCOMPARE(itemTexts(plain), QStringList{"전체"});

    QComboBox combo;
    TCommComboBoxEx comboList(&combo, false);
    failNext();
    e = raisedBy([&] { db.AddComboBox(q, kSql, comboList, leading, QString(), QString()); });
    QVERIFY(e);
    QCOMPARE(e->message(), raisedText);
    QCOMPARE(itemTexts(combo), QStringList{"전체"});

    CheckListBox box;
    TCommCheckListBoxEx checkList(&box, false);
    failNext();
    e = raisedBy([&] { db.AddCheckListBox(q, kSql, checkList, leading, true); });
    QVERIFY(e);
    QCOMPARE(e->message(), raisedText);
    QCOMPARE(itemTexts(box), QStringList{"전체"});
}

void TestCommDBFillers::codeListFromFirebird()
{
    TestDatabase files;
    // Builds the database file from the schema fixture; an empty path means creation failed, and
    // lastError explains why.
    const QString path = files.create(QStringLiteral("seoul.fdb"), fixturePath(QStringLiteral("branch/schema.sql")));
    QVERIFY2(!path.isEmpty(), qPrintable(files.lastError()));
    QString error;
    // Loads the branch's rows into the new file.
    QVERIFY2(TestDatabase::runScriptFile(path, fixturePath(QStringLiteral("branch/seoul.sql")), &error),
             qPrintable(error));

    TCommDMBase dm;
    dm.SetDatabase(path, QString(), 0, QStringLiteral("UTF8")); // no host: the embedded engine
    QComboBox box;
    TCommComboBoxEx list(&box, false);
    TCommStringPairArray leading = pairs({{"", "전체"}});
    SqlQuery q;
    const int chosen = dm.Helper()->AddComboBox(
        q, QStringLiteral("SELECT GOODSNO, GOODSNAME FROM M_GOODS WHERE COMPCODE = '000000' ORDER BY 1"), list, leading,
        QStringLiteral("100003"), QString());
    QCOMPARE(box.currentIndex(), chosen);
    QCOMPARE(box.currentText(), QStringLiteral("Coca-Cola 500ml"));
    QCOMPARE(list.GetSelectedCode(QString()), QStringLiteral("100003"));
    QCOMPARE(box.itemText(0), QStringLiteral("전체"));
    // The box holds the leading item plus every row the query fetched; q is left holding that
    // result.
    QCOMPARE(box.count(), 1 + q.recordCount());
    // Closes the embedded connection before the file helper goes out of scope.
    dm.Disconnect();
}

QTEST_MAIN(TestCommDBFillers)
#include "tst_commdb_fillers.moc"
