#include "platform/ui/DesktopOpener.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

std::unique_ptr<DesktopOpener> &current()
{
    static std::unique_ptr<DesktopOpener> opener = std::make_unique<XdgDesktopOpener>();
    return opener;
}

// The spawn's settings, freed with it.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The program belongs to the desktop, not to our terminal: Ctrl+C or a closed terminal
        // that ends this program leaves it running.
        posix_spawnattr_setflags(
            &attr_, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        // What this program ignores would stay ignored across exec.
        sigset_t ours;
        sigemptyset(&ours);
        sigaddset(&ours, SIGXFSZ);
        sigaddset(&ours, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr_, &ours);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    const posix_spawnattr_t *attr() const { return &attr_; }
    const posix_spawn_file_actions_t *actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// The child's exit status once it has ended within `waitMs`; nothing while it still runs.
std::optional<int> exitStatusWithin(pid_t pid, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ended < 0 && errno != EINTR)
            return 127; // not ours to wait for: nothing is known to have taken the file
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Waits for a child that outlived the wait, so it leaves no zombie when it ends.
void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

} // namespace

DesktopOpener &DesktopOpener::instance()
{
    return *current();
}

std::unique_ptr<DesktopOpener> DesktopOpener::install(std::unique_ptr<DesktopOpener> opener)
{
    std::swap(current(), opener);
    return opener;
}

bool XdgDesktopOpener::openFile(const QString &path)
{
    // An absolute path never reads as an option; no shell ever sees it.
    QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    char program[] = "xdg-open";
    char *argv[] = {program, file.data(), nullptr};
    const SpawnSettings settings;
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, settings.actions(), settings.attr(), argv, environ) != 0)
        return false;
    const std::optional<int> status = exitStatusWithin(pid, waitMs_);
    if (!status)
        reapLater(pid);
    return !status || *status == 0;
}
