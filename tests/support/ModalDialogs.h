#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `work` on the first visible modal dialog of class T, once it is up. A check that failed
// inside returns early: the dialog is closed then, so the test ends at once.
template <typename T>
void whenModalUp(QObject *context, std::function<void(T &)> work)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, work] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        const QPointer<T> open(dialog);
        work(*dialog);
        if (QTest::currentTestFailed() && open)
            open->reject();
    });
    poll->start(20);
}
