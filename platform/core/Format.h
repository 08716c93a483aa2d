#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// One argument of Format: the value and its kind, as the format directives check them.
class FormatArg
{
public:
    enum class Kind { Integer, Float, String, Pointer };

    FormatArg(int v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), int_(v), int64_(true) {}
    FormatArg(long long v) : kind_(Kind::Integer), int_(v), int64_(true) {}
    FormatArg(unsigned v) : kind_(Kind::Integer), int_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Integer), int_(static_cast<std::int64_t>(v)), int64_(true) {}
    FormatArg(unsigned long long v) : kind_(Kind::Integer), int_(static_cast<std::int64_t>(v)), int64_(true) {}
    FormatArg(double v) : kind_(Kind::Float), float_(v) {}
    FormatArg(const QString &v) : kind_(Kind::String), string_(v) {}
    FormatArg(const char *v) : kind_(Kind::String), string_(QString::fromUtf8(v)) {}
    FormatArg(const void *v)
        : kind_(Kind::Pointer), int_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v)))
    {}

    Kind kind() const { return kind_; }
    std::int64_t toInt() const { return int_; }
    // A 64-bit integer (Delphi's Int64); %u and %x show a 32-bit one's negative values as
    // 32-bit unsigned, as "%x" of -1 gives "FFFFFFFF".
    bool isInt64() const { return int64_; }
    double toFloat() const { return float_; }
    const QString &toString() const { return string_; }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    bool int64_ = false;
    double float_ = 0;
    QString string_;
};

using FormatArgs = std::vector<FormatArg>;

// Delphi-compatible Format: "%[index:][-][width][.prec]type" with the types d u e f g n m p s x
// and "%%". A bad format, a missing argument or one of the wrong kind raises ConvertError;
// extra arguments are ignored. Locale-independent: separators come from formatSettings().
QString Format(const QString &format, const FormatArgs &args);
