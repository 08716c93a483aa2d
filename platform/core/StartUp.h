#pragma once

#include "platform/core/Exception.h"
#include "platform/core/NoThrow.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Creates the program's global objects in a fixed order and frees them in reverse. main()
// makes one; tests make their own around a temporary folder. Nothing relies on the order in
// which static objects happen to be initialised.
class StartUp
{
public:
    StartUp() = default;
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;
    ~StartUp() { shutDown(); }

    // Makes one global: `make` builds the object; a failure (an exception, or no object) raises
    // `failureText` and the globals made so far stay registered for shutDown().
    template <typename T, typename Make>
    void create(T *&global, const QString &failureText, Make make)
    {
        steps_.push_back(made(global, failureText, make));
    }

    // The same for a global the application object owns: it outlives every other global and
    // work registered here, and is freed after them all (in reverse order among its kind).
    template <typename T, typename Make>
    void createFreedLast(T *&global, const QString &failureText, Make make)
    {
        lastSteps_.push_back(made(global, failureText, make));
    }

    // Registers work to run at shutdown, in reverse order with the globals.
    void atShutDown(std::function<void()> work) { steps_.push_back(std::move(work)); }

    // Frees everything in reverse order of creation, the globals made by createFreedLast()
    // after the others; safe to call twice. Never raises: work that fails is reported on stderr
    // and the rest still runs, so every global is freed (and the destructor cannot terminate
    // the program).
    void shutDown() noexcept
    {
        for (auto *steps : {&steps_, &lastSteps_}) {
            while (!steps->empty()) {
                auto step = std::move(steps->back());
                steps->pop_back();
                runWithoutRaising("StartUp.shutDown", step);
            }
        }
    }

private:
    using Step = std::function<void()>;

    // Builds the object and sets the global; the step returned clears the global, then frees it.
    template <typename T, typename Make>
    static Step made(T *&global, const QString &failureText, Make &make)
    {
        std::shared_ptr<T> object;
        try {
            object = std::shared_ptr<T>(make());
        } catch (...) {
            object.reset();
        }
        if (!object)
            throw Exception(failureText);
        global = object.get();
        return [&global, object]() mutable {
            global = nullptr;
            object.reset();
        };
    }

    std::vector<Step> steps_;
    std::vector<Step> lastSteps_;
};
