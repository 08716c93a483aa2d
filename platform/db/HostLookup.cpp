#include "platform/db/HostLookup.h"

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

struct HostLookup::State
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    QList<QHostAddress> addresses;
};

HostLookup::HostLookup(const QString &host, HostResolver resolver) : state_(std::make_shared<State>())
{
    // Detached: the caller may be gone when the resolver returns. The thread keeps the state
    // (and the resolver) alive for as long as it needs them.
    std::thread([state = state_, host, resolve = std::move(resolver)] {
        QList<QHostAddress> found;
        try {
            found = resolve(host);
        } catch (const std::exception &) {
            // A lookup that fails finds nothing.
        }
        const std::lock_guard lock(state->mutex);
        state->addresses = std::move(found);
        state->done = true;
        state->answered.notify_all();
    }).detach();
}

bool HostLookup::wait(int ms)
{
    std::unique_lock lock(state_->mutex);
    return state_->answered.wait_for(lock, std::chrono::milliseconds(ms), [this] { return state_->done; });
}

QList<QHostAddress> HostLookup::addresses() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->addresses;
}

HostResolver HostLookup::systemResolver()
{
    // getaddrinfo itself rather than QHostInfo, whose cache is a global the thread could outlive;
    // asked as QHostInfo asks it.
    return [](const QString &host) {
        QList<QHostAddress> addresses;
        const QByteArray name = QUrl::toAce(host);
        if (name.isEmpty())
            return addresses;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo *found = nullptr;
        int result = getaddrinfo(name.constData(), nullptr, &hints, &found);
        if (result == EAI_BADFLAGS) {
            hints.ai_flags = 0;
            result = getaddrinfo(name.constData(), nullptr, &hints, &found);
        }
        if (result != 0)
            return addresses;
        for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
            const QHostAddress address(entry->ai_addr);
            if (!address.isNull() && !addresses.contains(address))
                addresses << address;
        }
        freeaddrinfo(found);
        return addresses;
    };
}
