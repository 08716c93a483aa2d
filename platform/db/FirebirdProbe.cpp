#include "platform/db/FirebirdProbe.h"

#include <QByteArray>

#include <ibase.h>

namespace {

// One attach parameter: tag, length byte, value (cut at 255 bytes; only an answer matters here).
void appendParameter(QByteArray &spb, char tag, const QByteArray &value)
{
    const QByteArray v = value.left(255);
    spb += tag;
    spb += static_cast<char>(v.size());
    spb += v;
}

} // namespace

bool firebirdServerAnswers(const QString &host, int port, const QString &user, const QString &password, int timeoutSecs)
{
    QByteArray spb;
    spb += static_cast<char>(isc_spb_version);
    spb += static_cast<char>(isc_spb_current_version);
    appendParameter(spb, isc_spb_user_name, user.toUtf8());
    appendParameter(spb, isc_spb_password, password.toUtf8());
    appendParameter(spb, isc_spb_config, "ConnectionTimeout=" + QByteArray::number(timeoutSecs));

    const QByteArray service = (host + QLatin1Char('/') + QString::number(port)).toLocal8Bit() + ":service_mgr";
    ISC_STATUS_ARRAY status{};
    isc_svc_handle handle = 0;
    isc_service_attach(status, 0, service.constData(), &handle, static_cast<unsigned short>(spb.size()),
                       spb.constData());
    if (handle) {
        ISC_STATUS_ARRAY detachStatus{};
        isc_service_detach(detachStatus, &handle);
        return true;
    }
    // A server that stays silent ends the wait with "connection rejected by remote interface".
    return status[1] != isc_connect_reject;
}
