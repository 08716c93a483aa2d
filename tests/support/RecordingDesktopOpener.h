#pragma once

#include "platform/ui/DesktopOpener.h"

#include <QString>
#include <QStringList>
#include <memory>

// Records every path and answers `answer`.
class RecordingDesktopOpener : public DesktopOpener
{
public:
    bool openFile(const QString &path) override;

    QStringList opened;
    bool answer = true;
};

// Installs a recording opener for a scope and puts the previous one back afterwards.
class ScopedRecordingOpener
{
public:
    ScopedRecordingOpener();
    ~ScopedRecordingOpener();
    ScopedRecordingOpener(const ScopedRecordingOpener &) = delete;
    ScopedRecordingOpener &operator=(const ScopedRecordingOpener &) = delete;
    RecordingDesktopOpener &operator*() const { return *recorder_; }
    RecordingDesktopOpener *operator->() const { return recorder_; }

private:
    RecordingDesktopOpener *recorder_;
    std::unique_ptr<DesktopOpener> previous_;
};
