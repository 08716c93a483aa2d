#pragma once

#include "platform/core/TextCodec.h"

#include <QString>

// The program's ANSI code page for one scope; the one before comes back when the object goes.
class ScopedAnsiCodePage
{
public:
    explicit ScopedAnsiCodePage(const QString &name) : saved_(TextCodec::ansiCodePage())
    {
        TextCodec::setAnsiCodePage(name);
    }
    ~ScopedAnsiCodePage() { TextCodec::setAnsiCodePage(saved_); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage &) = delete;
    ScopedAnsiCodePage &operator=(const ScopedAnsiCodePage &) = delete;

private:
    QString saved_;
};
