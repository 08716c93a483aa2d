#pragma once

// The compiled-in values of the built-in secrets, used when neither INI/Secrets.ini nor the
// environment (COMM_<SECTION>_<KEY>) gives one; SecretSettings reads the overrides. None of
// these values may ever reach a log, an error text or a message box.
//
// The cipher keys are fixed for good: a value encrypted under a key can only be read back with
// the same key. Text encrypted under another key table (another build, another site) needs
// that table in INI/Secrets.ini, section CIPHER, KEY0..KEY9.

inline constexpr const char *kSecretSectionCipher = "CIPHER";
inline constexpr const char *kSecretSectionFirebird = "FIREBIRD";

// CIPHER/KEY0..KEY9: the 16 key bytes each, as 32 hexadecimal digits in byte order.
inline constexpr const char *kCipherKeyNames[10] = {
    "KEY0", "KEY1", "KEY2", "KEY3", "KEY4", "KEY5", "KEY6", "KEY7", "KEY8", "KEY9",
};
inline constexpr const char *kCipherKeyDefaults[10] = {
    "C102A4005E86F28EE74F7B5AC647E44D", "57B5F25517EF7EFFA12D99AE1C111DE6", "1C3F7920DE122554180AFF447D1AD0BF",
    "A42913797087AAAF222E37F9C8E2799A", "85B48927E044CC75BDCD5D9014096A9F", "E5630B0C125F9F9BC1F29A75F01B6703",
    "E2C4BE54B43D8B3440721A4B6DEE38D8", "5DA1CF57DEC159EBB3FC2215058619AD", "62A098770BC9F5B20C232B3608870D5F",
    "92652C6BDE6E143029A7127C09F14B5B",
};

// CIPHER/SIMPLE1, SIMPLE2: the simple scrambler's constant sets, three 4-digit hexadecimal
// 16-bit words separated by one blank: initial value, multiplier, addend.
inline constexpr const char *kSimpleKeyNames[2] = {"SIMPLE1", "SIMPLE2"};
inline constexpr const char *kSimpleKeyDefaults[2] = {
    "16C2 E745 6700",
    "3FF5 368F 3A2C",
};

// FIREBIRD/USER and FIREBIRD/PASSWORD: the database account. In Secrets.ini the password is
// stored encrypted by the library cipher; this default is the plain text.
inline constexpr const char *kFirebirdUserKey = "USER";
inline constexpr const char *kFirebirdPasswordKey = "PASSWORD";
inline constexpr const char *kFirebirdUserDefault = "SYSDBA";
inline constexpr const char *kFirebirdPasswordDefault = "quillvane";
