#pragma once

#include "platform/db/DbError.h"

#include <QString>

// Runs `f`, which must raise a DbError, and returns it; code 12345 stands for "nothing raised".
template <typename F>
DbError raised(F f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e;
    }
    return DbError(QStringLiteral("nothing raised"), 12345);
}
