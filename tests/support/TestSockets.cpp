#include "tests/support/TestSockets.h"

#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
