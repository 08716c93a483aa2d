#include "platform/db/FirebirdProbe.h"

#include "platform/core/TerminationSignals.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ibase.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits in slices this long, so that a termination signal is seen soon.
constexpr int kSliceMs = 50;

void appendXdrInt(QByteArray &packet, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    packet.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// The protocol's opening request in XDR: op_connect for an attach, connect version 3, generic
// architecture, no file name, no user data, one protocol offered (version 10, generic, rpc up
// to batch send, weight 1). Its reply, whatever it says, shows the server alive.
QByteArray connectRequest()
{
    constexpr quint32 opConnect = 1, opAttach = 19, connectVersion3 = 3, archGeneric = 1;
    constexpr quint32 protocolVersion10 = 10, ptypeRpc = 2, ptypeBatchSend = 3, weight = 1;
    QByteArray packet;
    for (const quint32 value : {opConnect, opAttach, connectVersion3, archGeneric})
        appendXdrInt(packet, value);
    appendXdrInt(packet, 0); // file name: empty string
    appendXdrInt(packet, 1); // protocols offered
    appendXdrInt(packet, 0); // user data: empty buffer
    for (const quint32 value : {protocolVersion10, archGeneric, ptypeRpc, ptypeBatchSend, weight})
        appendXdrInt(packet, value);
    return packet;
}

// The next wait's length: a slice, or what is left of the bound when that is less.
int sliceOf(const QDeadlineTimer &deadline)
{
    const qint64 left = deadline.remainingTime();
    return static_cast<int>(left < 0 ? kSliceMs : std::min<qint64>(left, kSliceMs));
}

// Waits until `fd` has one of `events` (or an error), in slices so that a termination signal
// is seen soon.
FirebirdGreeting waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (TerminationSignals::received() != 0)
            return FirebirdGreeting::Ending;
        if (deadline.hasExpired())
            return FirebirdGreeting::Silent;
        pollfd ready{fd, events, 0};
        if (poll(&ready, 1, sliceOf(deadline)) > 0)
            return FirebirdGreeting::Answered;
    }
}

// Waits for a host name's addresses in the same slices: Answered when the resolver replied.
FirebirdGreeting waitFor(HostLookup &lookup, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (TerminationSignals::received() != 0)
            return FirebirdGreeting::Ending;
        if (deadline.hasExpired())
            return FirebirdGreeting::Silent;
        if (lookup.wait(sliceOf(deadline)))
            return FirebirdGreeting::Answered;
    }
}

// An equal share of the time left for each of `turns` tries.
QDeadlineTimer shareOf(const QDeadlineTimer &deadline, qsizetype turns)
{
    return deadline.isForever() ? deadline : QDeadlineTimer(deadline.remainingTime() / turns);
}

// The opening request to one address: Answered when the server replied or closed the link.
FirebirdGreeting greetAt(const QHostAddress &address, quint16 port, const QDeadlineTimer &deadline)
{
    sockaddr_storage peer{};
    socklen_t peerSize = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto &in6 = reinterpret_cast<sockaddr_in6 &>(peer);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = qToBigEndian(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, &bytes, sizeof in6.sin6_addr);
        in6.sin6_scope_id = address.scopeId().toUInt();
        peerSize = sizeof in6;
    } else {
        auto &in4 = reinterpret_cast<sockaddr_in &>(peer);
        in4.sin_family = AF_INET;
        in4.sin_port = qToBigEndian(port);
        in4.sin_addr.s_addr = qToBigEndian(address.toIPv4Address());
        peerSize = sizeof in4;
    }
    const int fd = socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FirebirdGreeting::Silent;
    const auto closeSocket = qScopeGuard([fd] { close(fd); });

    if (connect(fd, reinterpret_cast<const sockaddr *>(&peer), peerSize) != 0) {
        if (errno != EINPROGRESS)
            return FirebirdGreeting::Silent;
        const FirebirdGreeting connected = waitFor(fd, POLLOUT, deadline);
        if (connected != FirebirdGreeting::Answered)
            return connected;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return FirebirdGreeting::Silent; // refused or unreachable
    }
    // A few dozen bytes fit any empty send buffer at once.
    const QByteArray request = connectRequest();
    if (send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) != request.size())
        return FirebirdGreeting::Answered; // the server closed the link already
    return waitFor(fd, POLLIN, deadline);
}

// An address as the host part of a Firebird connection string: IPv6 in brackets.
QString connectionHost(const QHostAddress &address)
{
    const QString text = address.toString();
    return address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + text + QLatin1Char(']') : text;
}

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

FirebirdAnswer greetFirebirdServer(const QString &host, int port, int timeoutMs, const HostResolver &resolver)
{
    const QDeadlineTimer deadline = timeoutMs > 0 ? QDeadlineTimer(timeoutMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    // An address stands for itself; a name is looked up first.
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses << literal;
    } else {
        HostLookup lookup(host, resolver);
        if (const FirebirdGreeting found = waitFor(lookup, deadline); found != FirebirdGreeting::Answered)
            return {found, {}};
        addresses = lookup.addresses();
    }
    for (qsizetype i = 0; i < addresses.size() && !deadline.hasExpired(); ++i) {
        const QHostAddress &address = addresses.at(i);
        const FirebirdGreeting greeting =
            greetAt(address, static_cast<quint16>(port), shareOf(deadline, addresses.size() - i));
        if (greeting != FirebirdGreeting::Silent)
            return {greeting, greeting == FirebirdGreeting::Answered ? connectionHost(address) : QString()};
    }
    return {};
}
