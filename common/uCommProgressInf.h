#pragma once

// A progress display that a long operation may report to. The library's operations accept one
// and, so far, report nothing; its operations come with the first caller that needs them.
class ICommProgressInf
{
public:
    virtual ~ICommProgressInf() = default;
};
