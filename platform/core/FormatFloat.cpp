#include "platform/core/FormatFloat.h"

#include "platform/core/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Enough digits to hold the whole exact decimal expansion of any double (at most 767
// significant digits), so a tie found at this length is a real tie.
constexpr int kExactDigits = 780;
// Extra digits asked beyond the rounding position. A rounded tail reading "5000..." at this
// length may hide a value just below or above the half; only then the exact expansion is made.
constexpr int kGuardDigits = 25;

// `count` significant digits of |value| (> 0), rounded to nearest at the last one, and the
// exponent in the 0.ddd form.
std::string significantDigits(double value, int count, int &exponent)
{
    std::string buffer(static_cast<std::size_t>(count) + 16, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific, count - 1);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    std::string digits;
    digits.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits.push_back(text[i]);
    }
    int exp10 = 0;
    const char *expBegin = text.data() + e + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exp10);
    exponent = exp10 + 1;
    return digits;
}

void stripTrailingZeros(DecimalDigits &number)
{
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero on the digits dropped.
void roundDigitString(DecimalDigits &number, int keep)
{
    if (keep < 0) {
        number.digits.clear();
    } else if (static_cast<std::size_t>(keep) < number.digits.size()) {
        const bool up = number.digits[static_cast<std::size_t>(keep)] >= '5';
        number.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') {
                number.digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            if (i >= 0) {
                ++number.digits[static_cast<std::size_t>(i)];
            } else {
                number.digits.insert(number.digits.begin(), '1');
                ++number.exponent;
            }
        }
    }
    stripTrailingZeros(number);
}

bool tailIsHalf(const std::string &digits, std::size_t keep)
{
    if (keep >= digits.size() || digits[keep] != '5')
        return false;
    return std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(keep) + 1, digits.end(),
                       [](char c) { return c == '0'; });
}

// Rounds |value| to a number of digits that depends on the exponent (`decimals` after the point
// when `fixed`, else `count` significant digits).
DecimalDigits roundExact(double value, bool fixed, int count)
{
    DecimalDigits number;
    number.negative = std::signbit(value);
    if (value == 0)
        return number;

    int exponent = 0;
    significantDigits(value, 17, exponent);
    int keep = fixed ? exponent + count : count;
    const int wanted = std::max(keep, 0) + kGuardDigits;
    number.digits = significantDigits(value, wanted, number.exponent);
    keep = fixed ? number.exponent + count : count;
    if (keep >= 0 && tailIsHalf(number.digits, static_cast<std::size_t>(keep)))
        number.digits = significantDigits(value, kExactDigits, number.exponent);
    roundDigitString(number, keep);
    return number;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- pattern sections ------------------------------------------------------------------------

struct Token
{
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    int index = 0; // placeholder number for IntDigit / FracDigit
    QString text;  // Literal
};

struct Section
{
    std::vector<Token> tokens;
    int intCount = 0;   // integer placeholders
    int forcedInt = 0;  // integer digits always shown (from the first "0" on)
    int fracCount = 0;  // fraction placeholders
    int forcedFrac = 0; // fraction digits always shown (up to the last "0")
    bool thousands = false;
    bool scientific = false;
    QChar exponentChar = u'E';
    bool exponentSignAlways = false;
    int exponentDigits = 0;
    bool hasPoint = false;
};

// Splits at ";" outside quotes; the quotes stay in the sections.
std::vector<QString> splitSections(const QString &pattern)
{
    std::vector<QString> sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.push_back(current);
    return sections;
}

Section parseSection(const QString &text)
{
    Section section;
    int firstZero = -1;
    const qsizetype n = text.size();
    auto addLiteral = [&section](const QString &literal) {
        if (!section.tokens.empty() && section.tokens.back().kind == Token::Literal)
            section.tokens.back().text += literal;
        else
            section.tokens.push_back({Token::Literal, 0, literal});
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            addLiteral(text.mid(i + 1, end - i - 1));
            i = end;
        } else if (section.scientific) {
            // Everything after the exponent is plain text.
            addLiteral(QString(c));
        } else if (c == u'0' || c == u'#') {
            if (!section.hasPoint) {
                if (c == u'0' && firstZero < 0)
                    firstZero = section.intCount;
                section.tokens.push_back({Token::IntDigit, section.intCount++, {}});
            } else {
                section.tokens.push_back({Token::FracDigit, section.fracCount++, {}});
                if (c == u'0')
                    section.forcedFrac = section.fracCount;
            }
        } else if (c == u'.') {
            // Only the first point is the decimal point; later ones have no place to go.
            if (!section.hasPoint) {
                section.hasPoint = true;
                section.tokens.push_back({Token::Point, 0, {}});
            }
        } else if (c == u',') {
            section.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            section.scientific = true;
            section.exponentChar = c;
            section.exponentSignAlways = text[i + 1] == u'+';
            i += 2;
            while (i < n && text[i] == u'0') {
                ++section.exponentDigits;
                ++i;
            }
            --i;
            section.tokens.push_back({Token::Exponent, 0, {}});
        } else {
            addLiteral(QString(c));
        }
    }
    section.forcedInt = firstZero < 0 ? 0 : section.intCount - firstZero;
    return section;
}

bool hasDigitPlaceholders(const Section &section)
{
    return section.intCount + section.fracCount > 0;
}

// Writes the digits into the section's layout. Integer digits beyond the placeholders go to the
// first one; grouping counts digit positions from the right.
QString render(const Section &section, const std::string &intDigits, const std::string &fracDigits, int fracShown,
               const QString &exponentText, const FormatSettings &settings)
{
    QString out;
    const int intLen = static_cast<int>(intDigits.size());
    auto putIntDigit = [&](int position) {
        out += QChar(char16_t(intDigits[static_cast<std::size_t>(intLen - 1 - position)]));
        if (section.thousands && position > 0 && position % 3 == 0)
            out += settings.displayThousandSeparator;
    };
    bool intWritten = false;
    for (const Token &token : section.tokens) {
        switch (token.kind) {
        case Token::Literal:
            out += token.text;
            break;
        case Token::IntDigit: {
            const int position = section.intCount - 1 - token.index;
            if (token.index == 0) {
                for (int p = intLen - 1; p > position; --p)
                    putIntDigit(p);
                intWritten = true;
            }
            if (position < intLen)
                putIntDigit(position);
            break;
        }
        case Token::Point:
            if (!intWritten) {
                // No integer placeholder in front of the point: the integer digits go here.
                for (int p = intLen - 1; p >= 0; --p)
                    putIntDigit(p);
                intWritten = true;
            }
            if (fracShown > 0)
                out += settings.displayDecimalSeparator;
            break;
        case Token::FracDigit:
            if (token.index < fracShown)
                out += QChar(char16_t(fracDigits[static_cast<std::size_t>(token.index)]));
            break;
        case Token::Exponent:
            out += exponentText;
            break;
        }
    }
    return out;
}

int fractionShown(const Section &section, const std::string &fracDigits)
{
    int shown = static_cast<int>(fracDigits.size());
    while (shown > section.forcedFrac && fracDigits[static_cast<std::size_t>(shown - 1)] == '0')
        --shown;
    return shown;
}

// Formats |value| with one section; false when a non-zero value rounds to zero in it.
bool formatFixed(const Section &section, double value, const FormatSettings &settings, QString &out)
{
    const DecimalDigits number = roundDecimals(value, section.fracCount);
    if (number.isZero() && value != 0)
        return false;
    std::string intDigits;
    std::string fracDigits;
    splitDigits(number, section.fracCount, intDigits, fracDigits);
    if (static_cast<int>(intDigits.size()) < section.forcedInt)
        intDigits.insert(0, static_cast<std::size_t>(section.forcedInt) - intDigits.size(), '0');
    out = render(section, intDigits, fracDigits, fractionShown(section, fracDigits), {}, settings);
    return true;
}

QString formatScientific(const Section &section, double value, const FormatSettings &settings)
{
    const int significant = std::max(section.intCount + section.fracCount, 1);
    const DecimalDigits number = roundSignificant(value, significant);
    const int intPlaces = section.intCount > 0 ? section.intCount : 0;
    std::string digits = number.digits;
    if (digits.empty())
        digits = "0";
    digits.resize(static_cast<std::size_t>(significant), '0');
    const int exponent = number.isZero() ? 0 : number.exponent - intPlaces;

    std::string intDigits = digits.substr(0, static_cast<std::size_t>(intPlaces));
    std::string fracDigits = digits.substr(static_cast<std::size_t>(intPlaces));
    fracDigits.resize(static_cast<std::size_t>(section.fracCount), '0');
    // A zero mantissa still shows one integer digit.
    if (number.isZero() && intPlaces > 0)
        intDigits = "0";

    QString exponentText(section.exponentChar);
    if (exponent < 0)
        exponentText += u'-';
    else if (section.exponentSignAlways)
        exponentText += u'+';
    exponentText += QString::number(std::abs(exponent)).rightJustified(std::max(section.exponentDigits, 1), u'0');
    return render(section, intDigits, fracDigits, fractionShown(section, fracDigits), exponentText, settings);
}

QString formatWithSection(const Section &section, double magnitude, const FormatSettings &settings, bool &roundedToZero)
{
    roundedToZero = false;
    if (!hasDigitPlaceholders(section))
        return render(section, {}, {}, 0, {}, settings);
    if (section.scientific)
        return formatScientific(section, magnitude, settings);
    QString out;
    roundedToZero = !formatFixed(section, magnitude, settings, out);
    return out;
}

} // namespace

DecimalDigits roundSignificant(double value, int significantDigits)
{
    return roundExact(value, false, std::max(significantDigits, 1));
}

DecimalDigits roundDecimals(double value, int decimals)
{
    return roundExact(value, true, decimals);
}

void splitDigits(const DecimalDigits &number, int decimals, std::string &integerDigits, std::string &fractionDigits)
{
    integerDigits.clear();
    fractionDigits.clear();
    if (number.isZero()) {
        fractionDigits.assign(static_cast<std::size_t>(decimals), '0');
        return;
    }
    const int e = number.exponent;
    const std::string &d = number.digits;
    if (e > 0) {
        integerDigits = d.substr(0, std::min<std::size_t>(d.size(), static_cast<std::size_t>(e)));
        integerDigits.resize(static_cast<std::size_t>(e), '0');
        if (d.size() > static_cast<std::size_t>(e))
            fractionDigits = d.substr(static_cast<std::size_t>(e));
    } else {
        fractionDigits.assign(static_cast<std::size_t>(-e), '0');
        fractionDigits += d;
    }
    fractionDigits.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
}

namespace {

// The general format with `precision` significant digits and the decimal separator given.
QString generalFormat(double value, int precision, const QString &decimal)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    precision = std::clamp(precision, 1, 18);
    const DecimalDigits number = roundSignificant(value, precision);
    if (number.isZero())
        return QStringLiteral("0");

    QString out;
    if (number.negative)
        out += u'-';
    const QString digits = QString::fromLatin1(number.digits.data(), static_cast<qsizetype>(number.digits.size()));
    const int e = number.exponent;
    if (e > precision || e < -3) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += decimal + digits.mid(1);
        out += u'E' + QString::number(e - 1);
    } else if (e <= 0) {
        out += u'0' + decimal + QString(-e, u'0') + digits;
    } else if (digits.size() <= e) {
        out += digits + QString(e - digits.size(), u'0');
    } else {
        out += digits.left(e) + decimal + digits.mid(e);
    }
    return out;
}

} // namespace

QString FloatToStrPrec(double value, int precision)
{
    return generalFormat(value, precision, formatSettings().decimalSeparator);
}

QString FloatToStr(double value)
{
    return FloatToStrPrec(value, 15);
}

QString FormatFloat(const QString &pattern, double value)
{
    return FormatFloat(pattern, value, formatSettings());
}

QString FormatFloat(const QString &pattern, double value, const FormatSettings &settings)
{
    // What no pattern lays out takes the general format, still with the display separator.
    const auto general = [&settings](double v) { return generalFormat(v, 15, settings.displayDecimalSeparator); };
    if (!std::isfinite(value))
        return nonFinite(value);
    if (pattern.isEmpty())
        return general(value);

    const std::vector<QString> sections = splitSections(pattern);
    auto usable = [&sections](std::size_t i) { return i < sections.size() && !sections[i].isEmpty(); };

    const std::size_t zeroIndex = usable(2) ? 2 : 0;
    std::size_t index = value > 0 ? 0 : (value < 0 ? 1 : 2);
    if (!usable(index))
        index = 0;
    if (!usable(index))
        return general(value);

    const Section section = parseSection(sections[index]);
    // Past 18 integer digits a double has no digits left to lay out in a fixed pattern; a
    // scientific one shifts them into the exponent at any magnitude.
    if (!section.scientific && std::fabs(value) >= 1e18)
        return general(value);
    bool roundedToZero = false;
    QString out = formatWithSection(section, std::fabs(value), settings, roundedToZero);
    if (roundedToZero) {
        // Too small for the section's decimals: shown as a zero is, without a sign.
        if (!usable(zeroIndex))
            return general(0);
        return formatWithSection(parseSection(sections[zeroIndex]), 0.0, settings, roundedToZero);
    }
    if (value < 0 && index == 0)
        out.prepend(u'-');
    return out;
}
