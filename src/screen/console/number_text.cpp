/*
 * Converts numbers to BASIC-style text and back. Integers and whole reals within the precision go
 * through IntegerChars; other reals are rounded by snprintf in RealText, which then lays out the
 * digits itself. The NumberWithBlank forms fill a fixed buffer and build a string just for reals
 * that do not read as integers.
 */
#include "screen/console/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jb::console {
namespace {

// The sign's place and the digits into text, which has room for 21; their length.
size_t IntegerChars(int64_t value, char* text) {
  text[0] = value < 0 ? '-' : ' ';
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return static_cast<size_t>(std::to_chars(text + 1, text + 21, magnitude).ptr - text);
}

std::string IntegerText(int64_t value) {
  char text[24];
  return std::string(text, IntegerChars(value, text));
}

// Whole numbers that fit the significant digits read the same as integers.
bool ReadsAsInteger(double value, int significant) {
  const double limit = significant == 7 ? 1e7 : 1e15;
  return std::fabs(value) < limit && value == std::trunc(value);
}

std::string RealText(double value, int significant, char exponent_letter) {
  // Infinities and NaN read as zero; this also keeps them out of the digit parsing below.
  if (value == 0.0 || !std::isfinite(value)) return " 0";
  if (ReadsAsInteger(value, significant)) return IntegerText(static_cast<int64_t>(value));
  const std::string sign = value < 0 ? "-" : " ";
  char buffer[64];
  // The e format rounds to the significant digits and yields the exponent after rounding, so a
  // carry such as 9.99 to 10 is already in it.
  std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
  // buffer: d.ddd...e[+-]xx
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  // Digits needed after the point: 0.00125 has digits 125 and exponent -3, so 5 places, and
  // becomes " .00125". In single precision 1.5e-7 would need 8, more than 7, and becomes "
  // 1.5E-07".
  const int places_after = n - 1 - exponent > 0 ? n - 1 - exponent : 0;
  if (exponent < significant && places_after <= significant) {
    if (exponent < 0)
      return sign + "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    std::string whole = digits.substr(0, static_cast<size_t>(std::min(n, exponent + 1)));
    // Restores zeros stripped above: the single 1000000.0625 rounds to digit 1 with exponent 6 and
    // needs six of them.
    whole.append(static_cast<size_t>(std::max(0, exponent + 1 - n)), '0');
    const std::string fraction =
        n > exponent + 1 ? digits.substr(static_cast<size_t>(exponent + 1)) : "";
    return sign + whole + (fraction.empty() ? "" : "." + fraction);
  }
  std::string text = sign + digits.substr(0, 1);
  if (n > 1) text += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%c%02d", exponent_letter, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return text + tail;
}

}  // namespace

std::string NumberText(int16_t value) {
  return IntegerText(value);
}
std::string NumberText(int32_t value) {
  return IntegerText(value);
}
std::string NumberText(float value) {
  return RealText(static_cast<double>(value), 7, 'E');
}
std::string NumberText(double value) {
  return RealText(value, 15, 'D');
}

namespace {

NumberChars WithBlank(int64_t value) {
  NumberChars n;
  n.size = IntegerChars(value, n.text.data());
  n.text[n.size++] = ' ';
  return n;
}

NumberChars WithBlank(const std::string& text) {
  NumberChars n;
  // One place is held back for the closing blank.
  n.size = std::min(text.size(), n.text.size() - 1);
  text.copy(n.text.data(), n.size);
  n.text[n.size++] = ' ';
  return n;
}

}  // namespace

NumberChars NumberWithBlank(int32_t value) {
  return WithBlank(value);
}
NumberChars NumberWithBlank(float value) {
  const auto real = static_cast<double>(value);
  if (std::isfinite(real) && ReadsAsInteger(real, 7)) return WithBlank(static_cast<int64_t>(real));
  return WithBlank(NumberText(value));
}
NumberChars NumberWithBlank(double value) {
  if (std::isfinite(value) && ReadsAsInteger(value, 15)) {
    return WithBlank(static_cast<int64_t>(value));
  }
  return WithBlank(NumberText(value));
}

double LeadingNumber(const std::string& text) {
  std::string number;
  bool digits = false, point = false, exponent = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    // A sign counts only at the start of the number or of its exponent, so "3-4" ends at the minus
    // and gives 3.
    const bool at_start = number.empty() || number.back() == 'e';
    if ((c == '+' || c == '-') && at_start) {
      number += c;
    } else if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exponent) {
      // strtod does not take D as an exponent letter, so each form is stored as e: "1 2D3x" is
      // collected as 12e3 and gives 12000.
      number += 'e';
      exponent = true;
    } else {
      break;
    }
  }
  // A lone sign or point has no digits and gives 0.
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace jb::console
