#include "app/CommandLine.h"

#include "platform/core/Strings.h"

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    // The last parameter is never compared: it has no value to give. Element 0 takes part like
    // any other, as the program always read it.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString &parameter = arguments[i];
        const QString &value = arguments[i + 1];
        if (sameTextAZ(parameter, QStringLiteral("-t")))
            result.sType = value;
        else if (sameTextAZ(parameter, QStringLiteral("-b")))
            result.sBarcode = value;
        else if (sameTextAZ(parameter, QStringLiteral("-m")))
            result.sGoodsNo = value;
    }
    return result;
}
