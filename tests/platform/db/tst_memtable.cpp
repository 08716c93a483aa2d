#include "platform/core/FormatSettings.h"
#include "platform/db/DbError.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/KeptRecNo.h"
#include "platform/db/MemTable.h"

#include <QTest>
#include <functional>
#include <stdexcept>

namespace {

// Counts what a view would hear.
struct RecordingObserver : DataSetObserver
{
    int inserted = 0, removed = 0, moved = 0, changed = 0, resets = 0, scrolls = 0;
    void dataSetRowsInserted(int, int) override { ++inserted; }
    void dataSetRowsRemoved(int, int) override { ++removed; }
    void dataSetRowMoved(int, int) override { ++moved; }
    void dataSetRowsChanged(int, int) override { ++changed; }
    void dataSetReset() override { ++resets; }
    void dataSetAfterScroll() override { ++scrolls; }
    void dataSetDestroyed() override {}
    int perRow() const { return inserted + removed + moved + changed; }
};

// CODE string, NAME string, QTY float, SEQ integer.
void define(MemTable &t)
{
    t.addField(QStringLiteral("CODE"), ftString, 20);
    t.addField(QStringLiteral("NAME"), ftString, 40);
    t.addField(QStringLiteral("QTY"), ftFloat);
    t.addField(QStringLiteral("SEQ"), ftInteger);
}

void add(MemTable &t, const QVariant &code, const QVariant &name = QVariant(), const QVariant &qty = QVariant(),
         const QVariant &seq = QVariant())
{
    t.append();
    t.fieldByName(QStringLiteral("CODE"))->setValue(code);
    t.fieldByName(QStringLiteral("NAME"))->setValue(name);
    t.fieldByName(QStringLiteral("QTY"))->setValue(qty);
    t.fieldByName(QStringLiteral("SEQ"))->setValue(seq);
    t.post();
}

// The values of one field in the shown order, nulls as "<null>".
QStringList column(MemTable &t, const QString &field)
{
    QStringList out;
    const KeptRecNo keep(t);
    for (t.first(); !t.eof(); t.next())
        out << (t.fieldByName(field)->isNull() ? QStringLiteral("<null>") : t.fieldByName(field)->asString());
    return out;
}

// The NAME of the row a lookup of `code` lands on (now current), or "<none>".
QString nameOf(MemTable &t, const QString &code)
{
    return t.locate(QStringLiteral("CODE"), code) ? t.fieldByName(QStringLiteral("NAME"))->asString()
                                                  : QStringLiteral("<none>");
}

// Runs f and answers the DbError message it raised; fails the test when none was raised.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        if (e.className() != QLatin1String("EDatabaseError"))
            return QStringLiteral("wrong class ") + e.className();
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT

private slots:
    void cursorWalksRowsInOrder();
    void closedAndEmptyTables();
    void editPostCancelRemove();
    void insertGoesBeforeCurrentRow();
    void getters_data();
    void getters();
    void setterFailuresAndStates();
    void fieldLookupFoldsAtoZ();
    void displayTextUsesFormat();
    void textPrefersEditFormat();
    void indexOrder_data();
    void indexOrder();
    void numbersSortByValue();
    void postKeepsIndexOrder();
    void disabledControlsSortOnceAtOutermostEnable();
    void sortOnRearrangesRows();
    void locateThroughKeyHash();
    void locateWithDuplicatesAndOtherFields();
    void locateWalkingRowsInOrder();
    void removeRowTheHashPointsAt();
    void guardsRestoreCursorAndControls();
    void emptyDataSetKeepsDefinitions();
};

void TestMemTable::cursorWalksRowsInOrder()
{
    MemTable t;
    define(t);
    t.createDataSet();
    for (const char *c : {"A", "B", "C"})
        add(t, QString::fromLatin1(c));
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.recNo(), 3); // a posted row is current

    t.first();
    QVERIFY(t.bof());
    QVERIFY(!t.eof());
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("A"));
    t.prior();
    QVERIFY(t.bof());
    QCOMPARE(t.recNo(), 1);
    t.next();
    t.next();
    QCOMPARE(t.recNo(), 3);
    QVERIFY(!t.eof());
    t.next(); // past the end: eof, still on the last row
    QVERIFY(t.eof());
    QCOMPARE(t.recNo(), 3);

    QCOMPARE(t.moveBy(-5), -2);
    QVERIFY(t.bof());
    QCOMPARE(t.moveBy(1), 1);
    QVERIFY(!t.bof() && !t.eof());

    t.setRecNo(3);
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C"));
    t.setRecNo(0); // outside the range: ignored
    t.setRecNo(4);
    QCOMPARE(t.recNo(), 3);
    t.last();
    QVERIFY(t.eof());
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"A", "B", "C"}));
}

void TestMemTable::closedAndEmptyTables()
{
    MemTable t;
    define(t);
    QVERIFY(!t.active());
    QCOMPARE(t.recNo(), 0);
    QCOMPARE(t.recordCount(), 0);
    QCOMPARE(errorOf([&] { t.first(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    QCOMPARE(errorOf([&] { t.append(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));
    QVERIFY(t.fieldByName(QStringLiteral("CODE"))->isNull()); // no row: null, no failure

    t.open();
    QVERIFY(t.isEmpty() && t.eof() && t.bof());
    QCOMPARE(t.recNo(), 0);
    t.next();
    t.last();
    QVERIFY(t.eof() && t.bof());
    QCOMPARE(errorOf([&] { t.remove(); }), QStringLiteral("Cannot perform this operation on an empty dataset"));
    QCOMPARE(errorOf([&] { t.addField(QStringLiteral("X"), ftString); }),
             QStringLiteral("Cannot perform this operation on an open dataset"));

    add(t, QStringLiteral("A"));
    t.close(); // a memory table loses its rows on close
    t.open();
    QVERIFY(t.isEmpty());
}

void TestMemTable::editPostCancelRemove()
{
    MemTable t;
    define(t);
    t.createDataSet();
    RecordingObserver o;
    t.addObserver(&o);
    add(t, QStringLiteral("A"), QStringLiteral("Apple"));
    add(t, QStringLiteral("B"), QStringLiteral("Banana"));
    QCOMPARE(o.inserted, 2);
    Field *name = t.fieldByName(QStringLiteral("NAME"));

    // While inserting, the new row has no number and is not yet counted.
    t.append();
    QCOMPARE(t.state(), DataSet::dsInsert);
    QCOMPARE(t.recNo(), -1);
    QCOMPARE(t.recordCount(), 2);
    name->setAsString(QStringLiteral("dropped"));
    t.cancel();
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.recNo(), 2);

    t.first();
    t.edit();
    name->setAsString(QStringLiteral("Apricot"));
    QCOMPARE(name->asString(), QStringLiteral("Apricot")); // the edit buffer reads back
    t.cancel();
    QCOMPARE(name->asString(), QStringLiteral("Apple"));

    t.edit();
    name->setAsString(QStringLiteral("Avocado"));
    t.next(); // scrolling posts the pending change
    QCOMPARE(t.state(), DataSet::dsBrowse);
    QCOMPARE(column(t, QStringLiteral("NAME")), QStringList({"Avocado", "Banana"}));
    QCOMPARE(o.changed, 1);

    // Removing the last row leaves the cursor on the new last row.
    t.last();
    t.remove();
    QCOMPARE(o.removed, 1);
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(name->asString(), QStringLiteral("Avocado"));
    t.remove();
    QVERIFY(t.isEmpty());
    QCOMPARE(t.recNo(), 0);
    QVERIFY(name->isNull());

    // Edit on an empty table starts a new row.
    t.edit();
    QCOMPARE(t.state(), DataSet::dsInsert);
    t.cancel();
    QCOMPARE(errorOf([&] { t.post(); }), QStringLiteral("Dataset not in edit or insert mode"));
    t.removeObserver(&o);
}

void TestMemTable::insertGoesBeforeCurrentRow()
{
    MemTable t;
    define(t);
    t.createDataSet();
    add(t, QStringLiteral("A"));
    add(t, QStringLiteral("C"));
    t.setKeyField(QStringLiteral("CODE"));
    t.setRecNo(2);
    t.insert();
    t.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B"));
    t.post();
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"A", "B", "C"}));
    // The rows behind the inserted one moved: the key hash must follow them.
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("C")));
    QCOMPARE(t.recNo(), 3);
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("A")));
    QCOMPARE(t.recNo(), 1);
}

void TestMemTable::getters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("expected"); // a QString starting with "!" is the expected error

    const int f = ftFloat, s = ftString, i = ftInteger, l = ftLargeint, b = ftBoolean, c = ftCurrency;
    const QString rangeInt = QStringLiteral("!%1 is not a valid value for field 'V'. The allowed range is "
                                            "-2147483648 to 2147483647");
    QTest::newRow("float 2.5 rounds to even") << f << QVariant(2.5) << "int" << QVariant(2);
    QTest::newRow("float 3.5 rounds to even") << f << QVariant(3.5) << "int" << QVariant(4);
    QTest::newRow("float -2.5 rounds to even") << f << QVariant(-2.5) << "int" << QVariant(-2);
    QTest::newRow("float 2.6 rounds") << f << QVariant(2.6) << "int" << QVariant(3);
    QTest::newRow("float at int max") << f << QVariant(2147483647.4) << "int" << QVariant(2147483647);
    QTest::newRow("float past int max") << f << QVariant(2147483647.5) << "int"
                                        << QVariant(rangeInt.arg("2147483647.5"));
    QTest::newRow("float below int min") << f << QVariant(-3e9) << "int" << QVariant(rangeInt.arg("-3000000000"));
    QTest::newRow("largeint past 32 bits")
        << l << QVariant(qlonglong(4294967296LL)) << "int" << QVariant(rangeInt.arg("4294967296"));
    QTest::newRow("largeint keeps 64 bits")
        << l << QVariant(qlonglong(4294967296LL)) << "large" << QVariant(qlonglong(4294967296LL));
    QTest::newRow("float past 64 bits") << f << QVariant(1e19) << "large"
                                        << QVariant(
                                               QStringLiteral("!1E19 is not a valid value for field 'V'. The allowed "
                                                              "range is -9223372036854775808 to 9223372036854775807"));
    QTest::newRow("text integer") << s << QVariant(QStringLiteral(" -12 ")) << "int" << QVariant(-12);
    QTest::newRow("text not integer") << s << QVariant(QStringLiteral("12x")) << "int"
                                      << QVariant(QStringLiteral("!'12x' is not a valid integer value"));
    QTest::newRow("text float") << s << QVariant(QStringLiteral("1.25")) << "float" << QVariant(1.25);
    QTest::newRow("text not float") << s << QVariant(QStringLiteral("1,25")) << "float"
                                    << QVariant(QStringLiteral("!'1,25' is not a valid floating point value"));
    QTest::newRow("float as text") << f << QVariant(12.5) << "string" << QVariant(QStringLiteral("12.5"));
    QTest::newRow("big float as text") << f << QVariant(1e20) << "string" << QVariant(QStringLiteral("1E20"));
    QTest::newRow("integer as float") << i << QVariant(7) << "float" << QVariant(7.0);
    QTest::newRow("currency rounds to 4 places") << c << QVariant(1.23455) << "currency" << QVariant(qlonglong(12346));
    QTest::newRow("currency of integer") << i << QVariant(-3) << "currency" << QVariant(qlonglong(-30000));
    // Scaled by 10^4, the first value past the largest is 2^63 as a double: a range error, not a
    // wrap to the most negative value. The value below it still fits (as the nearest double).
    const QString rangeCurrency = QStringLiteral("!%1 is not a valid value for field 'V'. The allowed range is "
                                                 "-922337203685477.5808 to 922337203685477.5807");
    QTest::newRow("currency just past the largest")
        << c << QVariant(922337203685477.6) << "currency" << QVariant(rangeCurrency.arg("922337203685478"));
    QTest::newRow("currency largest double below it")
        << c << QVariant(922337203685477.5) << "currency" << QVariant(qlonglong(9223372036854774784LL));
    QTest::newRow("currency far past the largest")
        << f << QVariant(1e300) << "currency" << QVariant(rangeCurrency.arg("1E300"));
    QTest::newRow("boolean as text") << b << QVariant(true) << "string" << QVariant(QStringLiteral("True"));
    QTest::newRow("boolean as integer") << b << QVariant(true) << "int"
                                        << QVariant(QStringLiteral("!Cannot access field 'V' as type Integer"));
    QTest::newRow("text as boolean") << s << QVariant(QStringLiteral("false")) << "bool" << QVariant(false);
    QTest::newRow("text not boolean") << s << QVariant(QStringLiteral("yes")) << "bool"
                                      << QVariant(QStringLiteral("!'yes' is not a valid boolean value for field 'V'"));
    QTest::newRow("null as text") << s << QVariant() << "string" << QVariant(QString());
    QTest::newRow("null as integer") << f << QVariant() << "int" << QVariant(0);
    QTest::newRow("null as float") << i << QVariant() << "float" << QVariant(0.0);
}

void TestMemTable::getters()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, getter);
    QFETCH(QVariant, expected);

    MemTable t;
    Field *v = t.addField(QStringLiteral("V"), static_cast<FieldType>(type));
    t.createDataSet();
    t.append();
    v->setValue(value);
    t.post();

    QVariant got;
    const QString error = errorOf([&] {
        if (getter == QLatin1String("int"))
            got = v->asInteger();
        else if (getter == QLatin1String("large"))
            got = qlonglong(v->asLargeInt());
        else if (getter == QLatin1String("float"))
            got = v->asFloat();
        else if (getter == QLatin1String("string"))
            got = v->asString();
        else if (getter == QLatin1String("bool"))
            got = v->asBoolean();
        else if (getter == QLatin1String("currency"))
            got = qlonglong(v->asCurrency().scaled);
    });
    if (expected.typeId() == QMetaType::QString && expected.toString().startsWith(u'!')) {
        QCOMPARE(error, expected.toString().mid(1));
        return;
    }
    QCOMPARE(error, QStringLiteral("<no error>"));
    QCOMPARE(got, expected);
}

void TestMemTable::setterFailuresAndStates()
{
    MemTable t;
    define(t);
    t.createDataSet();
    add(t, QStringLiteral("A"));
    Field *seq = t.fieldByName(QStringLiteral("SEQ"));
    QCOMPARE(errorOf([&] { seq->setAsInteger(1); }), QStringLiteral("Dataset not in edit or insert mode"));

    t.edit();
    // A value the field cannot hold is refused and the buffer keeps its old value.
    QCOMPARE(errorOf([&] { seq->setAsString(QStringLiteral("abc")); }),
             QStringLiteral("'abc' is not a valid integer value"));
    QCOMPARE(errorOf([&] { seq->setAsFloat(3e9); }),
             QStringLiteral(
                 "3000000000 is not a valid value for field 'SEQ'. The allowed range is -2147483648 to 2147483647"));
    seq->setAsFloat(4.5); // stored as an integer, rounded half to even
    QCOMPARE(seq->value(), QVariant(4));
    t.fieldByName(QStringLiteral("CODE"))->setAsInteger(7); // numbers become text in a string field
    t.post();
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("7"));

    t.setReadOnly(true);
    QCOMPARE(errorOf([&] { t.edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
    QCOMPARE(errorOf([&] { t.append(); }), QStringLiteral("Cannot modify a read-only dataset"));
    QCOMPARE(errorOf([&] { seq->clear(); }), QStringLiteral("Cannot modify a read-only dataset"));
}

void TestMemTable::fieldLookupFoldsAtoZ()
{
    MemTable t;
    define(t);
    Field *hangul = t.addField(QStringLiteral("이름"), ftString);
    QCOMPARE(t.fieldByName(QStringLiteral("code")), t.field(0));
    QCOMPARE(t.findField(QStringLiteral("이름")), hangul);
    QCOMPARE(t.findField(QStringLiteral("Nope")), nullptr);
    QCOMPARE(errorOf([&] { t.fieldByName(QStringLiteral("Nope")); }), QStringLiteral("Field 'Nope' not found"));
    QCOMPARE(t.fieldCount(), 5);
    QCOMPARE(t.field(5), nullptr);
    QCOMPARE(t.field(2)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(t.field(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestMemTable::displayTextUsesFormat()
{
    MemTable t;
    define(t);
    Field *qty = t.fieldByName(QStringLiteral("QTY"));
    qty->setDisplayFormat(QStringLiteral("#,###.####"));
    t.createDataSet();
    const QList<QPair<QVariant, QString>> cases = {
        {QVariant(1234.0), QStringLiteral("1,234")},
        {QVariant(-1234.0), QStringLiteral("-1,234")},
        {QVariant(0.0), QString()},
        {QVariant(), QString()},
        {QVariant(1234567.5), QStringLiteral("1,234,567.5")},
    };
    for (const auto &c : cases) {
        add(t, QStringLiteral("X"), QVariant(), c.first);
        QCOMPARE(qty->displayText(), c.second);
    }
    // Without a format the plain text shows.
    qty->setDisplayFormat(QString());
    QCOMPARE(qty->displayText(), QStringLiteral("1234567.5"));
}

void TestMemTable::textPrefersEditFormat()
{
    MemTable t;
    define(t);
    Field *qty = t.fieldByName(QStringLiteral("QTY"));
    Field *seq = t.fieldByName(QStringLiteral("SEQ"));
    qty->setDisplayFormat(QStringLiteral("#,###.####"));
    seq->setDisplayFormat(QStringLiteral("000"));
    t.createDataSet();
    add(t, QStringLiteral("000123"), QVariant(), 1234.5, 7);
    // The display format counts (unlike the editor's text); an edit format wins over it.
    QCOMPARE(qty->text(), QStringLiteral("1,234.5"));
    QCOMPARE(seq->text(), QStringLiteral("007"));
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->text(), QStringLiteral("000123"));
    qty->setEditFormat(QStringLiteral("0.00"));
    QCOMPARE(qty->text(), QStringLiteral("1234.50"));
    QCOMPARE(qty->editTextFor(qty->value()), QStringLiteral("1234.50"));
    qty->setEditFormat(QString());
    QCOMPARE(qty->editTextFor(qty->value()), QStringLiteral("1234.5"));
    // Display separators of a locale leave the text alone: it is read back.
    FormatSettings &settings = formatSettings();
    const FormatSettings saved = settings;
    settings.displayDecimalSeparator = QStringLiteral(",");
    settings.displayThousandSeparator = QStringLiteral(".");
    QCOMPARE(qty->displayText(), QStringLiteral("1.234,5"));
    QCOMPARE(qty->text(), QStringLiteral("1,234.5"));
    settings = saved;
    add(t, QStringLiteral("X"), QVariant(), 0.0, QVariant());
    QCOMPARE(qty->text(), QString()); // the pattern shows no digit for 0
    QCOMPARE(seq->text(), QString()); // null
}

void TestMemTable::indexOrder_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("codes");
    // NULLs first; capitals before small letters (code units, not case folding); Hangul in
    // dictionary order; equal names keep insertion order (codes 2 and 6, 3 and 7).
    QTest::newRow("ascending") << false << QStringList({"<null>", "A", "B", "B", "a", "가", "나", "나"})
                               << QStringList({"4", "5", "2", "6", "8", "1", "3", "7"});
    // Descending reverses the key order, never the order of equal keys.
    QTest::newRow("descending") << true << QStringList({"나", "나", "가", "a", "B", "B", "A", "<null>"})
                                << QStringList({"3", "7", "1", "8", "2", "6", "5", "4"});
}

void TestMemTable::indexOrder()
{
    QFETCH(bool, descending);
    QFETCH(QStringList, names);
    QFETCH(QStringList, codes);

    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("NAME_x"), QStringLiteral("NAME"), descending);
    t.createDataSet();
    const QList<QVariant> input = {QStringLiteral("가"), QStringLiteral("B"), QStringLiteral("나"),
                                   QVariant(),           QStringLiteral("A"), QStringLiteral("B"),
                                   QStringLiteral("나"), QStringLiteral("a")};
    for (int i = 0; i < input.size(); ++i)
        add(t, QString::number(i + 1), input[i]);
    t.setRecNo(2); // code 2 stays current through the sort
    t.setIndexName(QStringLiteral("NAME_x"));
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("2"));
    QCOMPARE(t.recNo(), codes.indexOf(QStringLiteral("2")) + 1);
    QCOMPARE(column(t, QStringLiteral("NAME")), names);
    QCOMPARE(column(t, QStringLiteral("CODE")), codes);

    // Back to no index: insertion order.
    t.setIndexName(QString());
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    QCOMPARE(errorOf([&] { t.setIndexName(QStringLiteral("NAME_y")); }), QStringLiteral("Index 'NAME_y' not found"));
}

void TestMemTable::numbersSortByValue()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("QTY_asc"), QStringLiteral("QTY"));
    t.addIndexDef(QStringLiteral("SEQ_desc"), QStringLiteral("SEQ"), true);
    t.createDataSet();
    add(t, QStringLiteral("a"), QVariant(), 10.0, 100);
    add(t, QStringLiteral("b"), QVariant(), -2.5, 9);
    add(t, QStringLiteral("c"), QVariant(), 9.0, QVariant());
    add(t, QStringLiteral("d"), QVariant(), 100.0, 10);
    t.setIndexName(QStringLiteral("qty_ASC")); // index names fold A-Z
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"b", "c", "a", "d"}));
    QCOMPARE(t.indexName(), QStringLiteral("qty_ASC")); // kept as given
    t.setIndexName(QStringLiteral("SEQ_desc"));
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"a", "d", "b", "c"}));
}

void TestMemTable::postKeepsIndexOrder()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("CODE_asc"), QStringLiteral("CODE"));
    t.setIndexName(QStringLiteral("CODE_asc"));
    t.createDataSet();
    RecordingObserver o;
    t.addObserver(&o);
    add(t, QStringLiteral("B"));
    add(t, QStringLiteral("D"));
    add(t, QStringLiteral("A"));
    QCOMPARE(t.recNo(), 1); // the posted row is current where the index put it
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"A", "B", "D"}));

    // Changing the key moves the row; the cursor stays with it.
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C"));
    t.post();
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("C"));
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"B", "C", "D"}));
    QCOMPARE(o.moved, 1);
    QCOMPARE(o.resets, 0);
    t.removeObserver(&o);
}

void TestMemTable::disabledControlsSortOnceAtOutermostEnable()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("CODE_asc"), QStringLiteral("CODE"));
    t.setIndexName(QStringLiteral("CODE_asc"));
    t.setKeyField(QStringLiteral("CODE"));
    t.createDataSet();
    add(t, QStringLiteral("M"));
    RecordingObserver o;
    t.addObserver(&o);
    int handlerCalls = 0;
    const int handler = t.addAfterScrollHandler([&](DataSet &) { ++handlerCalls; });

    t.disableControls();
    t.disableControls();
    QVERIFY(t.controlsDisabled());
    add(t, QStringLiteral("Z"));
    add(t, QStringLiteral("A"));
    // Posted rows stay where they were put while disabled: no per-row re-sort.
    QCOMPARE(t.recNo(), 3);
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("M")));
    t.edit();
    t.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("B"));
    t.post();
    QCOMPARE(t.recNo(), 1);
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"B", "Z", "A"}));

    t.enableControls();
    QVERIFY(t.controlsDisabled());
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"B", "Z", "A"}));
    QCOMPARE(o.resets, 0);

    t.setRecNo(2); // on "Z"
    t.enableControls();
    QVERIFY(!t.controlsDisabled());
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"A", "B", "Z"}));
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("Z"));
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(o.resets, 1);
    QCOMPARE(o.perRow(), 0);
    QVERIFY(handlerCalls > 0); // the after-scroll event still ran while disabled
    // The hash follows the re-sort.
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("A")));
    QCOMPARE(t.recNo(), 1);
    t.removeAfterScrollHandler(handler);
    t.enableControls(); // unbalanced: no effect
    QCOMPARE(o.resets, 1);
    t.removeObserver(&o);
}

void TestMemTable::sortOnRearrangesRows()
{
    MemTable t;
    define(t);
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    add(t, QStringLiteral("x"), QStringLiteral("b"));
    add(t, QStringLiteral("y"), QStringLiteral("B"));
    add(t, QStringLiteral("z"), QStringLiteral("a"));
    add(t, QStringLiteral("w"), QStringLiteral("A"));
    t.setRecNo(1);
    t.sortOn(QStringLiteral("NAME"), true);
    // Folding A-Z, equal names keep their order.
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"z", "w", "x", "y"}));
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("x"));
    t.sortOn(QStringLiteral("NAME"));
    QCOMPARE(column(t, QStringLiteral("NAME")), QStringList({"A", "B", "a", "b"}));
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("y")));
    QCOMPARE(t.recNo(), 2);
}

void TestMemTable::locateThroughKeyHash()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("NAME_desc"), QStringLiteral("NAME"), true);
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    add(t, QStringLiteral("A1"), QStringLiteral("p"));
    add(t, QStringLiteral("a1"), QStringLiteral("q"));
    add(t, QStringLiteral("B2"), QStringLiteral("r"));
    t.setIndexName(QStringLiteral("NAME_desc"));

    // Exact, case-sensitive, whole value; record numbers in the shown order.
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(t.recNo(), 3);
    QVERIFY(t.locate(QStringLiteral("code"), QStringLiteral("a1")));
    QCOMPARE(t.recNo(), 2);
    QVERIFY(!t.locate(QStringLiteral("CODE"), QStringLiteral("A")));
    QVERIFY(!t.locate(QStringLiteral("CODE"), QStringLiteral("A1 ")));
    QCOMPARE(t.recNo(), 2); // a miss leaves the cursor

    // Kept on post (key changed), remove and empty.
    t.edit();
    t.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C3"));
    t.post();
    QVERIFY(!t.locate(QStringLiteral("CODE"), QStringLiteral("a1")));
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("C3")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("q"));
    t.locate(QStringLiteral("CODE"), QStringLiteral("B2"));
    t.remove();
    QVERIFY(!t.locate(QStringLiteral("CODE"), QStringLiteral("B2")));
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("p"));
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("C3")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("q"));
    t.emptyDataSet();
    QVERIFY(!t.locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    add(t, QStringLiteral("A1"), QStringLiteral("new"));
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("A1")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("new"));
}

void TestMemTable::locateWithDuplicatesAndOtherFields()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("NAME_asc"), QStringLiteral("NAME"));
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    add(t, QStringLiteral("K"), QStringLiteral("z"), 1.0);
    add(t, QStringLiteral("K"), QStringLiteral("a"), 2.0);
    add(t, QStringLiteral("L"), QStringLiteral("m"), 3.0);
    t.setIndexName(QStringLiteral("NAME_asc"));
    // Two rows share the key: the first in the shown order wins.
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("K")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("a"));
    // Removing one of them keeps the other findable.
    t.remove();
    QVERIFY(t.locate(QStringLiteral("CODE"), QStringLiteral("K")));
    QCOMPARE(t.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("z"));
    // Other fields are scanned, compared by value in the field's kind.
    QVERIFY(t.locate(QStringLiteral("QTY"), QStringLiteral("3")));
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("L"));
    QVERIFY(!t.locate(QStringLiteral("QTY"), QStringLiteral("three")));
    QVERIFY(t.locate(QStringLiteral("SEQ"), QVariant())); // NULL matches NULL
}

// Lookups in the order the rows were added (a merge of sorted results) check the next row before
// the hash; the answers must stay the hash's: record numbers in the shown order, removed rows,
// keys two rows hold.
void TestMemTable::locateWalkingRowsInOrder()
{
    MemTable t;
    define(t);
    t.addIndexDef(QStringLiteral("NAME_desc"), QStringLiteral("NAME"), true);
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    const QStringList codes{"K1", "K2", "K3", "K4", "K5"};
    const QStringList names{"a", "b", "c", "d", "e"};
    for (int i = 0; i < codes.size(); ++i)
        add(t, codes[i], names[i]);
    t.setIndexName(QStringLiteral("NAME_desc"));

    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(nameOf(t, codes[i]), names[i]);
            QCOMPARE(t.recNo(), codes.size() - i);
        }
    }
    // K3 goes: walking K1, K2, the row after K2 now holds K4.
    QCOMPARE(nameOf(t, QStringLiteral("K3")), QStringLiteral("c"));
    t.remove();
    QCOMPARE(nameOf(t, QStringLiteral("K1")), QStringLiteral("a"));
    QCOMPARE(nameOf(t, QStringLiteral("K2")), QStringLiteral("b"));
    QCOMPARE(nameOf(t, QStringLiteral("K3")), QStringLiteral("<none>"));
    QCOMPARE(nameOf(t, QStringLiteral("K4")), QStringLiteral("d"));
    // A second K5, shown first: the walk reaches the older K5 next, which is not the answer.
    add(t, QStringLiteral("K5"), QStringLiteral("z"));
    QCOMPARE(nameOf(t, QStringLiteral("K5")), QStringLiteral("z"));
    QCOMPARE(t.recNo(), 1);
}

// The hash points at the first row of a key. Removing that row while another row of the key sits
// between it and the last one: every lookup must land on a row still holding the key, never on
// the row that slid into a removed one's place.
void TestMemTable::removeRowTheHashPointsAt()
{
    MemTable t;
    define(t);
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    add(t, QStringLiteral("K"), QStringLiteral("first"));
    add(t, QStringLiteral("K"), QStringLiteral("middle"));
    add(t, QStringLiteral("Y"), QStringLiteral("other"));
    add(t, QStringLiteral("K"), QStringLiteral("last"));

    QCOMPARE(nameOf(t, QStringLiteral("K")), QStringLiteral("first"));
    t.remove();
    QCOMPARE(nameOf(t, QStringLiteral("K")), QStringLiteral("middle"));
    t.remove();
    // One K is left: the lookup goes through the hash alone now.
    QCOMPARE(nameOf(t, QStringLiteral("K")), QStringLiteral("last"));
    QCOMPARE(t.recNo(), 2);
    QCOMPARE(nameOf(t, QStringLiteral("Y")), QStringLiteral("other"));
    t.remove();
    QCOMPARE(nameOf(t, QStringLiteral("K")), QStringLiteral("last"));
    QCOMPARE(t.recNo(), 1);
    t.remove();
    QCOMPARE(nameOf(t, QStringLiteral("K")), QStringLiteral("<none>"));
    QVERIFY(t.isEmpty());
}

// The dataset guards put the cursor and the controls back however their scope ends, and their
// destructors never raise: a table closed inside the scope is left closed.
void TestMemTable::guardsRestoreCursorAndControls()
{
    MemTable t;
    define(t);
    t.createDataSet();
    for (const char *code : {"A", "B", "C"})
        add(t, QLatin1String(code));
    t.setRecNo(2);
    RecordingObserver o;
    t.addObserver(&o);
    try {
        const DisabledControls controls(t);
        const KeptRecNo keep(t);
        add(t, QStringLiteral("D"));
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {}
    QVERIFY(!t.controlsDisabled());
    QCOMPARE(t.recordCount(), 4);
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));
    QCOMPARE(o.resets, 1);
    QCOMPARE(o.perRow(), 0);

    // A scroll handler that fails when the cursor comes back, while another failure leaves the
    // scope: no std::terminate, the first failure is the one that arrives.
    int scrolls = 0;
    int failing = -1;
    try {
        const KeptRecNo keep(t);
        t.setRecNo(4);
        failing = t.addAfterScrollHandler([&scrolls](DataSet &) {
            ++scrolls;
            throw DbError::misuse(QStringLiteral("handler failed"));
        });
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {}
    t.removeAfterScrollHandler(failing);
    QCOMPARE(scrolls, 1);
    QCOMPARE(t.fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("B"));

    {
        const KeptRecNo keep(t);
        t.close();
    }
    QVERIFY(!t.active());
    t.removeObserver(&o);
}

void TestMemTable::emptyDataSetKeepsDefinitions()
{
    MemTable t;
    define(t);
    t.fieldByName(QStringLiteral("QTY"))->setDisplayFormat(QStringLiteral("0.0"));
    t.addIndexDef(QStringLiteral("CODE_desc"), QStringLiteral("CODE"), true);
    t.createDataSet();
    t.setKeyField(QStringLiteral("CODE"));
    t.setIndexName(QStringLiteral("CODE_desc"));
    add(t, QStringLiteral("A"));
    add(t, QStringLiteral("B"));
    RecordingObserver o;
    t.addObserver(&o);
    t.emptyDataSet();
    QCOMPARE(o.resets, 1);
    QVERIFY(t.active());
    QVERIFY(t.isEmpty());
    QCOMPARE(t.fieldCount(), 4);
    QCOMPARE(t.indexDefCount(), 1);
    QCOMPARE(t.indexName(), QStringLiteral("CODE_desc"));
    QCOMPARE(t.keyField(), QStringLiteral("CODE"));
    QCOMPARE(t.fieldByName(QStringLiteral("QTY"))->displayFormat(), QStringLiteral("0.0"));
    // The index still orders new rows.
    add(t, QStringLiteral("A"));
    add(t, QStringLiteral("C"));
    add(t, QStringLiteral("B"));
    QCOMPARE(column(t, QStringLiteral("CODE")), QStringList({"C", "B", "A"}));
    // Re-creating an open table empties it too.
    t.createDataSet();
    QVERIFY(t.active() && t.isEmpty());
    QCOMPARE(t.indexName(), QStringLiteral("CODE_desc"));
    t.removeObserver(&o);
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
