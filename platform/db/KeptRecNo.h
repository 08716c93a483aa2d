#pragma once

#include "platform/core/NoThrow.h"
#include "platform/db/DataSet.h"

// The current record number kept for a scope: on destruction the cursor goes back to it, also
// when the scope is left by an exception. Nothing moves when there was no current row, or when
// by then the dataset is closed or holds an unposted edit: a destructor must neither post nor
// raise. A scroll handler that fails on the way back is reported on stderr and goes no further.
class KeptRecNo
{
public:
    explicit KeptRecNo(DataSet &dataSet) : dataSet_(dataSet), recNo_(dataSet.recNo()) {}
    ~KeptRecNo()
    {
        if (recNo_ >= 1 && dataSet_.active() && dataSet_.state() == DataSet::dsBrowse)
            runWithoutRaising("KeptRecNo.~KeptRecNo", [this] { dataSet_.setRecNo(recNo_); });
    }
    KeptRecNo(const KeptRecNo &) = delete;
    KeptRecNo &operator=(const KeptRecNo &) = delete;

private:
    DataSet &dataSet_;
    const int recNo_;
};
