#pragma once

#include <cstdio>
#include <exception>
#include <utility>

// Runs `work` where no exception may leave (a destructor, a shutdown step): a failure would end
// the program through std::terminate, or cut the rest of the clean-up short. It is written to
// stderr, the last report that cannot itself raise, headed by `where` (class and method), and
// goes no further.
template <typename Work>
void runWithoutRaising(const char *where, Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown exception\n", where);
    }
}
