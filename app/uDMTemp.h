#pragma once

#include "data/uCommDMBase.h"

#include <memory>

// The application's one data module: the connection through which the stock form queries each
// branch and the preferences form tests one. Firebird, ConnectRetryCount 3, nothing connected
// after construction; every connect first copies a branch's host and file in and calls
// SetDatabase, so the design-time database path is never opened.
class TDMT : public TCommDMBase
{
public:
    TDMT();
    explicit TDMT(std::unique_ptr<DbConnection> connection);

    QString className() const override { return QStringLiteral("TDMT"); }

private:
    void setDesignTimeValues();
};

// The program's data module, made in main() after the application object and before the main
// form, alive to the end of the run.
extern TDMT *DMT;

// Makes DMT for a scope: the global is set on construction, cleared and the module freed on
// destruction. A failure to make it raises (the program does not start).
class ScopedDMT
{
public:
    ScopedDMT();
    ~ScopedDMT();
    ScopedDMT(const ScopedDMT &) = delete;
    ScopedDMT &operator=(const ScopedDMT &) = delete;

private:
    std::unique_ptr<TDMT> dmt_;
};
