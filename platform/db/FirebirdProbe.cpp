#include "platform/db/FirebirdProbe.h"

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QLibrary>

#include <ibase.h>

namespace {

struct FirebirdClient
{
    decltype(&isc_attach_database) attach = nullptr;
    decltype(&isc_detach_database) detach = nullptr;
};

// The same client library Qt's Firebird driver loads; looked up when first needed, so the
// library comes into the process at the same moment as before.
const FirebirdClient &firebirdClient()
{
    static const FirebirdClient client = [] {
        FirebirdClient c;
        QLibrary library(QStringLiteral("fbclient"), 2);
        if (library.load()) {
            c.attach = reinterpret_cast<decltype(&isc_attach_database)>(library.resolve("isc_attach_database"));
            c.detach = reinterpret_cast<decltype(&isc_detach_database)>(library.resolve("isc_detach_database"));
        }
        return c;
    }();
    if (!client.attach || !client.detach)
        throw DbError(QStringLiteral("Cannot load the Firebird client library."), 0);
    return client;
}

// One attach parameter: tag, length byte, value (cut at 255 bytes; only an answer matters here).
void appendParameter(QByteArray &dpb, char tag, const QByteArray &value)
{
    const QByteArray v = value.left(255);
    dpb += tag;
    dpb += static_cast<char>(v.size());
    dpb += v;
}

} // namespace

bool firebirdServerAnswers(const QString &target, const QString &user, const QString &password, int timeoutSecs)
{
    const FirebirdClient &client = firebirdClient();
    QByteArray dpb(1, static_cast<char>(isc_dpb_version1));
    appendParameter(dpb, isc_dpb_user_name, user.toUtf8());
    appendParameter(dpb, isc_dpb_password, password.toUtf8());
    appendParameter(dpb, isc_dpb_config, "ConnectionTimeout=" + QByteArray::number(timeoutSecs));

    const QByteArray name = target.toLocal8Bit();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    client.attach(status, 0, name.constData(), &handle, static_cast<short>(dpb.size()), dpb.constData());
    if (handle) {
        ISC_STATUS_ARRAY detachStatus{};
        client.detach(detachStatus, &handle);
        return true;
    }
    // A silent server ends the wait with "connection rejected by remote interface".
    return status[1] != isc_connect_reject;
}
