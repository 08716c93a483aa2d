/*
 * Implements Format with a Formatter that walks the format string once, copying literal text,
 * turning "%%" into "%" and handing each other "%" to directive(). directive() parses index,
 * alignment, width and precision, and value() takes the next argument, checks its kind and
 * converts it. Arguments are consumed in order through one counter that an explicit index moves,
 * so later directives continue from there. Float types round through the FormatFloat digit helpers
 * and take separators and currency layout from formatSettings(); any bad directive, missing
 * argument or wrong kind throws ConvertError naming the whole format.
 */
#include "platform/core/Format.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Widths and precisions beyond this are taken for a broken format rather than a request for
// megabytes of padding.
constexpr int kMaxWidth = 100000;
// A double carries no more digits than this; Delphi's float conversions stop there as well.
constexpr int kMaxFloatDigits = 18;

// Every failure path ends here, so callers see one ConvertError text whatever went wrong.
[[noreturn]] void fail(const QString &format)
{
    throw ConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

class Formatter
{
public:
    Formatter(const QString &format, const FormatArgs &args) : format_(format), args_(args) {}

    QString run()
    {
        QString out;
        const qsizetype n = format_.size();
        while (pos_ < n) {
            // A lone "%" at the end still enters directive(); peek() then gives a null char, which
            // value() rejects.
            const qsizetype percent = format_.indexOf(u'%', pos_);
            if (percent < 0) {
                out += QStringView(format_).mid(pos_);
                break;
            }
            out += QStringView(format_).mid(pos_, percent - pos_);
            pos_ = percent + 1;
            if (pos_ < n && format_[pos_] == u'%') {
                out += u'%';
                ++pos_;
                continue;
            }
            out += directive();
        }
        return out;
    }

private:
    // A null QChar past the end matches no digit, "*", ":", "-" or ".", so every parse step stops
    // there.
    QChar peek() const { return pos_ < format_.size() ? format_[pos_] : QChar(); }

    struct Number
    {
        bool present = false;
        bool star = false;
        int value = -1; // -1 for a negative "*" argument
    };

    // Digits or "*" (taking the next argument, which must be an integer).
    Number number()
    {
        Number result;
        if (peek() == u'*') {
            ++pos_;
            const FormatArg &arg = next();
            if (arg.kind() != FormatArg::Kind::Integer || arg.toInt() > kMaxWidth)
                fail(format_);
            result.present = result.star = true;
            // A negative "*" value is kept as -1: as a width it pads nothing, so "%*d" of -5 and
            // 42 gives "42"; as an index it fails; as a precision it means none.
            result.value = arg.toInt() < 0 ? -1 : static_cast<int>(arg.toInt());
            return result;
        }
        // Digits accumulate one by one and fail once past kMaxWidth, before int can overflow; "12"
        // reads 1, then 1*10+2.
        while (peek().unicode() >= u'0' && peek().unicode() <= u'9') {
            result.value = (result.present ? result.value * 10 : 0) + (peek().unicode() - u'0');
            result.present = true;
            if (result.value > kMaxWidth)
                fail(format_);
            ++pos_;
        }
        return result;
    }

    const FormatArg &next()
    {
        if (static_cast<std::size_t>(argIndex_) >= args_.size())
            fail(format_);
        // The counter moves on after each fetch, so after "%2:s" the next plain directive takes
        // argument 3, counting from zero.
        return args_[static_cast<std::size_t>(argIndex_++)];
    }

    // "%" [index ":"] ["-"] [width] ["." prec] type, with pos_ just past the "%".
    QString directive()
    {
        const qsizetype start = pos_;
        Number width = number();
        bool left = false;
        // Digits followed by ":" were a zero-based argument index; the width is then parsed afresh
        // after the colon.
        if (width.present && peek() == u':') {
            if (width.value < 0)
                fail(format_);
            argIndex_ = width.value;
            ++pos_;
            width = Number();
        } else if (!width.star) {
            // Plain digits were the width after all; read them again after a possible "-".
            pos_ = start;
            width = Number();
        }
        if (!width.present) {
            if (peek() == u'-') {
                left = true;
                ++pos_;
            }
            width = number();
        }
        int precision = -1;
        if (peek() == u'.') {
            ++pos_;
            const Number prec = number();
            // "%.d" means precision 0; a negative "*" precision means none.
            precision = prec.present ? prec.value : 0;
        }
        // Only ASCII capitals are lowered, by adding 32, so "%D" acts as "%d"; any other character
        // reaches value() unchanged.
        char16_t type = peek().unicode();
        ++pos_;
        if (type >= u'A' && type <= u'Z')
            type = char16_t(type + 32);
        QString text = value(type, precision);
        // Width pads but never truncates: "%5d" of 42 gives "   42", "%-5d" gives "42   ".
        if (width.value > text.size())
            text = left ? text.leftJustified(width.value, u' ') : text.rightJustified(width.value, u' ');
        return text;
    }

    const FormatArg &argOf(FormatArg::Kind kind)
    {
        const FormatArg &arg = next();
        if (arg.kind() != kind)
            fail(format_);
        return arg;
    }

    QString value(char16_t type, int precision)
    {
        switch (type) {
        case u'd': {
            const std::int64_t v = argOf(FormatArg::Kind::Integer).toInt();
            // The magnitude is negated in unsigned arithmetic so INT64_MIN does not overflow;
            // precision zero-pads the digits only, so "%.4d" of -7 gives "-0007".
            const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            QString digits = QString::number(magnitude);
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            return v < 0 ? u'-' + digits : digits;
        }
        case u'u':
        case u'x': {
            const FormatArg &arg = argOf(FormatArg::Kind::Integer);
            const std::uint64_t v =
                arg.isInt64() ? static_cast<std::uint64_t>(arg.toInt()) : static_cast<std::uint32_t>(arg.toInt());
            QString digits = type == u'u' ? QString::number(v) : QString::number(v, 16).toUpper();
            if (precision > digits.size())
                digits = digits.rightJustified(precision, u'0');
            return digits;
        }
        case u'p': {
            const auto v = static_cast<std::uint64_t>(argOf(FormatArg::Kind::Pointer).toInt());
            // Zero-padded to two hex digits per pointer byte, 16 where pointers are 8 bytes.
            return QString::number(v, 16).toUpper().rightJustified(int(sizeof(void *) * 2), u'0');
        }
        case u's': {
            const QString &s = argOf(FormatArg::Kind::String).toString();
            // "%.3s" of "abcdef" gives "abc"; a precision of zero gives an empty string.
            return precision >= 0 && precision < s.size() ? s.left(precision) : s;
        }
        case u'e':
            // Default precisions: 15 significant digits for e and g, 2 decimals for f and n, the
            // currency decimals for m.
            return exponentText(argOf(FormatArg::Kind::Float).toFloat(), precision < 0 ? 15 : precision);
        case u'f':
            return fixedText(argOf(FormatArg::Kind::Float).toFloat(), precision < 0 ? 2 : precision, false).text;
        case u'g':
            return FloatToStrPrec(argOf(FormatArg::Kind::Float).toFloat(), precision < 0 ? 15 : precision);
        case u'n':
            return fixedText(argOf(FormatArg::Kind::Float).toFloat(), precision < 0 ? 2 : precision, true).text;
        case u'm':
            return currencyText(argOf(FormatArg::Kind::Float).toFloat(),
                                precision < 0 ? formatSettings().currencyDecimals : precision);
        default:
            fail(format_);
        }
    }

    static QString nonFinite(double v)
    {
        if (std::isnan(v))
            return QStringLiteral("NAN");
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }

    // "-d.ddddE+ddd": `precision` significant digits, an exponent of at least three digits.
    static QString exponentText(double v, int precision)
    {
        if (!std::isfinite(v))
            return nonFinite(v);
        // Digits are padded to exactly the clamped precision and the 0.ddd exponent is lowered by
        // one: 1.5 at precision 3 has digits "15", exponent 1, and gives "1.50E+000" with a "."
        // separator.
        precision = std::clamp(precision, 1, kMaxFloatDigits);
        const DecimalDigits number = roundSignificant(v, precision);
        std::string digits = number.digits.empty() ? std::string("0") : number.digits;
        digits.resize(static_cast<std::size_t>(precision), '0');
        const int exponent = number.isZero() ? 0 : number.exponent - 1;
        QString out;
        if (number.negative && !number.isZero())
            out += u'-';
        out += QChar(char16_t(digits[0]));
        if (precision > 1)
            out += formatSettings().decimalSeparator + QString::fromLatin1(digits.data() + 1, precision - 1);
        out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QString::number(std::abs(exponent)).rightJustified(3, u'0');
        return out;
    }

    struct Fixed
    {
        QString text;      // with the sign
        QString magnitude; // without it
        bool negative = false;
    };

    static Fixed fixedText(double v, int decimals, bool thousands)
    {
        Fixed result;
        if (!std::isfinite(v)) {
            result.text = result.magnitude = nonFinite(v);
            return result;
        }
        decimals = std::min(decimals, kMaxFloatDigits);
        // Rounded on the double's exact value: 2.675 (really 2.67499999...) gives "2.67".
        const DecimalDigits number = roundDecimals(v, decimals);
        std::string intDigits;
        std::string fracDigits;
        splitDigits(number, decimals, intDigits, fracDigits);
        // A magnitude below one leaves no integer digits, so "0" stands in front of the point.
        if (intDigits.empty())
            intDigits = "0";
        const FormatSettings &settings = formatSettings();
        QString text;
        const int len = static_cast<int>(intDigits.size());
        for (int i = 0; i < len; ++i) {
            text += QChar(char16_t(intDigits[static_cast<std::size_t>(i)]));
            // position counts from the rightmost digit, so 1234567 gets a separator after the
            // digits at positions 6 and 3: "1,234,567".
            const int position = len - 1 - i;
            if (thousands && position > 0 && position % 3 == 0)
                text += settings.thousandSeparator;
        }
        if (decimals > 0)
            text += settings.decimalSeparator + QString::fromLatin1(fracDigits.data(), decimals);
        result.magnitude = text;
        // A value that rounds to zero loses its sign.
        result.negative = number.negative && !number.isZero();
        result.text = result.negative ? u'-' + text : text;
        return result;
    }

    static QString currencyText(double v, int decimals)
    {
        const FormatSettings &settings = formatSettings();
        const Fixed fixed = fixedText(v, decimals, true);
        const QString &c = settings.currencyString;
        const QString &n = fixed.magnitude;
        // The layout is chosen by fixed.negative, so -0.001 at two decimals uses the positive one;
        // with "$", "," and "." and negCurrFormat 8, -1234.5 gives "-1,234.50 $". Codes with no
        // case fall to currency-then-number, or "-" then currency then number.
        if (!fixed.negative) {
            switch (settings.currencyFormat) {
            case 1:
                return n + c;
            case 2:
                return c + u' ' + n;
            case 3:
                return n + u' ' + c;
            default:
                return c + n;
            }
        }
        switch (settings.negCurrFormat) {
        case 0:
            return u'(' + c + n + u')';
        case 2:
            return c + u'-' + n;
        case 3:
            return c + n + u'-';
        case 4:
            return u'(' + n + c + u')';
        case 5:
            return u'-' + n + c;
        case 6:
            return n + u'-' + c;
        case 7:
            return n + c + u'-';
        case 8:
            return u'-' + n + u' ' + c;
        case 9:
            return u'-' + c + u' ' + n;
        case 10:
            return n + u' ' + c + u'-';
        case 11:
            return c + u' ' + n + u'-';
        case 12:
            return c + u' ' + u'-' + n;
        case 13:
            return n + u'-' + u' ' + c;
        case 14:
            return u'(' + c + u' ' + n + u')';
        case 15:
            return u'(' + n + u' ' + c + u')';
        default:
            return u'-' + c + n;
        }
    }

    // Only references are held, and pos_ and argIndex_ are never reset, so each Formatter serves
    // one run() over data that outlives it.
    const QString &format_;
    const FormatArgs &args_;
    qsizetype pos_ = 0;
    int argIndex_ = 0;
};

} // namespace

QString Format(const QString &format, const FormatArgs &args)
{
    return Formatter(format, args).run();
}
