/*
 * Tests TCommObjectSlots, a table of 140 numbered slots that take ownership of objects through
 * std::unique_ptr. Every slot starts empty. put replaces and frees what a slot held, and an empty
 * pointer clears the slot. get<T> gives null for another type or an empty slot. Destroying the
 * table frees the stored objects in ascending index order. Indices outside 0..139 raise Exception.
 * Tracked appends its id to a shared list when destroyed, so the tests can see when and in what
 * order objects are freed.
 */
#include "common/uCommObjectSlots.h"
#include "platform/core/Exception.h"

#include <QList>
#include <QTest>

#include <memory>

namespace {

// Records the order in which stored objects are freed.
struct Tracked
{
    Tracked(QList<int> *freed, int number) : log(freed), id(number) {}
    ~Tracked() { log->append(id); }
    QList<int> *log;
    int id;
};

} // namespace

class TestObjectSlots : public QObject
{
    Q_OBJECT

private slots:
    void emptyAtStartFreedInIndexOrder();
    void storeReplaceAndFree();
    void indexOutOfRange();
};

void TestObjectSlots::emptyAtStartFreedInIndexOrder()
{
    QList<int> freed;
    {
        TCommObjectSlots table;
        QCOMPARE(TCommObjectSlots::SlotCount, 140);
        for (int i = 0; i < 140; ++i)
            QVERIFY(table.isEmpty(i));
        // Stored in descending order, so the freed list can only come out ascending if the table
        // frees by index rather than by insertion.
        table.put(139, std::make_unique<Tracked>(&freed, 139));
        table.put(5, std::make_unique<Tracked>(&freed, 5));
        table.put(0, std::make_unique<Tracked>(&freed, 0));
        // put keeps the objects alive; nothing is freed until the table goes away.
        QVERIFY(freed.isEmpty());
    }
    QCOMPARE(freed, (QList<int>{0, 5, 139}));
}

void TestObjectSlots::storeReplaceAndFree()
{
    QList<int> freed;
    TCommObjectSlots table;
    table.put(7, std::make_unique<Tracked>(&freed, 1));
    QCOMPARE(table.get<Tracked>(7)->id, 1);
    // Only the stored type is handed out.
    QCOMPARE(table.get<int>(7), nullptr);
    QCOMPARE(table.get<Tracked>(8), nullptr);

    // Replacing slot 7 frees the old object at once, so freed becomes {1} before any free call.
    table.put(7, std::make_unique<Tracked>(&freed, 2));
    QCOMPARE(freed, QList<int>{1});
    QCOMPARE(table.get<Tracked>(7)->id, 2);

    table.free(7);
    QCOMPARE(freed, (QList<int>{1, 2}));
    QVERIFY(table.isEmpty(7));

    table.put(9, std::make_unique<Tracked>(&freed, 3));
    // An empty pointer clears the slot and frees object 3, the same as free(9).
    table.put(9, std::unique_ptr<Tracked>());
    QCOMPARE(freed, (QList<int>{1, 2, 3}));
    QVERIFY(table.isEmpty(9));
}

void TestObjectSlots::indexOutOfRange()
{
    TCommObjectSlots table;
    // -1 and 140 lie just outside the valid range 0..139.
    QVERIFY_THROWS_EXCEPTION(Exception, table.isEmpty(-1));
    QVERIFY_THROWS_EXCEPTION(Exception, table.put(140, std::make_unique<int>(1)));
    QVERIFY_THROWS_EXCEPTION(Exception, table.get<int>(140));
}

QTEST_MAIN(TestObjectSlots)
#include "tst_objectslots.moc"
