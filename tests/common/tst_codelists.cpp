/*
 * Tests the code-list wrappers TCommComboBoxEx and TCommCheckListBoxEx on real controls. Each
 * wrapper keeps codes, descriptions and attached objects beside a QComboBox or CheckListBox and
 * looks items up by index, code or name. initTestCase starts the global CommComponent once and
 * cleanupTestCase shuts it down, while each test builds its own control and wrapper. Errors are
 * raised as Exception, and raisedText captures their messages so data-driven rows can compare
 * exact texts. The tests cover binding, case folding, lookups after re-sorting, index bounds,
 * integer-code parsing, selection with fallback, a selection stack, check marks without signals,
 * ownership of attached objects and a control deleted before its wrapper.
 */
#include "common/uCommCheckListBoxEx.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/StringsRef.h"

#include <QComboBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>

// Code lists on real combo and check-list boxes, with the global CommComponent made as at
// start-up.
class TestCodeLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void bindingEmptiesTheControl();
    void codesFoldAToZOnlyFirstMatchWins();
    void lookupsSurviveResorting();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void intCodes_data();
    void intCodes();
    void selectByCodeOrDefault();
    void comboErrors_data();
    void comboErrors();
    void addComboBoxPicksTheLastMatch();
    void selectionStack();
    void selectedNameAndCodeList();
    void checkListMarks();
    void checkListErrors_data();
    void checkListErrors();
    void ownedObjectsFreedOnceEach();
    void controlDeletedFirst();

private:
    // Held for the whole run, because the CommComponent is started once for all tests rather than
    // per test.
    StartUp startUp_;
};

namespace {

// Builds (code, description) pairs from UTF-8 literals, keeping the given order.
TCommStringPairArray pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    TCommStringPairArray result;
    for (const auto &[key, value] : list)
        result.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    return result;
}

// The exception text of `call`, "" when it raised none.
QString raisedText(const std::function<void()> &call)
{
    // Only Exception is caught. Any other exception escapes and fails the test.
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

void TestCodeLists::initTestCase()
{
    startUpCommComponent(startUp_);
}

void TestCodeLists::cleanupTestCase()
{
    startUp_.shutDown();
}

void TestCodeLists::bindingEmptiesTheControl()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
    // Binding clears the items already in the combo. The false argument makes the wrapper leave
    // attached objects alone; see ownedObjectsFreedOnceEach for the owning case.
    TCommComboBoxEx list(&combo, false);
    QCOMPARE(combo.count(), 0);
    // Adding selects nothing (Qt would select the first item of an empty box) and reports
    // nothing.
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    // Add returns the new item's index and accepts an int code as well as a string.
    QCOMPARE(list.Add(QStringLiteral("a"), QStringLiteral("A")), 0);
    QCOMPARE(list.Add(7, QStringLiteral("Seven")), 1);
    QCOMPARE(list.GetItemIndex(), -1);
    QCOMPARE(spy.count(), 0);

    CheckListBox box;
    box.addCheckItem(QStringLiteral("old"));
    TCommCheckListBoxEx checks(&box, false);
    QCOMPARE(box.count(), 0);
    // The third argument sets the new item's check mark.
    QCOMPARE(checks.Add(QStringLiteral("s"), QStringLiteral("Seoul"), true), 0);
    QVERIFY(box.checked(0));
}

// Code and description lookups fold only A–Z. "a1" finds "A1" at 0 and the first match wins over
// "a1" at 1. "가" matches only exactly, and "SS" does not match "ß", so there is no Unicode case
// folding.
void TestCodeLists::codesFoldAToZOnlyFirstMatchWins()
{
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    list.Add(pairs({{"A1", "first"}, {"a1", "second"}, {"가", "Korean"}, {"ß", "sharp"}}));
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("a1"), -1), 0);
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("A1"), -1), 0);
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("가"), -1), 2);
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("SS"), -1), -1);
    QCOMPARE(list.GetItemIndexOfDesc(QStringLiteral("SECOND"), -1), 1);
    QCOMPARE(list.GetCodeOfDesc(QStringLiteral("korean"), QStringLiteral("none")), QStringLiteral("가"));
    QCOMPARE(list.GetDescOfCode(QStringLiteral("x"), QStringLiteral("none")), QStringLiteral("none"));
    // Changing a description also updates the visible combo text. An index past the count returns
    // false.
    QVERIFY(list.ChangeDescOfCode(QStringLiteral("A1"), QStringLiteral("renamed")));
    QCOMPARE(combo.itemText(0), QStringLiteral("renamed"));
    QVERIFY(!list.ChangeDescOfItemIndex(9, QStringLiteral("x")));
}

// After the model is sorted, codes follow their items: index 0 gives "a" and index 2 gives "c".
// Attached objects stay in adding order, so index 0 still returns the object added with "c".
void TestCodeLists::lookupsSurviveResorting()
{
    QComboBox combo;
    QObject first;
    TCommComboBoxEx list(&combo, false);
    list.Add(QStringLiteral("c"), QStringLiteral("Cherry"), &first);
    list.Add(QStringLiteral("a"), QStringLiteral("Apple"));
    list.Add(QStringLiteral("b"), QStringLiteral("Banana"));
    combo.model()->sort(0);
    QCOMPARE(combo.itemText(0), QStringLiteral("Apple"));
    QCOMPARE(list.GetCodeOfItemIndex(0, QString()), QStringLiteral("a"));
    QCOMPARE(list.GetCodeOfItemIndex(2, QString()), QStringLiteral("c"));
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("b"), -1), 1);
    // Objects go by the order of adding, not by item.
    QCOMPARE(list.GetObjectOfItemIndex(0), &first);
    QCOMPARE(list.GetObjectOfItemIndex(3), nullptr);
}

void TestCodeLists::indexOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("below the first") << -1;
    QTest::newRow("equal to the count") << 3;
    QTest::newRow("past the count") << 4;
}

// Rows cover -1, the count (3) and beyond. The three entries share one code and one object, so
// duplicates are accepted. Index 2 is confirmed valid first, so each failure comes only from the
// range.
void TestCodeLists::indexOutOfRange()
{
    // Every look-up by index answers false or its default outside 0 .. count - 1.
    QFETCH(int, index);
    QComboBox combo;
    QObject owned;
    TCommComboBoxEx list(&combo, false);
    for (QObject *obj : {&owned, &owned, &owned})
        list.Add(QStringLiteral("7"), QStringLiteral("Seven"), obj);
    QVERIFY(list.IsValidCodeItemIndex(2) && list.IsValidObjItemIndex(2) && list.IsValidDescItemIndex(2));
    QVERIFY(!list.IsValidCodeItemIndex(index));
    QVERIFY(!list.IsValidObjItemIndex(index));
    QVERIFY(!list.IsValidDescItemIndex(index));
    QCOMPARE(list.GetCodeOfItemIndex(index, QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(list.GetIntCodeOfItemIndex(index, -99), -99);
    QCOMPARE(list.GetDescOfItemIndex(index, QStringLiteral("none")), QStringLiteral("none"));
    QCOMPARE(list.GetObjectOfItemIndex(index), nullptr);
    QVERIFY(!list.ChangeDescOfItemIndex(index, QStringLiteral("x")));
    QCOMPARE(combo.count(), 3);
}

// Accepted forms are leading blanks, one sign, decimal digits, and "$" or "0x"/"0X" hex. Hex of up
// to 32 bits wraps into int, so "$FFFFFFFF" gives -1 and "-$10" gives -16. Values out of int
// range, trailing blanks, two signs, empty text, a bare "$" and fractions all give the default
// -99.
void TestCodeLists::intCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("leading blanks and sign") << "  -42" << -42;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("0x hex") << "0X1f" << 31;
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("32-bit hex") << "$FFFFFFFF" << -1;
    QTest::newRow("lowest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("too large") << "2147483648" << -99;
    QTest::newRow("hex too large") << "$100000000" << -99;
    QTest::newRow("trailing blank") << "12 " << -99;
    QTest::newRow("two signs") << "--1" << -99;
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("bare dollar") << "$" << -99;
    QTest::newRow("fraction") << "1.0" << -99;
}

void TestCodeLists::intCodes()
{
    QFETCH(QString, code);
    QFETCH(int, value);
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    list.Add(code, QStringLiteral("item"));
    QCOMPARE(list.GetIntCodeOfItemIndex(0, -99), value);
    // A single item leaves index 1 out of range, so the default comes back.
    QCOMPARE(list.GetIntCodeOfItemIndex(1, -99), -99);
}

void TestCodeLists::selectByCodeOrDefault()
{
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    // No entries: no index is valid, so even the default 0 raises.
    QCOMPARE(raisedText([&] { list.SetItemIndexByCode(QStringLiteral("x"), 0); }),
             QStringLiteral("TCommComboBoxEx.SetItemIndexByCode: Code 'x' is not in ComboCodeList."));

    list.Add(pairs({{"1", "Cash"}, {"2", "Card"}}));
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    // The unknown code "9" falls back to index 0. Selecting by int code 2 lands on code "2" at
    // index 1. Neither step fires currentIndexChanged.
    list.SetItemIndexByCode(QStringLiteral("9"), 0);
    QCOMPARE(list.GetItemIndex(), 0);
    list.SetItemIndexByCode(2, -1);
    QCOMPARE(list.GetSelectedCode(QString()), QStringLiteral("2"));
    QCOMPARE(list.GetSelectedIntCode(0), 2);
    list.SetItemIndex(5); // ignored
    QCOMPARE(list.GetItemIndex(), 1);
    QCOMPARE(spy.count(), 0);
}

// The int column picks the lambda in comboErrors' calls array. SetComboIndex reports under the
// SetItemIndexByCode name. Its fallback 5 is out of range, so it raises instead of selecting.
void TestCodeLists::comboErrors_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("text");
    QTest::newRow("SetItemIndexOrRaise")
        << 0 << "TCommComboBoxEx.SetItemIndexOrRaise: Index '2' is invalid index in ComboCodeList.";
    QTest::newRow("GetItemIndexOrRaise") << 1
                                         << "TCommComboBoxEx.GetItemIndexOrRaise: Invalid index '-1' in ComboCodeList.";
    QTest::newRow("SetItemIndexByCode") << 2
                                        << "TCommComboBoxEx.SetItemIndexByCode: Code 'zz' is not in ComboCodeList.";
    QTest::newRow("SetComboIndex by code")
        << 3 << "TCommComboBoxEx.SetItemIndexByCode: Code '77' is not in ComboCodeList.";
    QTest::newRow("SetItemIndexByName") << 4 << "TCommComboBoxEx.SetItemIndexByName: Name 'Gold' is not in ComboList.";
}

void TestCodeLists::comboErrors()
{
    QFETCH(int, call);
    QFETCH(QString, text);
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    list.Add(pairs({{"1", "Cash"}, {"2", "Card"}}));
    const std::function<void()> calls[] = {
        [&] { list.SetItemIndexOrRaise(2); },
        [&] { list.GetItemIndexOrRaise(); },
        [&] { list.SetItemIndexByCode(QStringLiteral("zz"), -1); },
        [&] { list.SetComboIndex(QStringLiteral("77"), 5); },
        [&] { list.SetItemIndexByName(QStringLiteral("Gold"), -1); },
    };
    QCOMPARE(raisedText(calls[call]), text);
    // Nothing changed before the error.
    QCOMPARE(list.GetItemIndex(), -1);
}

// AddComboBox replaces all items and returns the selected index. A code wins over a name: code "2"
// with name "Cash" gives 1. Names match case-insensitively and the last match wins: "CASH" picks
// "cash" at 2 over "Cash" at 0. With no match it returns -1 although the combo shows item 0, and
// an empty list leaves the combo at -1. In a plain string array each string is both code and
// description.
void TestCodeLists::addComboBoxPicksTheLastMatch()
{
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    QCOMPARE(list.AddComboBox(pairs({{"1", "Cash"}, {"2", "Card"}, {"3", "cash"}}), QString(), QStringLiteral("CASH")),
             2);
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(list.AddComboBox(pairs({{"1", "Cash"}, {"2", "Card"}}), QString(), QStringLiteral("Gold")), -1);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(list.AddComboBox(pairs({{"1", "Cash"}, {"2", "Card"}}), QStringLiteral("2"), QStringLiteral("Cash")), 1);
    QCOMPARE(list.AddComboBox(TCommStringPairArray(), QString(), QStringLiteral("Cash")), -1);
    QCOMPARE(combo.currentIndex(), -1);
    // Strings are code and description.
    QCOMPARE(
        list.AddComboBox(TCommStringArray{QStringLiteral("x"), QStringLiteral("y")}, QStringLiteral("y"), QString()),
        1);
    QCOMPARE(list.GetSelectedCode(QString()), QStringLiteral("y"));
}

// PushSelectedQueue stores the current index and returns its stack position (0, then 1), or -1
// when nothing is selected. Peep reads the top without removing it. Index pops and code pops share
// one stack: popping gives index 3 ("d") and then code "b", and an empty stack yields -1 or the
// given default.
void TestCodeLists::selectionStack()
{
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    list.Add(pairs({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}}));
    QCOMPARE(list.PushSelectedQueue(), -1); // nothing selected
    list.SetItemIndex(1);
    QCOMPARE(list.PushSelectedQueue(), 0);
    list.SetItemIndex(3);
    QCOMPARE(list.PushSelectedQueue(), 1);
    QCOMPARE(list.PeepSelectedIndexQueue(), 3);
    QCOMPARE(list.PeepSelectedCodeQueue(QString()), QStringLiteral("d"));
    QCOMPARE(list.PopSelectedIndexQueue(), 3);
    QCOMPARE(list.PopSelectedCodeQueue(QString()), QStringLiteral("b"));
    QCOMPARE(list.PopSelectedIndexQueue(), -1);
    QCOMPARE(list.PopSelectedCodeQueue(QStringLiteral("empty")), QStringLiteral("empty"));
}

// With no items the code list is a single empty string. When the selected description equals the
// "all" name, ignoring case, the list holds every other code ("a", "b") and skips the empty code.
// Otherwise it holds only the selected code.
void TestCodeLists::selectedNameAndCodeList()
{
    QComboBox combo;
    TCommComboBoxEx list(&combo, false);
    QCOMPARE(list.GetSelectedName(QStringLiteral("none")), QStringLiteral("none"));
    TCommStringArray codes;
    list.GetSelectedCodeList(codes, QStringLiteral("All"));
    QCOMPARE(codes, TCommStringArray{QString()});

    list.Add(pairs({{"", "All"}, {"a", "A"}, {"b", "B"}}));
    list.SetItemIndex(0);
    list.GetSelectedCodeList(codes, QStringLiteral("all"));
    QCOMPARE(codes, (TCommStringArray{QStringLiteral("a"), QStringLiteral("b")}));
    list.SetItemIndex(1);
    list.GetSelectedCodeList(codes, QStringLiteral("All"));
    QCOMPARE(codes, TCommStringArray{QStringLiteral("a")});
    // Name comparison ignores case, so "a" matches the selected description "A".
    QVERIFY(list.IsSelectedName(QStringLiteral("a")));
}

// SetSelectedCodeList checks the known codes, ignores "9" and leaves the codeless item checked.
// SetCheckByCodeList returns the number of codes found (1), which brings the checked count to 3.
// Name lookups ignore case, and an index past the codes is ignored. None of these calls emits
// clickCheck or itemChanged.
void TestCodeLists::checkListMarks()
{
    CheckListBox box;
    TCommCheckListBoxEx list(&box, false);
    list.Add(QStringLiteral("1"), QStringLiteral("One"), false);
    list.Add(QStringLiteral(""), QStringLiteral("No code"), true);
    list.Add(2, QStringLiteral("Two"), false);
    QSignalSpy spy(&box, &CheckListBox::clickCheck);
    QSignalSpy changed(&box, &QListWidget::itemChanged);

    list.SetSelectedCodeList({QStringLiteral("1"), QStringLiteral("9")});
    QVERIFY(list.IsCheckedCode(QStringLiteral("1")));
    QVERIFY(!list.GetItemChecked(2));
    QCOMPARE(list.SetCheckByCodeList({QStringLiteral("2"), QStringLiteral("9")}, true), 1);
    QCOMPARE(list.GetCheckedCount(), 3);
    // Checked items without a code are left out.
    TCommStringArray codes;
    list.GetSelectedCodeList(codes);
    QCOMPARE(codes, (TCommStringArray{QStringLiteral("1"), QStringLiteral("2")}));
    TCommStringPairArray named;
    list.GetSelectedCodeList(named);
    QCOMPARE(named, pairs({{"1", "One"}, {"2", "Two"}}));

    list.SetItemCheckByName(QStringLiteral("two"), false);
    QVERIFY(!list.IsCheckedName(QStringLiteral("Two")));
    list.SetCheck(false);
    QCOMPARE(list.GetCheckedCount(), 0);
    list.SetItemCheck(3, true); // outside the codes
    QCOMPARE(spy.count(), 0);
    QCOMPARE(changed.count(), 0);

    list.Clear();
    QCOMPARE(box.count(), 0);
    QCOMPARE(list.CodeCount(), 0);
}

// IsCheckedCode and IsCheckedName report under the GetItemCheckedByCode and GetItemCheckedByName
// names. An int code is quoted as text ('5').
void TestCodeLists::checkListErrors_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("text");
    QTest::newRow("SetItemCheckOrRaise")
        << 0 << "TCommCheckListBoxEx.SetItemCheckOrRaise: Index '1' is invalid index in CodeList.";
    QTest::newRow("GetItemCheckedOrRaise")
        << 1 << "TCommCheckListBoxEx.GetItemCheckedOrRaise: Invalid index '-1' in CodeList.";
    QTest::newRow("SetItemCheckByCode") << 2 << "TCommCheckListBoxEx.SetItemCheckByCode: Code 'x' is not in CodeList.";
    QTest::newRow("GetItemCheckedByCode")
        << 3 << "TCommCheckListBoxEx.GetItemCheckedByCode: Code '5' is not in CodeList.";
    QTest::newRow("IsCheckedCode") << 4 << "TCommCheckListBoxEx.GetItemCheckedByCode: Code 'x' is not in CodeList.";
    QTest::newRow("SetItemCheckByName") << 5
                                        << "TCommCheckListBoxEx.SetItemCheckByName: Name 'Two' is not in NameList.";
    QTest::newRow("IsCheckedName") << 6 << "TCommCheckListBoxEx.GetItemCheckedByName: Name 'Two' is not in NameList.";
}

void TestCodeLists::checkListErrors()
{
    QFETCH(int, call);
    QFETCH(QString, text);
    CheckListBox box;
    TCommCheckListBoxEx list(&box, false);
    list.Add(QStringLiteral("1"), QStringLiteral("One"), false);
    const std::function<void()> calls[] = {
        [&] { list.SetItemCheckOrRaise(1, true); },
        [&] { list.GetItemCheckedOrRaise(-1); },
        [&] { list.SetItemCheckByCode(QStringLiteral("x"), true); },
        [&] { list.GetItemCheckedByCode(5); },
        [&] { list.IsCheckedCode(QStringLiteral("x")); },
        [&] { list.SetItemCheckByName(QStringLiteral("Two"), true); },
        [&] { list.IsCheckedName(QStringLiteral("Two")); },
    };
    QCOMPARE(raisedText(calls[call]), text);
    // No call may check the only item before raising.
    QVERIFY(!box.checked(0));
}

// An owning wrapper frees a shared object attached twice only once. The object deleted beforehand
// must not be freed again by Clear. A second Clear frees nothing more, and destroying the wrapper
// frees what is left. A non-owning wrapper leaves the stack object kept to its own destructor.
void TestCodeLists::ownedObjectsFreedOnceEach()
{
    QComboBox combo;
    auto list = std::make_unique<TCommComboBoxEx>(&combo, true);
    QPointer<QObject> shared = new QObject;
    QPointer<QObject> own = new QObject;
    QPointer<QObject> freedElsewhere = new QObject;
    list->Add(QStringLiteral("a"), QStringLiteral("A"), shared);
    list->Add(QStringLiteral("b"), QStringLiteral("B"), shared);
    list->Add(QStringLiteral("c"), QStringLiteral("C"), own);
    list->Add(QStringLiteral("d"), QStringLiteral("D"), freedElsewhere);
    delete freedElsewhere.data();
    list->Clear();
    QVERIFY(!shared);
    QVERIFY(!own);
    // A second Clear frees nothing more.
    list->Clear();

    QPointer<QObject> last = new QObject;
    list->Add(QStringLiteral("e"), QStringLiteral("E"), last);
    list->Add(QStringLiteral("f"), QStringLiteral("F"), last);
    list.reset();
    QVERIFY(!last);

    QObject kept;
    TCommComboBoxEx borrowing(&combo, false);
    borrowing.Add(QStringLiteral("k"), QStringLiteral("K"), &kept);
    borrowing.Clear();
}

// Once the combo is deleted, the wrapper reports no control, no items and no selection. Later
// SetItemIndex and Add calls must return without crashing.
void TestCodeLists::controlDeletedFirst()
{
    auto combo = std::make_unique<QComboBox>();
    TCommComboBoxEx list(combo.get(), false);
    list.Add(QStringLiteral("a"), QStringLiteral("A"));
    combo.reset();
    QCOMPARE(list.Control(), nullptr);
    QCOMPARE(list.GetItemCount(), 0);
    QCOMPARE(list.GetItemIndex(), -1);
    QCOMPARE(list.GetItemIndexOfCode(QStringLiteral("a"), -1), -1);
    list.SetItemIndex(0);
    list.Add(QStringLiteral("b"), QStringLiteral("B"));
}

QTEST_MAIN(TestCodeLists)
#include "tst_codelists.moc"
