#pragma once

#include <functional>

class QObject;

// Runs `set` while `object` sends no signals, so handlers connected to it do not run for a
// value the program sets itself; they hear the object again afterwards, also when `set`
// throws. A radio button's auto-exclusive siblings are silenced as well: checking one unchecks
// another, whose toggled(false) would otherwise escape.
//
// Only the object's own signals are silenced. Handlers therefore connect to a control's own
// signals, never to its model or inner children, and a composite control re-emits one signal
// of its own.
void silently(QObject *object, const std::function<void()> &set);
