#pragma once

#include "platform/core/Exception.h"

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
        std::shared_ptr<T> object;
        try {
            object = std::shared_ptr<T>(make());
        } catch (...) {
            object.reset();
        }
        if (!object)
            throw Exception(failureText);
        global = object.get();
        steps_.push_back([&global, object]() mutable {
            global = nullptr;
            object.reset();
        });
    }

    // Registers work to run at shutdown, in reverse order with the globals.
    void atShutDown(std::function<void()> work) { steps_.push_back(std::move(work)); }

    // Frees everything in reverse order of creation; safe to call twice.
    void shutDown()
    {
        while (!steps_.empty()) {
            auto step = std::move(steps_.back());
            steps_.pop_back();
            step();
        }
    }

private:
    std::vector<std::function<void()>> steps_;
};
