// Linked with the program's own main() into a second executable for tst_endonsignal: once the
// goods stock form shows, it presses F10 there as a user would. On stdout it says
// "box up: <text>" when a message box comes up (from start-up on) and "GO returned <rows in the
// table>" when the GO is over; the program then waits as it would for its user.
#include "app/ufGoodsStockList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>

namespace {

void say(const char *line)
{
    std::fprintf(stdout, "%s\n", line);
    std::fflush(stdout);
}

void watchBoxes()
{
    auto *watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        static QPointer<QMessageBox> seen;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == seen)
            return;
        seen = box;
        say(qPrintable(QStringLiteral("box up: ") + box->text()));
    });
    watch->start(20);
}

void pressF10(TfGoodsStockList *form)
{
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &f10);
    say(qPrintable(QStringLiteral("GO returned %1").arg(form->memReport().recordCount())));
}

void driveStockForm()
{
    watchBoxes();
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *form = qobject_cast<TfGoodsStockList *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        // From an event of its own: the GO runs its boxes in nested loops.
        QMetaObject::invokeMethod(
            form, [form] { pressF10(form); }, Qt::QueuedConnection);
    });
    poll->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(driveStockForm)
