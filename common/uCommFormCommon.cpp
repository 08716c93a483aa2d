/*
 * Moves an RCommFormStat through a form's life. CommFormCreate wraps the creation work between
 * Init and Created, and CommFormShow wraps each show's work between BeforeShow and AfterShow.
 * CloseFormOnStateError is how either show step gives up on a form whose creation never finished.
 */
#include "common/uCommFormCommon.h"

#include "platform/ui/Application.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QShowEvent>
#include <QWidget>

void RCommFormStat::Clear()
{
    isCreatedOK = false;
    isShownOK = false;
    nShowTimes = 0;
    skipChanging = false;
    isResultOK = false;
}

void RCommFormStat::Init()
{
    Clear();
}

void RCommFormStat::Created()
{
    isCreatedOK = true;
    isShownOK = false;
    skipChanging = false;
    isResultOK = false;
    nShowTimes = 0;
}

// Clears isShownOK and isResultOK for the new show, so IsReady is false while the show work runs
// and no earlier result carries over.
bool RCommFormStat::BeforeShow(QWidget *form)
{
    if (isCreatedOK) {
        isShownOK = false;
        isResultOK = false;
        return true;
    }
    if (form)
        CloseFormOnStateError(form);
    return false;
}

bool RCommFormStat::AfterShow(QWidget *form)
{
    if (isCreatedOK) {
        isShownOK = true;
        ++nShowTimes;
        skipChanging = false;
        return true;
    }
    if (form)
        CloseFormOnStateError(form);
    return false;
}

bool RCommFormStat::IsReady() const
{
    return isCreatedOK && isShownOK;
}

void CloseFormOnStateError(QWidget *form)
{
    // Posted, not sent: the show work that called us must return before the form goes.
    if (form)
        QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
    // The screen has one cursor, not a stack of them: whatever the failed work pushed goes.
    if (qGuiApp) {
        // restoreOverrideCursor removes one level, so the loop runs until none is left.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

bool CommFormCreate(RCommFormStat &stat, const std::function<void()> &work)
{
    stat.Init();
    // On failure Created is never reached, so isCreatedOK stays false from Init and the form's
    // first show closes it.
    if (!Application::runHandled(work))
        return false;
    stat.Created();
    return true;
}

bool CommFormShow(QWidget *form, const QShowEvent *event, RCommFormStat &stat, const std::function<void()> &work)
{
    // Spontaneous events come from the window system; they leave the stat untouched.
    if (event && event->spontaneous())
        return false;
    if (!stat.BeforeShow(form))
        return false;
    if (!Application::runHandled(work))
        return false;
    return stat.AfterShow(form);
}
