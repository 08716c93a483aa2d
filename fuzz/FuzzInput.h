#pragma once

#include "platform/core/TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The start-up and helpers shared by the fuzz targets. The readers under test take file names,
// so an input is written to a file in one temporary folder per process.

// The input as bytes, with a selector byte taken off the front (0 for an empty input).
struct FuzzInput
{
    std::uint8_t selector = 0;
    QByteArray rest;

    FuzzInput(const std::uint8_t *data, std::size_t size)
    {
        if (size == 0)
            return;
        selector = data[0];
        rest = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    }
};

inline QString fuzzFolder()
{
    static QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: cannot make a temporary folder\n");
        std::abort();
    }
    return dir.path();
}

// Writes `bytes` to `name` in the process's temporary folder, replacing what was there, and
// returns its path. Aborts when the file cannot be written: the run would test nothing.
inline QString writeFuzzFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(fuzzFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline void removeFuzzFile(const QString &name)
{
    QFile::remove(QDir(fuzzFolder()).filePath(name));
}

// A property every input must keep; a broken one is reported as a crash with its input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Every target's start-up, before its first input: "ANSI" text is read in the code page of Korean
// Windows, as the program's users have it, and the temporary folder is made (a target that cannot
// write its inputs would test nothing). Each target is one source file, so it is defined here.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TextCodec::setAnsiCodePage(QStringLiteral("CP949"));
    fuzzFolder();
    return 0;
}
