/*
 * Converts amounts between display scales and adjusts them to a digit position or to a multiple,
 * driven by two static tables. One holds the scale codes with their precision and power of ten.
 * The other holds step rows that, three ordinals each in Ceil, Round, Trunc order, define every
 * adjust and multiple-adjust type. An ordinal's code, step, rule and caption all come from its
 * position, so the enum order, AdjustFunctions_ and kSteps must agree. Arithmetic runs on
 * Currency's scaled integer in 128 bits and is checked back into the int64 range, raising
 * InvalidOpError on overflow. Captions come from CommMsg when it exists, else from built-in text.
 */
#include "common/uCommNumberScale.h"

#include "common/uCommMessages.h"
#include "common/uCommUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"

#include <cstdint>
#include <limits>

// Null until startUpCommNumberScale runs.
TCommNumberScale *CommNumberScale = nullptr;

namespace {

// Amounts are worked on as scaled integers (units of 0.0001) in 128 bits, so no step of a rule
// can overflow before the result is checked against the Currency range.
using Wide = __int128;

// The order matters: ruleOfOrdinal casts (ordinal - 1) % 3 to this type, and kRuleLetters and
// kRuleCaptions are indexed the same way.
enum class Rule : std::uint8_t { Ceil, Round, Trunc };

// A scale code with the precision it stands for, the power of ten that ScaledNumber applies, and
// the message number and built-in text of its caption.
struct ScaleRow
{
    const char *code;
    int precision; // -1: the caller's default
    int power;     // ScaledNumber multiplies by 10^power
    int msgNo;
    const char16_t *caption;
};

// In the order of GetNumberScaleListWithUpper.
constexpr ScaleRow kScaleRows[] = {
    {"7", -1, 3, 103, u"이상3자리"}, {"8", -1, 2, 102, u"이상2자리"}, {"9", -1, 1, 101, u"이상1자리"},
    {"0", 0, 0, 97, u"정수"},        {"1", 1, -1, 98, u"이하1자리"},  {"2", 2, -2, 99, u"이하2자리"},
    {"3", 3, -3, 100, u"이하3자리"},
};

// The positions of the adjust codes, with their steps as adjust codes (ten times the position)
// and as multiple-adjust codes (the step itself), in units of 0.0001; then the extra steps of
// the multiple-adjust codes.
struct StepRow
{
    const char *unit;
    std::int64_t adjustStep;
    std::int64_t multipleStep;
};

// Row i serves ordinals 3i+1..3i+3. The adjust types use the first eight rows (ordinals 1..24);
// the rows with adjustStep 0 are reached only by multiple-adjust types.
constexpr StepRow kSteps[] = {
    {"1000", 100000000, 10000000},
    {"100", 10000000, 1000000},
    {"10", 1000000, 100000},
    {"1", 100000, 10000},
    {"0.1", 10000, 1000},
    {"0.01", 1000, 100},
    {"0.001", 100, 10},
    {"0.0001", 10, 1},
    {"5000", 0, 50000000},
    {"500", 0, 5000000},
    {"50", 0, 500000},
    {"5", 0, 50000},
    {"0.5", 0, 5000},
    {"0.05", 0, 500},
    {"0.005", 0, 50},
    {"0.0005", 0, 5},
    {"0.25", 0, 2500},
};
constexpr char kRuleLetters[] = {'C', 'R', 'T'};

// Shared by the none entry of both the adjust list and the multiple-adjust list.
constexpr int kNoneMsgNo = 116;
constexpr const char16_t *kNoneCaption = u"그대로";

// Captions of the adjust codes 1..24, by ordinal.
constexpr int kAdjustMsgNo[TCommNumberScale::AdjustTypeCount] = {
    kNoneMsgNo, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
    117,        118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128,
};
const char16_t *const kRuleCaptions[] = {u"올림", u"반올림", u"내림"};
// Indexed by rule, not by step: every multiple-adjust caption of one rule uses one message number
// and receives its unit as {@1}.
constexpr int kMultipleMsgNo[] = {168, 169, 170};

Rule ruleOfOrdinal(int ordinal)
{
    // Example: ordinal 5 gives 4 % 3 = 1, which is Round, and row 4 / 3 = 1, the "100" row, so its
    // code is "R100".
    return static_cast<Rule>((ordinal - 1) % 3);
}

const StepRow &stepOfOrdinal(int ordinal)
{
    return kSteps[(ordinal - 1) / 3];
}

QString codeOfOrdinal(int ordinal)
{
    return QLatin1Char(kRuleLetters[(ordinal - 1) % 3]) + QLatin1String(stepOfOrdinal(ordinal).unit);
}

// Floor division: C++ division truncates toward zero.
Wide floorDiv(Wide a, Wide b)
{
    // Example: floorDiv(-7, 2) first gives q = -3; the remainder is nonzero and the signs differ,
    // so the result is -4.
    Wide q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0))
        --q;
    return q;
}

Currency checked(Wide scaled, const char *operation)
{
    // The range is that of the int64 scaled value. The operation name goes into the message so
    // that the caller sees which routine overflowed.
    if (scaled < std::numeric_limits<std::int64_t>::min() || scaled > std::numeric_limits<std::int64_t>::max())
        throw InvalidOpError(QStringLiteral("TCommNumberScale.%1: Currency overflow.").arg(QLatin1String(operation)));
    return Currency::fromScaled(static_cast<std::int64_t>(scaled));
}

Currency applyRule(Rule rule, Currency cNumber, std::int64_t step, const char *operation)
{
    const Wide v = cNumber.scaled;
    if (rule == Rule::Ceil)
        return checked(-floorDiv(-v, step) * step, operation);
    if (rule == Rule::Round)
        return checked(floorDiv(2 * v + step, Wide(2) * step) * step, operation);
    // Trunc takes the floor, so at step 1.0 the value 12.75 gives 12 and -12.75 gives -13.
    return checked(floorDiv(v, step) * step, operation);
}

// Multiplies by 10^power exactly, or divides by 10^-power with halves to the even neighbour.
Currency scaleBy(Currency cNumber, int power, const char *operation)
{
    // The factor is built in 128 bits; the largest power in kScaleRows is 3.
    Wide factor = 1;
    for (int i = 0; i < (power < 0 ? -power : power); ++i)
        factor *= 10;
    if (power >= 0)
        return checked(Wide(cNumber.scaled) * factor, operation);
    // Example with power -1: scaled 25 gives q 2 and twice 10, equal to the factor with q even, so
    // it stays 2; scaled 35 gives q 3, which is odd, so 4.
    Wide q = floorDiv(cNumber.scaled, factor);
    const Wide twice = 2 * (cNumber.scaled - q * factor);
    if (twice > factor || (twice == factor && q % 2 != 0))
        ++q;
    return checked(q, operation);
}

const ScaleRow *scaleRowOf(const QString &code)
{
    // Codes compare exactly; with an unknown code, callers fall back to the default precision or
    // return the number unchanged.
    for (const ScaleRow &row : kScaleRows)
        if (code == QLatin1String(row.code))
            return &row;
    return nullptr;
}

QString caption(int nCateIdx, int msgNo, const QString &defaultText, const QStringList &args = {})
{
    // Before start-up or after shutdown there is no catalogue: the built-in text stands.
    if (!CommMsg)
        return args.isEmpty() ? defaultText : QString(defaultText).replace(QStringLiteral("{@1}"), args.first());
    // Without args the plain lookup is used, so a text holding "{@1}" comes back unchanged.
    return args.isEmpty() ? CommMsg->MsgOfCate(nCateIdx, msgNo, defaultText)
                          : CommMsg->MsgOfCate(nCateIdx, msgNo, defaultText, args);
}

QString adjustCaption(int ordinal, int nCateIdx)
{
    if (ordinal == aatNone)
        return caption(nCateIdx, kNoneMsgNo, QString::fromUtf16(kNoneCaption));
    const QString unit = QLatin1String(stepOfOrdinal(ordinal).unit);
    // kAdjustMsgNo is indexed by ordinal and skips 116, the none caption, so ordinal 12 uses 115
    // and ordinal 13 uses 117. The built-in text is the unit followed by the rule's caption.
    return caption(nCateIdx, kAdjustMsgNo[ordinal],
                   unit + QString::fromUtf16(kRuleCaptions[static_cast<int>(ruleOfOrdinal(ordinal))]));
}

QString multipleCaption(int ordinal, int nCateIdx)
{
    if (ordinal == mantNone)
        return caption(nCateIdx, kNoneMsgNo, QString::fromUtf16(kNoneCaption));
    const int rule = static_cast<int>(ruleOfOrdinal(ordinal));
    return caption(nCateIdx, kMultipleMsgNo[rule], QStringLiteral("{@1}") + QString::fromUtf16(kRuleCaptions[rule]),
                   {QLatin1String(stepOfOrdinal(ordinal).unit)});
}

// A firstRow of 3 skips the rows of codes 7, 8 and 9 (precision -1); 0 keeps them.
void appendScaleRows(TCommStringPairArray &aList, int nCateIdx, int firstRow)
{
    ClearStringPairArray(aList);
    for (int i = firstRow; i < int(std::size(kScaleRows)); ++i) {
        const ScaleRow &row = kScaleRows[i];
        AppendStringPair(aList, QLatin1String(row.code), caption(nCateIdx, row.msgNo, QString::fromUtf16(row.caption)));
    }
}

// The ordinal (1..count-1) whose code is `code`; 0 for none.
int ordinalOfCode(const QString &code, int count)
{
    // An empty or unknown code matches no ordinal, since every generated code starts with a rule
    // letter.
    for (int ordinal = 1; ordinal < count; ++ordinal)
        if (codeOfOrdinal(ordinal) == code)
            return ordinal;
    return 0;
}

bool isRuleOf(ECommMultipleAdjustNumberType aType, Rule rule)
{
    // The bound check keeps ruleOfOrdinal to known ordinals, and none has no rule.
    return aType != mantNone && aType < TCommNumberScale::MultipleAdjustTypeCount && ruleOfOrdinal(aType) == rule;
}

} // namespace

// The entries follow the ordinal order, position by position in Ceil, Round, Trunc order, so
// AdjustNumber can index this by aType. Reordering it breaks the match with codeOfOrdinal and the
// captions.
TCommNumberScale::TCommNumberScale()
    : AdjustFunctions_{
        AdjustNumber_None,         AdjustNumber_Ceil_1000,   AdjustNumber_Round_1000,  AdjustNumber_Trunc_1000,
        AdjustNumber_Ceil_100,     AdjustNumber_Round_100,   AdjustNumber_Trunc_100,   AdjustNumber_Ceil_10,
        AdjustNumber_Round_10,     AdjustNumber_Trunc_10,    AdjustNumber_Ceil_1,      AdjustNumber_Round_1,
        AdjustNumber_Trunc_1,      AdjustNumber_Ceil_0_1,    AdjustNumber_Round_0_1,   AdjustNumber_Trunc_0_1,
        AdjustNumber_Ceil_0_01,    AdjustNumber_Round_0_01,  AdjustNumber_Trunc_0_01,  AdjustNumber_Ceil_0_001,
        AdjustNumber_Round_0_001,  AdjustNumber_Trunc_0_001, AdjustNumber_Ceil_0_0001, AdjustNumber_Round_0_0001,
        AdjustNumber_Trunc_0_0001,
    }
{}

int TCommNumberScale::ScaleCode2Precision(const QString &sScaleCode, int nPrecisionDef)
{
    const ScaleRow *row = scaleRowOf(sScaleCode);
    // Codes 7, 8 and 9 hold -1, so they also give nPrecisionDef.
    return row && row->precision >= 0 ? row->precision : nPrecisionDef;
}

Currency TCommNumberScale::ScaledNumber(const QString &sScaleCode, Currency cNumber)
{
    const ScaleRow *row = scaleRowOf(sScaleCode);
    // Example: code "1" (power -1) turns 123.45 into 12.345, while code "7" multiplies by 1000.
    return row ? scaleBy(cNumber, row->power, "ScaledNumber") : cNumber;
}

Currency TCommNumberScale::UnscaledNumber(const QString &sScaleCode, Currency cNumber)
{
    const ScaleRow *row = scaleRowOf(sScaleCode);
    // The power is negated, so unscaling with code "7" divides by 1000 and rounds a half of the
    // last 0.0001 to even.
    return row ? scaleBy(cNumber, -row->power, "UnscaledNumber") : cNumber;
}

void TCommNumberScale::GetNumberScaleList(TCommStringPairArray &aList, int nCateIdx)
{
    appendScaleRows(aList, nCateIdx, 3);
}

void TCommNumberScale::GetNumberScaleListWithUpper(TCommStringPairArray &aList, int nCateIdx)
{
    appendScaleRows(aList, nCateIdx, 0);
}

ECommAdjustNumberType TCommNumberScale::AdjustNumber_Code2Type(const QString &sCode)
{
    return static_cast<ECommAdjustNumberType>(ordinalOfCode(sCode, AdjustTypeCount));
}

void TCommNumberScale::GetAdjustNumberList(TCommStringPairArray &aList, int nCateIdx)
{
    ClearStringPairArray(aList);
    // The positions 1000 to 1, then the empty code, then 0.1 to 0.0001.
    const auto append = [&](int ordinal) {
        // The none entry gets the empty code, which AdjustNumber_Code2Type maps back to 0.
        AppendStringPair(aList, ordinal == aatNone ? QString() : codeOfOrdinal(ordinal),
                         adjustCaption(ordinal, nCateIdx));
    };
    for (int ordinal = aatCeil_1000; ordinal <= aatTrunc_1; ++ordinal)
        append(ordinal);
    append(aatNone);
    for (int ordinal = aatCeil_0_1; ordinal < AdjustTypeCount; ++ordinal)
        append(ordinal);
}

ECommAdjustNumberType TCommNumberScale::DefaultAdjustNumberTypeOfScale(int nScale)
{
    // Example: scale 0 gives aatTrunc_0_1, whose step of 1.0 cuts 12.75 to 12; scale 2 gives a
    // step of 0.01.
    switch (nScale) {
    case 0:
        return aatTrunc_0_1;
    case 1:
        return aatTrunc_0_01;
    case 2:
        return aatTrunc_0_001;
    case 3:
        return aatTrunc_0_0001;
    default:
        return aatNone;
    }
}

Currency TCommNumberScale::adjustAt(ECommAdjustNumberType aType, Currency cNumber, const char *operation)
{
    // adjustStep is ten times the named position: aatTrunc_0_1 uses 10000, that is 1.0.
    return applyRule(ruleOfOrdinal(aType), cNumber, stepOfOrdinal(aType).adjustStep, operation);
}

Currency TCommNumberScale::AdjustNumber(ECommAdjustNumberType aType, Currency cNumber) const
{
    // Types past the table return the number unchanged.
    if (aType >= AdjustTypeCount)
        return cNumber;
    try {
        return AdjustFunctions_[aType](cNumber);
    } catch (InvalidOpError &e) {
        // The routine names itself; the caller called AdjustNumber.
        e.setMessage(QStringLiteral("TCommNumberScale.AdjustNumber: Currency overflow."));
        throw;
    }
}

Currency TCommNumberScale::AdjustNumber(const QString &sAdjCode, Currency cNumber) const
{
    return AdjustNumber(AdjustNumber_Code2Type(sAdjCode), cNumber);
}

ECommMultipleAdjustNumberType TCommNumberScale::MultipleAdjustNumber_Code2Type(const QString &sCode)
{
    return static_cast<ECommMultipleAdjustNumberType>(ordinalOfCode(sCode, MultipleAdjustTypeCount));
}

void TCommNumberScale::GetMultipleAdjustNumberList(TCommStringPairArray &aList, int nCateIdx)
{
    ClearStringPairArray(aList);
    // Here the none entry comes first, unlike in GetAdjustNumberList.
    AppendStringPair(aList, QString(), multipleCaption(mantNone, nCateIdx));
    for (int ordinal = 1; ordinal < MultipleAdjustTypeCount; ++ordinal)
        AppendStringPair(aList, codeOfOrdinal(ordinal), multipleCaption(ordinal, nCateIdx));
}

double TCommNumberScale::MultipleAdjustNumber_GetMultipleFactor(ECommMultipleAdjustNumberType aType)
{
    if (aType == mantNone || aType >= MultipleAdjustTypeCount)
        return 0;
    // Example: the 0.25 row's 2500 divided by Currency::Scale gives 0.25; none and out-of-range
    // types give 0.
    return double(stepOfOrdinal(aType).multipleStep) / double(Currency::Scale);
}

bool TCommNumberScale::MultipleAdjustNumber_IsCeilType(ECommMultipleAdjustNumberType aType)
{
    return isRuleOf(aType, Rule::Ceil);
}

bool TCommNumberScale::MultipleAdjustNumber_IsRoundType(ECommMultipleAdjustNumberType aType)
{
    return isRuleOf(aType, Rule::Round);
}

bool TCommNumberScale::MultipleAdjustNumber_IsFloorType(ECommMultipleAdjustNumberType aType)
{
    return isRuleOf(aType, Rule::Trunc);
}

Currency TCommNumberScale::MultipleAdjustNumber(ECommMultipleAdjustNumberType aType, Currency cNumber) const
{
    if (aType == mantNone || aType >= MultipleAdjustTypeCount)
        return cNumber;
    // Uses multipleStep, the unit itself: C0.25 takes 1.10 (scaled 11000) to 5 × 2500, which is
    // 1.25. An overflow is reported under MultipleAdjustNumber.
    return applyRule(ruleOfOrdinal(aType), cNumber, stepOfOrdinal(aType).multipleStep, "MultipleAdjustNumber");
}

Currency TCommNumberScale::MultipleAdjustNumber(const QString &sAdjCode, Currency cNumber) const
{
    return MultipleAdjustNumber(MultipleAdjustNumber_Code2Type(sAdjCode), cNumber);
}

void startUpCommNumberScale(StartUp &startUp)
{
    startUp.create(CommNumberScale,
                   QStringLiteral("TCommNumberScale.Initialization: Cannot create TCommNumberScale instance."),
                   [] { return new TCommNumberScale(); });
}
