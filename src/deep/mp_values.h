#pragma once
// Owners of GMP and MPFR numbers, for the deep model's own sources (and the
// tools that check it): the numbers are freed however a function is left.

#include <gmp.h>
#include <mpfr.h>

namespace vortelia::deep {

class Mpz {
public:
  Mpz() { mpz_init(value_); }
  ~Mpz() { mpz_clear(value_); }
  Mpz(const Mpz &) = delete;
  Mpz &operator=(const Mpz &) = delete;
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

private:
  mpz_t value_;
};

// A rational, always kept canonical by the functions that write it.
class Mpq {
public:
  Mpq() { mpq_init(value_); }
  ~Mpq() { mpq_clear(value_); }
  Mpq(const Mpq &other) : Mpq() { mpq_set(value_, other.value_); }
  Mpq &operator=(const Mpq &other) {
    mpq_set(value_, other.value_);
    return *this;
  }
  mpq_ptr get() { return value_; }
  mpq_srcptr get() const { return value_; }

private:
  mpq_t value_;
};

class Mpfr {
public:
  explicit Mpfr(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Mpfr() { mpfr_clear(value_); }
  Mpfr(const Mpfr &) = delete;
  Mpfr &operator=(const Mpfr &) = delete;
  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

private:
  mpfr_t value_;
};

} // namespace vortelia::deep
