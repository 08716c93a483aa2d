#pragma once

#include <QString>

// The system's text for an error number ("No space left on device"), without a full stop.
QString systemText(int error);
