#pragma once

#include <functional>

class QShowEvent;
class QWidget;

// What a form knows about its own start-up: whether its creation work finished, whether the
// work of the current show finished, how often it has been shown, and how its dialog ended.
// A form keeps one in a private field and moves it along at fixed points of its life, so that a
// form whose creation failed half-way closes itself on its first show instead of working on
// half-built state.
//
// The usual way in is through the two helpers below:
//
//     TfMyForm::TfMyForm(QWidget *parent) : QDialog(parent)
//     {
//         CommFormCreate(aFormStat_, [this] { FormCreate(); });
//     }
//     void TfMyForm::showEvent(QShowEvent *event)
//     {
//         QDialog::showEvent(event);
//         CommFormShow(this, event, aFormStat_, [this] { FormShow(); });
//     }
//
// Everything here runs on the GUI thread only.
struct RCommFormStat
{
    bool isCreatedOK = false;  // the creation work ran to its end
    bool isShownOK = false;    // the show work ran to its end for the current show
    int nShowTimes = 0;        // completed shows
    bool skipChanging = false; // for a form's change handlers; only ever cleared here
    bool isResultOK = false;   // the dialog ended with OK

    // Every flag false, no shows.
    void Clear();
    // The first step of the creation work.
    void Init();
    // The last step of the creation work: created, not shown, no shows yet.
    void Created();
    // The first step of the show work. False when the form was never fully created; `form`
    // (when given) is then asked to close once the event loop runs again.
    bool BeforeShow(QWidget *form);
    // The last step of the show work: counts the show. False (and `form` asked to close) when
    // the form was never fully created.
    bool AfterShow(QWidget *form);
    // Created and shown: actions that need the whole form (saving settings) ask this first.
    bool IsReady() const;
};

// Posts a close request to `form` (a dialog in exec() then ends Rejected) and takes every
// override cursor off the screen, so an hour-glass left by the failed work does not stay.
// A null form posts nothing. Never raises.
void CloseFormOnStateError(QWidget *form);

// Runs a form's creation work between Init and Created. An exception from `work` is shown as
// any escaped exception is (the form is still made, as a failing event handler never ends the
// program) and leaves the form not created, so its first show closes it. True when the work
// finished.
bool CommFormCreate(RCommFormStat &stat, const std::function<void()> &work);

// Runs a form's show work between BeforeShow and AfterShow; call it from showEvent. Shows the
// window system makes on its own (a window restored from the task bar) are not the form's
// show and do nothing. An exception from `work` is shown and leaves the show unfinished
// (IsReady stays false). True when the work ran to its end.
bool CommFormShow(QWidget *form, const QShowEvent *event, RCommFormStat &stat, const std::function<void()> &work);
