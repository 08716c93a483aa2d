#include "platform/core/FormatSettings.h"

FormatSettings &formatSettings()
{
    // Made on first use, so no other global's construction order matters.
    static FormatSettings settings;
    return settings;
}
