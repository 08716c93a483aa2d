#pragma once

#include <QString>

class StartUp;

// Creates the program's global objects on `startUp`, in the order they depend on each other;
// `startUp` frees them in reverse. A global that cannot be made raises its unit's text and
// the program does not start.
void appStartUp(StartUp &startUp);

// Shows what escaped an event handler in a box through CommLogger, captioned with the program
// name; the program goes on.
void showEscapedException(const QString &className, const QString &message);
// Makes the application's exception barrier use showEscapedException.
void installExceptionHandler();
