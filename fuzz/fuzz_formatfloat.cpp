// Number patterns as they come from settings files and grid column definitions, applied to any
// double (NaN, infinities and subnormals included), with one- and many-character separators.
#include "FuzzInput.h"

#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 9)
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const int precision = data[8];
    const FuzzInput input(data + 8, size - 8);
    const QString pattern = QString::fromUtf8(input.rest);

    FormatSettings settings;
    if (precision & 1) {
        settings.displayDecimalSeparator = QStringLiteral("\u066B");
        settings.displayThousandSeparator = QStringLiteral("\u00A0\u00A0");
    }
    const QString text = FormatFloat(pattern, value, settings);
    // Literal text is copied once, digits are bounded by a double's 767 significant digits and
    // the pattern's own zeros: anything far longer is a runaway.
    FUZZ_CHECK(text.size() <= 4 * pattern.size() + 2000);

    FUZZ_CHECK(!FloatToStr(value).isEmpty());
    FUZZ_CHECK(!FloatToStrPrec(value, precision - 128).isEmpty());
    if (std::isfinite(value)) {
        const DecimalDigits rounded = roundDecimals(value, precision % 40);
        std::string integerDigits;
        std::string fractionDigits;
        splitDigits(rounded, precision % 40, integerDigits, fractionDigits);
        FUZZ_CHECK(fractionDigits.size() == std::size_t(precision % 40));
        FUZZ_CHECK(value == 0 || !roundSignificant(value, precision % 20 + 1).isZero());
    }
    return 0;
}
