#include "app/AppStartUp.h"

#include "app/uConfig.h"
#include "app/ufGoodsStockList.h"
#include "common/uCommComponent.h"
#include "common/uCommCrypto.h"
#include "common/uCommLogger.h"
#include "common/uCommMessages.h"
#include "common/uCommNumberScale.h"
#include "common/uCommObjectSlots.h"
#include "common/uCommRegionalSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/StartUp.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"

void appStartUp(StartUp &startUp)
{
    // One line per unit that owns a global object. Every later global may log while it starts,
    // so the logger comes first.
    startUpCommLogger(startUp);           // 1 CommLogger
    startUpCommObjectSlots(startUp);      // 2 CommObjectSlots
    startUpCommMessages(startUp);         // 3 CommMsg
    startUpCommNumberScale(startUp);      // 4 CommNumberScale
    startUpCommRegionalSettings(startUp); // 5 CommRegionalSettings, freed after all the others
    startUpCommComponent(startUp);        // 6 CommComponent
    startUpCommCrypto(startUp);           // 7 CommCrypto
    startUpConfig(startUp);               // 8 ConfigIni
    startUpExcelWriter(startUp);          // 9 ExcelWriter
}

void showEscapedException(const QString &, const QString &message)
{
    if (CommLogger)
        CommLogger->msg(AppPaths::programName(), message);
    else
        DialogService::instance().messageBox(AppPaths::programName(), message);
}

void installExceptionHandler()
{
    Application::setExceptionHandler(showEscapedException);
}
