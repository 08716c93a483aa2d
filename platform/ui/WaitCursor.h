#pragma once

#include <QCursor>
#include <QGuiApplication>

// The hour-glass for a scope: set on construction, taken down on destruction, also when the
// scope is left by an exception. Guards nest as Qt's override-cursor stack does.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
