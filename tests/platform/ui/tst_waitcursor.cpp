/*
 * Checks that WaitCursor guards push a wait cursor over an override cursor already set, that they
 * nest, and that each takes back only its own cursor when its scope ends, including during
 * exception unwinding.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

class TestWaitCursor : public QObject
{
    Q_OBJECT

private slots:
    void nestsAndComesDownOnException()
    {
        // The override stack must start empty so that the final null check shows it is back where
        // it began.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QGuiApplication::setOverrideCursor(Qt::IBeamCursor);
        try {
            const WaitCursor outer;
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const WaitCursor inner;
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            }
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // Leaves the outer guard's scope by unwinding rather than by a normal exit.
            throw std::runtime_error("failed");
        } catch (const std::runtime_error &) {}
        // Only the guards' own cursors are gone; the one set before them stays.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
        QGuiApplication::restoreOverrideCursor();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
