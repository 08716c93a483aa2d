#pragma once

#include "common/uCommDefines.h"
#include "platform/core/Currency.h"

#include <QString>
#include <array>
#include <cstdint>

class StartUp;

// Adjustments by decimal position: the result keeps the digits above the named position, so
// "C1000" gives multiples of 10 000 and "C0.0001" multiples of 0.001. Ordinal 1 + 3k is Ceil,
// 2 + 3k Round, 3 + 3k Trunc.
enum ECommAdjustNumberType : std::uint8_t {
    aatNone,
    aatCeil_1000,
    aatRound_1000,
    aatTrunc_1000,
    aatCeil_100,
    aatRound_100,
    aatTrunc_100,
    aatCeil_10,
    aatRound_10,
    aatTrunc_10,
    aatCeil_1,
    aatRound_1,
    aatTrunc_1,
    aatCeil_0_1,
    aatRound_0_1,
    aatTrunc_0_1,
    aatCeil_0_01,
    aatRound_0_01,
    aatTrunc_0_01,
    aatCeil_0_001,
    aatRound_0_001,
    aatTrunc_0_001,
    aatCeil_0_0001,
    aatRound_0_0001,
    aatTrunc_0_0001,
};

// Adjustments to a multiple of a step: here the number in the code is the step itself.
enum ECommMultipleAdjustNumberType : std::uint8_t {
    mantNone,
    mantCeil_1000,
    mantRound_1000,
    mantTrunc_1000,
    mantCeil_100,
    mantRound_100,
    mantTrunc_100,
    mantCeil_10,
    mantRound_10,
    mantTrunc_10,
    mantCeil_1,
    mantRound_1,
    mantTrunc_1,
    mantCeil_0_1,
    mantRound_0_1,
    mantTrunc_0_1,
    mantCeil_0_01,
    mantRound_0_01,
    mantTrunc_0_01,
    mantCeil_0_001,
    mantRound_0_001,
    mantTrunc_0_001,
    mantCeil_0_0001,
    mantRound_0_0001,
    mantTrunc_0_0001,
    mantCeil_5000,
    mantRound_5000,
    mantTrunc_5000,
    mantCeil_500,
    mantRound_500,
    mantTrunc_500,
    mantCeil_50,
    mantRound_50,
    mantTrunc_50,
    mantCeil_5,
    mantRound_5,
    mantTrunc_5,
    mantCeil_0_5,
    mantRound_0_5,
    mantTrunc_0_5,
    mantCeil_0_05,
    mantRound_0_05,
    mantTrunc_0_05,
    mantCeil_0_005,
    mantRound_0_005,
    mantTrunc_0_005,
    mantCeil_0_0005,
    mantRound_0_0005,
    mantTrunc_0_0005,
    mantCeil_0_25,
    mantRound_0_25,
    mantTrunc_0_25,
};

// Number scales of quantities and adjustments of amounts, chosen by short codes that settings
// store ("2" two decimals, "8" shifted up two places, "R10" round at the tens, "T500" down to a
// multiple of 500). Amounts are Currency values and every rule works on their scaled integer,
// so results are exact. Ceil goes toward plus infinity, Trunc toward minus infinity, Round to
// the nearest multiple with halves toward plus infinity (-25 -> -20 at "R1"). Codes compare
// exactly (case-sensitive); an unknown code leaves the value unchanged. A result outside the
// Currency range raises InvalidOpError "TCommNumberScale.<operation>: Currency overflow.".
// Captions come from the message catalogue at each call, with Korean built-in texts.
class TCommNumberScale
{
public:
    using AdjustFunction = Currency (*)(Currency);
    static constexpr int AdjustTypeCount = 25;
    static constexpr int MultipleAdjustTypeCount = 52;

    TCommNumberScale();
    TCommNumberScale(const TCommNumberScale &) = delete;
    TCommNumberScale &operator=(const TCommNumberScale &) = delete;

    // Number scales: "0".."3" decimal places; "9", "8", "7" one to three places shifted up.
    static int ScaleCode2Precision(const QString &sScaleCode, int nPrecisionDef);
    // Multiplied exactly, or divided with halves going to the even neighbour.
    static Currency ScaledNumber(const QString &sScaleCode, Currency cNumber);
    static Currency UnscaledNumber(const QString &sScaleCode, Currency cNumber);
    static void GetNumberScaleList(TCommStringPairArray &aList, int nCateIdx);
    static void GetNumberScaleListWithUpper(TCommStringPairArray &aList, int nCateIdx);

    static ECommAdjustNumberType AdjustNumber_Code2Type(const QString &sCode);
    // 25 pairs; the empty code stands 13th, between "T1" and "C0.1".
    static void GetAdjustNumberList(TCommStringPairArray &aList, int nCateIdx);
    // The adjustment that drops the digits beyond nScale (0..3) decimals; aatNone otherwise.
    static ECommAdjustNumberType DefaultAdjustNumberTypeOfScale(int nScale);

    static Currency AdjustNumber_None(Currency c) { return c; }
    static Currency AdjustNumber_Ceil_1000(Currency c) { return adjustAt(aatCeil_1000, c, __func__); }
    static Currency AdjustNumber_Round_1000(Currency c) { return adjustAt(aatRound_1000, c, __func__); }
    static Currency AdjustNumber_Trunc_1000(Currency c) { return adjustAt(aatTrunc_1000, c, __func__); }
    static Currency AdjustNumber_Ceil_100(Currency c) { return adjustAt(aatCeil_100, c, __func__); }
    static Currency AdjustNumber_Round_100(Currency c) { return adjustAt(aatRound_100, c, __func__); }
    static Currency AdjustNumber_Trunc_100(Currency c) { return adjustAt(aatTrunc_100, c, __func__); }
    static Currency AdjustNumber_Ceil_10(Currency c) { return adjustAt(aatCeil_10, c, __func__); }
    static Currency AdjustNumber_Round_10(Currency c) { return adjustAt(aatRound_10, c, __func__); }
    static Currency AdjustNumber_Trunc_10(Currency c) { return adjustAt(aatTrunc_10, c, __func__); }
    static Currency AdjustNumber_Ceil_1(Currency c) { return adjustAt(aatCeil_1, c, __func__); }
    static Currency AdjustNumber_Round_1(Currency c) { return adjustAt(aatRound_1, c, __func__); }
    static Currency AdjustNumber_Trunc_1(Currency c) { return adjustAt(aatTrunc_1, c, __func__); }
    static Currency AdjustNumber_Ceil_0_1(Currency c) { return adjustAt(aatCeil_0_1, c, __func__); }
    static Currency AdjustNumber_Round_0_1(Currency c) { return adjustAt(aatRound_0_1, c, __func__); }
    static Currency AdjustNumber_Trunc_0_1(Currency c) { return adjustAt(aatTrunc_0_1, c, __func__); }
    static Currency AdjustNumber_Ceil_0_01(Currency c) { return adjustAt(aatCeil_0_01, c, __func__); }
    static Currency AdjustNumber_Round_0_01(Currency c) { return adjustAt(aatRound_0_01, c, __func__); }
    static Currency AdjustNumber_Trunc_0_01(Currency c) { return adjustAt(aatTrunc_0_01, c, __func__); }
    static Currency AdjustNumber_Ceil_0_001(Currency c) { return adjustAt(aatCeil_0_001, c, __func__); }
    static Currency AdjustNumber_Round_0_001(Currency c) { return adjustAt(aatRound_0_001, c, __func__); }
    static Currency AdjustNumber_Trunc_0_001(Currency c) { return adjustAt(aatTrunc_0_001, c, __func__); }
    static Currency AdjustNumber_Ceil_0_0001(Currency c) { return adjustAt(aatCeil_0_0001, c, __func__); }
    static Currency AdjustNumber_Round_0_0001(Currency c) { return adjustAt(aatRound_0_0001, c, __func__); }
    static Currency AdjustNumber_Trunc_0_0001(Currency c) { return adjustAt(aatTrunc_0_0001, c, __func__); }

    // A type outside the 25 values leaves the value unchanged.
    Currency AdjustNumber(ECommAdjustNumberType aType, Currency cNumber) const;
    Currency AdjustNumber(const QString &sAdjCode, Currency cNumber) const;

    static ECommMultipleAdjustNumberType MultipleAdjustNumber_Code2Type(const QString &sCode);
    // 52 pairs: the empty code first, then the 51 codes in ordinal order.
    static void GetMultipleAdjustNumberList(TCommStringPairArray &aList, int nCateIdx);
    // The step; 0 for mantNone and for values outside the enumeration.
    static double MultipleAdjustNumber_GetMultipleFactor(ECommMultipleAdjustNumberType aType);
    static bool MultipleAdjustNumber_IsCeilType(ECommMultipleAdjustNumberType aType);
    static bool MultipleAdjustNumber_IsRoundType(ECommMultipleAdjustNumberType aType);
    static bool MultipleAdjustNumber_IsFloorType(ECommMultipleAdjustNumberType aType);

    Currency MultipleAdjustNumber(ECommMultipleAdjustNumberType aType, Currency cNumber) const;
    Currency MultipleAdjustNumber(const QString &sAdjCode, Currency cNumber) const;

private:
    // The rule of an adjust type; errors name `operation`.
    static Currency adjustAt(ECommAdjustNumberType aType, Currency cNumber, const char *operation);

    std::array<AdjustFunction, AdjustTypeCount> AdjustFunctions_;
};

// The one number scale of the program, made at start-up (fourth) and freed at shutdown.
extern TCommNumberScale *CommNumberScale;

// Makes CommNumberScale on the program's start-up object (freed with it at shutdown).
void startUpCommNumberScale(StartUp &startUp);
