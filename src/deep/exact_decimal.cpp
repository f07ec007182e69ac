/*
 * Converts between decimal numbers, GMP rationals and doubles. Powers of ten are applied exactly,
 * and RoundToWhole does the rounding both for decimal text and for subnormal doubles. To write a
 * number, a place count is chosen, the value is scaled to a whole number, and the point is put
 * back among its digits.
 */
#include "deep/exact_decimal.h"

#include <bit>
#include <string>

namespace vortelia::deep {

namespace {

// 10^|power| as an integer.
void PowerOfTen(mpz_ptr out, std::int64_t power) {
  mpz_ui_pow_ui(out, 10, static_cast<unsigned long>(power < 0 ? -power : power));
}

// r x 10^k, exactly.
void TimesPowerOfTen(mpq_ptr out, mpq_srcptr r, std::int64_t k) {
  Mpz scale;
  PowerOfTen(scale.get(), k);
  Mpq factor;
  mpq_set_z(factor.get(), scale.get());
  // PowerOfTen ignores the sign of k, so a negative k is applied by inverting.
  if (k < 0) mpq_inv(factor.get(), factor.get());
  mpq_mul(out, r, factor.get());
}

// The whole number nearest to r, ties to even.
void RoundToWhole(mpz_ptr out, mpq_srcptr r) {
  Mpz remainder;
  // Floor division makes one test serve both signs: -5/2 gives -3 with remainder 1, a tie, and as
  // -3 is odd the result becomes -2.
  mpz_fdiv_qr(out, remainder.get(), mpq_numref(r),
              mpq_denref(r)); // r = out + remainder / den, remainder >= 0
  mpz_mul_2exp(remainder.get(), remainder.get(), 1);
  const int side = mpz_cmp(remainder.get(), mpq_denref(r));
  if (side > 0 || (side == 0 && mpz_odd_p(out))) mpz_add_ui(out, out, 1);
}

// Whether r <= 2^k.
bool AtMostPowerOfTwo(mpq_srcptr r, std::int64_t k) {
  // Compares numerator and denominator as integers, shifting whichever side keeps the shift count
  // non-negative.
  Mpz left;
  Mpz right;
  mpz_set(left.get(), mpq_numref(r));
  mpz_set(right.get(), mpq_denref(r));
  if (k >= 0) {
    mpz_mul_2exp(right.get(), right.get(), static_cast<mp_bitcnt_t>(k));
  } else {
    mpz_mul_2exp(left.get(), left.get(), static_cast<mp_bitcnt_t>(-k));
  }
  return mpz_cmp(left.get(), right.get()) <= 0;
}

// Whether 10^-k <= r, that is 1 <= r x 10^k.
bool PowerOfTenAtMost(mpq_srcptr r, std::int64_t k) {
  Mpq scaled;
  TimesPowerOfTen(scaled.get(), r, k);
  return mpz_cmp(mpq_numref(scaled.get()), mpq_denref(scaled.get())) >= 0;
}

} // namespace

void SetDecimal(mpq_ptr out, const DecimalParts &number) {
  if (number.Digits.empty()) {
    mpq_set_ui(out, 0, 1);
    return;
  }
  // Digits x 10^(Exponent - count).
  Mpz digits;
  mpz_set_str(digits.get(), number.Digits.c_str(), 10);
  if (number.Negative) mpz_neg(digits.get(), digits.get());
  Mpq whole;
  mpq_set_z(whole.get(), digits.get());
  // 12.5 has Digits "125" and Exponent 2, hence 125 x 10^(2 - 3).
  TimesPowerOfTen(out, whole.get(), number.Exponent - static_cast<std::int64_t>(number.Digits.size()));
}

std::int64_t CeilLog2(mpq_srcptr r) {
  // The bit lengths give a close start: 5/4 has 3 and 3, so k = 0, and the first loop raises it to
  // 1.
  std::int64_t k = static_cast<std::int64_t>(mpz_sizeinbase(mpq_numref(r), 2)) -
                   static_cast<std::int64_t>(mpz_sizeinbase(mpq_denref(r), 2));
  while (!AtMostPowerOfTwo(r, k))
    ++k;
  // Needs r > 0, because zero would pass this test for every k.
  while (AtMostPowerOfTwo(r, k - 1))
    --k;
  return k;
}

std::int64_t LeastDecimalPlaces(mpq_srcptr r) {
  // log10(2) is about 30103 / 100000: a start within a step or two of the answer.
  std::int64_t k = -CeilLog2(r) * 30103 / 100000;
  // For r = 0.002, CeilLog2 is -8 and the start is 2; 0.01 is too large, so k becomes 3.
  while (!PowerOfTenAtMost(r, k))
    ++k;
  while (PowerOfTenAtMost(r, k - 1))
    --k;
  return k;
}

std::string RoundedDecimal(mpq_srcptr v, std::int64_t k) {
  Mpq scaled;
  TimesPowerOfTen(scaled.get(), v, k);
  Mpz whole;
  RoundToWhole(whole.get(), scaled.get());
  if (mpz_sgn(whole.get()) == 0) return "0";
  const bool negative = mpz_sgn(whole.get()) < 0;
  mpz_abs(whole.get(), whole.get());
  // mpz_sizeinbase may overestimate by one in base 10, and one more character holds the
  // terminator; the resize below cuts at the first NUL.
  std::string digits(mpz_sizeinbase(whole.get(), 10) + 1, '\0');
  mpz_get_str(digits.data(), 10, whole.get());
  digits.resize(digits.find('\0'));

  std::string text;
  if (k <= 0) {
    // With k = -2, 1234 was rounded to 12 hundreds and gets its two zeros back.
    text = digits + std::string(static_cast<std::size_t>(-k), '0');
  } else {
    const auto places = static_cast<std::size_t>(k);
    // Whole 31 with k = 4 is padded to "00031", which splits into "0" and "0031".
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    std::string fraction = digits.substr(digits.size() - places);
    // For an all-zero fraction npos + 1 wraps to 0, so everything is erased and no point is
    // written.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text = digits.substr(0, digits.size() - places);
    if (!fraction.empty()) text += "." + fraction;
  }
  return negative ? "-" + text : text;
}

std::string ExactDecimal(mpq_srcptr v) {
  // A denominator 2^a 5^b needs max(a, b) places.
  Mpz rest;
  mpz_set(rest.get(), mpq_denref(v));
  // 3/40 has the denominator 2^3 x 5, so three places give 0.075 exactly.
  const auto twos = static_cast<std::int64_t>(mpz_scan1(rest.get(), 0));
  mpz_tdiv_q_2exp(rest.get(), rest.get(), static_cast<mp_bitcnt_t>(twos));
  Mpz five;
  mpz_set_ui(five.get(), 5);
  const auto fives = static_cast<std::int64_t>(mpz_remove(rest.get(), rest.get(), five.get()));
  return RoundedDecimal(v, twos > fives ? twos : fives);
}

double NearestDouble(mpq_srcptr v) {
  if (mpq_sgn(v) == 0) return 0.0;
  // At 53 bits a normal result is rounded once, here; a subnormal has fewer bits and would be
  // rounded twice, so it starts again from v.
  Mpfr rounded(53);
  mpfr_set_q(rounded.get(), v, MPFR_RNDN);
  // 2^-1022 has MPFR exponent -1021 (MPFR's significands lie in [1/2, 1)).
  if (mpfr_get_exp(rounded.get()) >= -1021) return mpfr_get_d(rounded.get(), MPFR_RNDN);
  // Below the smallest normal: the nearest multiple of 2^-1074 is the subnormal's bit pattern.
  Mpq scaled;
  mpq_abs(scaled.get(), v);
  mpq_mul_2exp(scaled.get(), scaled.get(), 1074);
  Mpz whole;
  // May round up to 2^52, which as a bit pattern is the smallest normal, 2^-1022.
  RoundToWhole(whole.get(), scaled.get());
  std::uint64_t bits = mpz_get_ui(whole.get());
  // The sign is set last, so a tiny negative value that rounds to zero becomes -0.0.
  if (mpq_sgn(v) < 0) bits |= std::uint64_t{1} << 63;
  return std::bit_cast<double>(bits);
}

} // namespace vortelia::deep
