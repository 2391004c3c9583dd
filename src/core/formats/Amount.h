#pragma once
#include <QByteArrayView>
#include <QString>

#include <optional>

// Amounts in euro as the record sheet keeps them: text with a decimal comma
// and two decimals ("12,50"), no thousands separator, no currency sign.
//
// What an amount is, for the sheet, the import and the statistics alike: a
// price, never below zero. A minus sign makes a text no amount, whatever
// follows it ("-0" too): the sheet shows 0,00 for it, the import reports it,
// the statistics count it as not valued.

// `value` rounded half up to `decimals` places: Int(value × factor + 0.5) / factor,
// with the product and the sum held in 80-bit extended precision and Int
// dropping the fraction of that extended value. Keeping the extended product
// is what sends 2,675 (just below in binary) down to 2,67.
double Arrotonda(double value, int decimals);

// Reads an amount as typed: blanks around it, an optional plus sign, digits, an
// optional "," with more digits, an optional exponent; either digit run may be
// empty (",5", "5,") but not both; no thousands separator. The value is the
// double nearest to the decimal text; nothing when the text has another form
// or lies beyond the range of a double.
std::optional<double> LeggiImporto(const QString& text);

// The text the value field shows after the user leaves it: the amount rounded
// to two decimals and written with a decimal comma and two decimals, or "0,00"
// for an empty text or anything that is not an amount.
QString NormalizzaImporto(const QString& text);

// A stored value, trimmed, in cents, read by the form the value field writes:
// digits, optionally a comma and up to two decimals, nothing else (no sign, no
// exponent, no rounding). What the field's 12-byte cut leaves also reads
// ("123456789012" whole euro, "1234567890,1"), as do ",5" and "5,"; more than
// 12 whole digits is no stored value. Nothing for the empty text either.
std::optional<qint64> LeggiImportoScritto(QByteArrayView trimmed);
