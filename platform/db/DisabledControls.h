#pragma once

#include "platform/db/DataSet.h"

// A dataset's controls off for a scope: disabled on construction, enabled again on destruction,
// also when the scope is left by an exception. Guards nest as disableControls does, so the
// outermost one alone sends the reset.
class DisabledControls
{
public:
    explicit DisabledControls(DataSet &dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
    ~DisabledControls() { dataSet_.enableControls(); }
    DisabledControls(const DisabledControls &) = delete;
    DisabledControls &operator=(const DisabledControls &) = delete;

private:
    DataSet &dataSet_;
};
