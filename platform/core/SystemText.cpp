/*
 * Wraps strerror's message for an error number in a QString, decoded as local 8-bit text.
 */
#include "platform/core/SystemText.h"

#include <cstring>

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
