#include "platform/db/FirebirdAttachGuard.h"

#include "platform/core/TerminationSignals.h"

#include <ibase.h>
#include <mutex>

namespace {

// Asked by the client before it shuts down; non-zero refuses. On a signal the program ends in
// its own order and disconnects on the way; other reasons (the process exiting) go ahead.
int confirmShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

FirebirdAttachGuard::FirebirdAttachGuard(DbKind kind)
    : active_(kind == DbKind::Firebird && TerminationSignals::installed())
{
    if (!active_)
        return;
    static std::once_flag registered;
    std::call_once(registered, [] {
        // A failure leaves only the attach itself unguarded: the handlers come back after it.
        ISC_STATUS_ARRAY status{};
        fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
    });
}

FirebirdAttachGuard::~FirebirdAttachGuard()
{
    if (active_)
        TerminationSignals::reassert();
}
