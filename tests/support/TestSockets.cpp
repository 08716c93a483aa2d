#include "tests/support/TestSockets.h"

#include <QThread>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A TCP socket bound to a free port on 127.0.0.1; `addr` receives the bound address. The
// socket (-1 when none could be made) is returned also when binding failed, for closing.
int boundLoopbackSocket(sockaddr_in &addr, bool &bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bound = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0;
    return fd;
}

// Waits up to 50 ms for `fd` to turn readable.
bool readable(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 50) > 0;
}

} // namespace

BlackHole::BlackHole()
{
    sockaddr_in addr;
    bool bound = false;
    listener_ = boundLoopbackSocket(addr, bound);
    if (!bound || ::listen(listener_, 0) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    queued_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(queued_, F_SETFL, O_NONBLOCK);
    ::connect(queued_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    QThread::msleep(100);
}

BlackHole::~BlackHole()
{
    if (queued_ >= 0)
        ::close(queued_);
    if (listener_ >= 0)
        ::close(listener_);
}

SilentListener::SilentListener()
{
    sockaddr_in addr;
    bool bound = false;
    fd_ = boundLoopbackSocket(addr, bound);
    if (bound && ::listen(fd_, 64) == 0)
        port_ = ntohs(addr.sin_port);
}

SilentListener::~SilentListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ClosedPort::ClosedPort()
{
    sockaddr_in addr;
    bool bound = false;
    fd_ = boundLoopbackSocket(addr, bound);
    if (bound)
        port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (fd_ >= 0)
        ::close(fd_);
}

AnswerOnceServer::AnswerOnceServer(const char *address, int port)
{
    // sin_port and sin6_port lie at the same place.
    sockaddr_in6 addr{};
    addr.sin6_port = htons(static_cast<uint16_t>(port));
    const bool v6 = std::strchr(address, ':') != nullptr;
    addr.sin6_family = v6 ? AF_INET6 : AF_INET;
    void *bytes = v6 ? static_cast<void *>(&addr.sin6_addr) : &reinterpret_cast<sockaddr_in &>(addr).sin_addr;
    socklen_t len = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    fd_ = ::socket(addr.sin6_family, SOCK_STREAM, 0);
    if (::inet_pton(addr.sin6_family, address, bytes) != 1 || ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || ::listen(fd_, 64) != 0)
        return;
    port_ = ntohs(addr.sin6_port);
    thread_ = std::thread([this] { answerFirst(); });
}

AnswerOnceServer::~AnswerOnceServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void AnswerOnceServer::answerFirst()
{
    while (!stop_ && !readable(fd_)) {}
    if (stop_)
        return;
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0)
        return;
    // The opening request first, so the reply is one to it.
    while (!stop_ && !readable(client)) {}
    char request[256];
    if (!stop_ && ::read(client, request, sizeof request) > 0) {
        // Noted before the reply, so a client that has the reply sees it.
        greeted_ = true;
        const unsigned char reject[4] = {0, 0, 0, 4};
        [[maybe_unused]] const ssize_t written = ::write(client, reject, sizeof reject);
    }
    ::close(client);
}
