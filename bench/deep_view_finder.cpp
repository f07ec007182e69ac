// vortelia-deep-view-finder: how the deep benchmark's views were found.
//
//   nucleus RE IM RADIUS BITS MAXPERIOD
//     The lowest period p whose minibrot lies in the disc around RE + IM i (the
//     first n where the disc's image under z -> z^2 + c, to first order in
//     dz/dc, holds 0), then its nucleus by Newton's method on z_p(c) = 0 in
//     MPFR at BITS bits, and its size and orientation from the orbit's
//     derivatives (size = 1 / (beta lambda^2), lambda the product of 2 z_k and
//     beta the sum of their inverse partial products).
//   preview RE IM WIDTH LIMIT WxH [XOFF YOFF]
//     The deep engine's counts of the view of that centre and width (height by
//     the aspect ratio) shifted by (XOFF, YOFF) widths; prints the four bounds
//     and the counts' distribution: the share left at the limit and the
//     escaped pixels' percentiles.

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "deep/deep_render.h"

using namespace vortelia::deep;

namespace {

// A complex number of MPFR reals at one precision.
struct Complex {
  mpfr_t Re, Im;
  explicit Complex(mpfr_prec_t bits) {
    mpfr_init2(Re, bits);
    mpfr_init2(Im, bits);
    mpfr_set_zero(Re, 1);
    mpfr_set_zero(Im, 1);
  }
  ~Complex() {
    mpfr_clear(Re);
    mpfr_clear(Im);
  }
  Complex(const Complex &) = delete;
  Complex &operator=(const Complex &) = delete;
};

struct Scratch {
  mpfr_t A, B, C;
  explicit Scratch(mpfr_prec_t bits) { mpfr_inits2(bits, A, B, C, static_cast<mpfr_ptr>(nullptr)); }
  ~Scratch() { mpfr_clears(A, B, C, static_cast<mpfr_ptr>(nullptr)); }
};

// out = x * y (out may alias x or y).
void Multiply(Complex &out, const Complex &x, const Complex &y, Scratch &s) {
  mpfr_mul(s.A, x.Re, y.Re, MPFR_RNDN);
  mpfr_mul(s.B, x.Im, y.Im, MPFR_RNDN);
  mpfr_mul(s.C, x.Re, y.Im, MPFR_RNDN);
  mpfr_fma(s.C, x.Im, y.Re, s.C, MPFR_RNDN);
  mpfr_sub(out.Re, s.A, s.B, MPFR_RNDN);
  mpfr_set(out.Im, s.C, MPFR_RNDN);
}

// out = x / y.
void Divide(Complex &out, const Complex &x, const Complex &y, Scratch &s, mpfr_t norm) {
  mpfr_sqr(norm, y.Re, MPFR_RNDN);
  mpfr_fma(norm, y.Im, y.Im, norm, MPFR_RNDN);
  mpfr_mul(s.A, x.Re, y.Re, MPFR_RNDN);
  mpfr_fma(s.A, x.Im, y.Im, s.A, MPFR_RNDN);
  mpfr_mul(s.B, x.Im, y.Re, MPFR_RNDN);
  mpfr_mul(s.C, x.Re, y.Im, MPFR_RNDN);
  mpfr_sub(s.B, s.B, s.C, MPFR_RNDN);
  mpfr_div(out.Re, s.A, norm, MPFR_RNDN);
  mpfr_div(out.Im, s.B, norm, MPFR_RNDN);
}

void Norm(mpfr_t out, const Complex &x) {
  mpfr_sqr(out, x.Re, MPFR_RNDN);
  mpfr_fma(out, x.Im, x.Im, out, MPFR_RNDN);
}

// z -> z^2 + c and dz -> 2 z dz + 1, from z = dz = 0, p times.
void Orbit(Complex &z, Complex &dz, const Complex &c, std::int64_t p, Scratch &s) {
  mpfr_set_zero(z.Re, 1);
  mpfr_set_zero(z.Im, 1);
  mpfr_set_zero(dz.Re, 1);
  mpfr_set_zero(dz.Im, 1);
  for (std::int64_t n = 0; n < p; ++n) {
    Multiply(dz, dz, z, s);
    mpfr_mul_2ui(dz.Re, dz.Re, 1, MPFR_RNDN);
    mpfr_mul_2ui(dz.Im, dz.Im, 1, MPFR_RNDN);
    mpfr_add_ui(dz.Re, dz.Re, 1, MPFR_RNDN);
    Multiply(z, z, z, s);
    mpfr_add(z.Re, z.Re, c.Re, MPFR_RNDN);
    mpfr_add(z.Im, z.Im, c.Im, MPFR_RNDN);
  }
}

std::string Text(mpfr_srcptr x, int digits) {
  char *raw = nullptr;
  mpfr_asprintf(&raw, "%.*Re", digits, x);
  std::string text(raw);
  mpfr_free_str(raw);
  return text;
}

// The minibrot found from centre (re, im) within radius: false when none.
struct Minibrot {
  std::int64_t Period = 0;
  Complex *Nucleus = nullptr; // when given, receives the nucleus
  Complex *Size = nullptr;    // and 1 / (beta lambda^2): c = nucleus + Size C maps the copy to M
};

bool FindNucleus(mpfr_srcptr re, mpfr_srcptr im, mpfr_srcptr searchRadius, mpfr_prec_t bits,
                 std::int64_t maxPeriod, bool quiet, Minibrot *found = nullptr) {
  Scratch s(bits);
  Complex c(bits), z(bits), dz(bits), step(bits);
  mpfr_t radius, norm, bound;
  mpfr_inits2(bits, radius, norm, bound, static_cast<mpfr_ptr>(nullptr));
  mpfr_set(c.Re, re, MPFR_RNDN);
  mpfr_set(c.Im, im, MPFR_RNDN);
  mpfr_set(radius, searchRadius, MPFR_RNDN);

  std::int64_t period = 0;
  for (std::int64_t n = 1; n <= maxPeriod && period == 0; ++n) {
    Multiply(dz, dz, z, s);
    mpfr_mul_2ui(dz.Re, dz.Re, 1, MPFR_RNDN);
    mpfr_mul_2ui(dz.Im, dz.Im, 1, MPFR_RNDN);
    mpfr_add_ui(dz.Re, dz.Re, 1, MPFR_RNDN);
    Multiply(z, z, z, s);
    mpfr_add(z.Re, z.Re, c.Re, MPFR_RNDN);
    mpfr_add(z.Im, z.Im, c.Im, MPFR_RNDN);
    Norm(norm, z);
    if (mpfr_cmp_ui(norm, 1u << 20) > 0) {
      if (!quiet)
        std::printf("the centre escapes at %lld before a period is found\n", static_cast<long long>(n));
      return false;
    }
    Norm(bound, dz);
    mpfr_mul(bound, bound, radius, MPFR_RNDN);
    mpfr_mul(bound, bound, radius, MPFR_RNDN);
    if (mpfr_cmp(norm, bound) < 0) period = n;
  }
  if (period == 0) {
    if (!quiet) std::printf("no period up to %lld\n", static_cast<long long>(maxPeriod));
    return false;
  }

  for (int i = 0; i < 100; ++i) {
    Orbit(z, dz, c, period, s);
    Divide(step, z, dz, s, norm);
    mpfr_sub(c.Re, c.Re, step.Re, MPFR_RNDN);
    mpfr_sub(c.Im, c.Im, step.Im, MPFR_RNDN);
    Norm(norm, step);
    if (!mpfr_number_p(norm)) return false;
    const long exponent = mpfr_zero_p(norm) ? -2 * bits : mpfr_get_exp(norm);
    if (exponent < -2 * bits + 40) break;
  }
  // Converged within the search disc?
  mpfr_sub(step.Re, c.Re, re, MPFR_RNDN);
  mpfr_sub(step.Im, c.Im, im, MPFR_RNDN);
  Norm(norm, step);
  mpfr_sqrt(norm, norm, MPFR_RNDN);
  if (!mpfr_number_p(norm) || mpfr_cmp(norm, searchRadius) > 0) {
    if (!quiet) std::printf("period %lld: Newton's method left the disc\n", static_cast<long long>(period));
    return false;
  }

  // lambda = prod 2 z_k, beta = sum of 1 / (partial products), k = 1..p-1.
  Complex lambda(bits), beta(bits), inverse(bits), one(bits);
  mpfr_set_ui(lambda.Re, 1, MPFR_RNDN);
  mpfr_set_ui(beta.Re, 1, MPFR_RNDN);
  mpfr_set_ui(one.Re, 1, MPFR_RNDN);
  mpfr_set_zero(z.Re, 1);
  mpfr_set_zero(z.Im, 1);
  for (std::int64_t n = 1; n < period; ++n) {
    Multiply(z, z, z, s);
    mpfr_add(z.Re, z.Re, c.Re, MPFR_RNDN);
    mpfr_add(z.Im, z.Im, c.Im, MPFR_RNDN);
    Multiply(lambda, lambda, z, s);
    mpfr_mul_2ui(lambda.Re, lambda.Re, 1, MPFR_RNDN);
    mpfr_mul_2ui(lambda.Im, lambda.Im, 1, MPFR_RNDN);
    Divide(inverse, one, lambda, s, norm);
    mpfr_add(beta.Re, beta.Re, inverse.Re, MPFR_RNDN);
    mpfr_add(beta.Im, beta.Im, inverse.Im, MPFR_RNDN);
  }
  Multiply(lambda, lambda, lambda, s);
  Multiply(beta, beta, lambda, s);
  Divide(step, one, beta, s, norm);
  Norm(norm, step);
  mpfr_sqrt(norm, norm, MPFR_RNDN);
  const int digits = static_cast<int>(static_cast<double>(bits) * 0.30103) + 2;
  std::printf("period %lld\nre %s\nim %s\nsize %s\nsize-re %s\nsize-im %s\n", static_cast<long long>(period),
              Text(c.Re, digits).c_str(), Text(c.Im, digits).c_str(), Text(norm, 6).c_str(),
              Text(step.Re, 6).c_str(), Text(step.Im, 6).c_str());
  if (found != nullptr) {
    found->Period = period;
    if (found->Nucleus != nullptr) {
      mpfr_set(found->Nucleus->Re, c.Re, MPFR_RNDN);
      mpfr_set(found->Nucleus->Im, c.Im, MPFR_RNDN);
    }
    if (found->Size != nullptr) {
      mpfr_set(found->Size->Re, step.Re, MPFR_RNDN);
      mpfr_set(found->Size->Im, step.Im, MPFR_RNDN);
    }
  }
  mpfr_clears(radius, norm, bound, static_cast<mpfr_ptr>(nullptr));
  return true;
}

int Nucleus(char **argv) {
  const auto bits = static_cast<mpfr_prec_t>(std::atol(argv[5]));
  mpfr_t re, im, radius;
  mpfr_inits2(bits, re, im, radius, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(re, argv[2], 10, MPFR_RNDN);
  mpfr_set_str(im, argv[3], 10, MPFR_RNDN);
  mpfr_set_str(radius, argv[4], 10, MPFR_RNDN);
  const bool found = FindNucleus(re, im, radius, bits, std::atoll(argv[6]), false);
  mpfr_clears(re, im, radius, static_cast<mpfr_ptr>(nullptr));
  return found ? 0 : 1;
}

// The view of centre (cx, cy) and width w on a width x height picture.
DeepView CentredView(mpfr_srcptr cx, mpfr_srcptr cy, mpfr_srcptr w, std::int32_t width, std::int32_t height,
                     std::int32_t limit) {
  const mpfr_prec_t bits = mpfr_get_prec(cx);
  mpfr_t half, v;
  mpfr_inits2(bits, half, v, static_cast<mpfr_ptr>(nullptr));
  // Enough digits for a thousandth of a pixel.
  const int digits = static_cast<int>(static_cast<double>(mpfr_get_exp(cx) - mpfr_get_exp(w)) * 0.30103) + 8 +
                     static_cast<int>(std::to_string(width).size());
  DeepView view;
  mpfr_div_2ui(half, w, 1, MPFR_RNDN);
  mpfr_sub(v, cx, half, MPFR_RNDN);
  view.Xmin = Text(v, digits);
  mpfr_add(v, cx, half, MPFR_RNDN);
  view.Xmax = Text(v, digits);
  mpfr_mul_si(half, half, height, MPFR_RNDN);
  mpfr_div_si(half, half, width, MPFR_RNDN);
  mpfr_sub(v, cy, half, MPFR_RNDN);
  view.Ymin = Text(v, digits);
  mpfr_add(v, cy, half, MPFR_RNDN);
  view.Ymax = Text(v, digits);
  view.Limit = limit;
  mpfr_clears(half, v, static_cast<mpfr_ptr>(nullptr));
  return view;
}

std::vector<std::int32_t> Counts(const DeepView &view, std::int32_t width, std::int32_t height) {
  DeepControl control;
  control.Threads = 2;
  std::vector<std::int32_t> counts;
  const DeepResult result =
      RenderDeepCounts({view, width, height}, control, [&](std::int32_t, const std::int32_t *row) {
        counts.insert(counts.end(), row, row + width);
      });
  std::vector<std::int32_t> escaped;
  for (const std::int32_t count : counts)
    if (count <= view.Limit) escaped.push_back(count);
  std::sort(escaped.begin(), escaped.end());
  const auto at = [&](double q) {
    return escaped.empty() ? 0
                           : escaped[static_cast<std::size_t>(q * static_cast<double>(escaped.size() - 1))];
  };
  std::printf("at the limit %.1f%%; escaped counts min %d, 10%% %d, 50%% %d, 90%% %d, max %d; "
              "orbit %.2f s, pixels %.2f s, steps %llu\n",
              100.0 * static_cast<double>(counts.size() - escaped.size()) /
                  static_cast<double>(counts.size()),
              at(0), at(0.1), at(0.5), at(0.9), at(1), result.Stats.OrbitSeconds, result.Stats.PixelSeconds,
              static_cast<unsigned long long>(result.Stats.Steps));
  return counts;
}

std::pair<std::int32_t, std::int32_t> Size(const std::string &text) {
  const auto x = text.find('x');
  return {std::atoi(text.substr(0, x).c_str()), std::atoi(text.substr(x + 1).c_str())};
}

int Preview(int argc, char **argv) {
  const auto [width, height] = Size(argv[6]);
  const mpfr_prec_t bits = 4096;
  mpfr_t cx, cy, w, v;
  mpfr_inits2(bits, cx, cy, w, v, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(cx, argv[2], 10, MPFR_RNDN);
  mpfr_set_str(cy, argv[3], 10, MPFR_RNDN);
  mpfr_set_str(w, argv[4], 10, MPFR_RNDN);
  if (argc > 8) {
    mpfr_set_str(v, argv[7], 10, MPFR_RNDN);
    mpfr_fma(cx, v, w, cx, MPFR_RNDN);
    mpfr_set_str(v, argv[8], 10, MPFR_RNDN);
    mpfr_fma(cy, v, w, cy, MPFR_RNDN);
  }
  const DeepView view = CentredView(cx, cy, w, width, height, std::atoi(argv[5]));
  mpfr_clears(cx, cy, w, v, static_cast<mpfr_ptr>(nullptr));
  std::printf("xmin %s\nxmax %s\nymin %s\nymax %s\n", view.Xmin.c_str(), view.Xmax.c_str(), view.Ymin.c_str(),
              view.Ymax.c_str());
  Counts(view, width, height);
  return 0;
}

// Zooms by FACTOR per step towards the escaped pixel of the highest count
// below CAP, looking for a minibrot in each view.
int Zoom(char **argv) {
  const auto [width, height] = Size(argv[6]);
  const std::int32_t limit = std::atoi(argv[5]);
  const double factor = std::atof(argv[7]);
  const int steps = std::atoi(argv[8]);
  const auto bits = static_cast<mpfr_prec_t>(std::atol(argv[9]));
  const std::int32_t cap = std::atoi(argv[10]);
  mpfr_t cx, cy, w, v, radius;
  mpfr_inits2(bits, cx, cy, w, v, radius, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(cx, argv[2], 10, MPFR_RNDN);
  mpfr_set_str(cy, argv[3], 10, MPFR_RNDN);
  mpfr_set_str(w, argv[4], 10, MPFR_RNDN);
  for (int step = 0; step < steps; ++step) {
    std::printf("step %d width %s: ", step, Text(w, 3).c_str());
    const DeepView view = CentredView(cx, cy, w, width, height, limit);
    const std::vector<std::int32_t> counts = Counts(view, width, height);
    mpfr_div_2ui(radius, w, 1, MPFR_RNDN);
    FindNucleus(cx, cy, radius, bits, limit, true);
    std::size_t best = counts.size();
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i] <= cap && (best == counts.size() || counts[i] > counts[best])) best = i;
    if (best == counts.size()) break;
    const auto column = static_cast<long>(best % static_cast<std::size_t>(width));
    const auto row = static_cast<long>(best / static_cast<std::size_t>(width));
    // Column x lies at Xmin + x w / W.
    mpfr_mul_si(v, w, 2 * column - width, MPFR_RNDN);
    mpfr_div_si(v, v, 2 * width, MPFR_RNDN);
    mpfr_add(cx, cx, v, MPFR_RNDN);
    mpfr_mul_si(v, w, 2 * row - height, MPFR_RNDN);
    mpfr_div_si(v, v, 2 * width, MPFR_RNDN);
    mpfr_add(cy, cy, v, MPFR_RNDN);
    mpfr_div_d(w, w, factor, MPFR_RNDN);
  }
  const int digits = static_cast<int>(static_cast<double>(bits) * 0.30103);
  std::printf("centre %s %s width %s\n", Text(cx, digits).c_str(), Text(cy, digits).c_str(),
              Text(w, 6).c_str());
  mpfr_clears(cx, cy, w, v, radius, static_cast<mpfr_ptr>(nullptr));
  return 0;
}

// A view in a minibrot's copy of the set: the minibrot found from (RE, IM)
// within RADIUS, and the view of centre (MRE, MIM) and width MWIDTH in the
// copy's coordinates (the copy's nucleus at 0, its size 1).
int Tuned(char **argv) {
  const auto bits = static_cast<mpfr_prec_t>(std::atol(argv[5]));
  const auto [width, height] = Size(argv[10]);
  mpfr_t re, im, radius, cx, cy, w, v;
  mpfr_inits2(bits, re, im, radius, cx, cy, w, v, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(re, argv[2], 10, MPFR_RNDN);
  mpfr_set_str(im, argv[3], 10, MPFR_RNDN);
  mpfr_set_str(radius, argv[4], 10, MPFR_RNDN);
  Complex nucleus(bits), size(bits), inCopy(bits);
  Minibrot minibrot{0, &nucleus, &size};
  if (!FindNucleus(re, im, radius, bits, 1000000, false, &minibrot)) return 1;
  Scratch s(bits);
  mpfr_set_str(inCopy.Re, argv[6], 10, MPFR_RNDN);
  mpfr_set_str(inCopy.Im, argv[7], 10, MPFR_RNDN);
  Multiply(inCopy, inCopy, size, s);
  mpfr_add(cx, nucleus.Re, inCopy.Re, MPFR_RNDN);
  mpfr_add(cy, nucleus.Im, inCopy.Im, MPFR_RNDN);
  Norm(v, size);
  mpfr_sqrt(v, v, MPFR_RNDN);
  mpfr_set_str(w, argv[8], 10, MPFR_RNDN);
  mpfr_mul(w, w, v, MPFR_RNDN);
  const DeepView view = CentredView(cx, cy, w, width, height, std::atoi(argv[9]));
  std::printf("width %s\nxmin %s\nxmax %s\nymin %s\nymax %s\n", Text(w, 3).c_str(), view.Xmin.c_str(),
              view.Xmax.c_str(), view.Ymin.c_str(), view.Ymax.c_str());
  Counts(view, width, height);
  mpfr_clears(re, im, radius, cx, cy, w, v, static_cast<mpfr_ptr>(nullptr));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "nucleus" && argc == 7) return Nucleus(argv);
  if (command == "preview" && (argc == 7 || argc == 9)) return Preview(argc, argv);
  if (command == "zoom" && argc == 11) return Zoom(argv);
  if (command == "tuned" && argc == 11) return Tuned(argv);
  std::fprintf(stderr, "usage: vortelia-deep-view-finder nucleus RE IM RADIUS BITS MAXPERIOD\n"
                       "       vortelia-deep-view-finder preview RE IM WIDTH LIMIT WxH [XOFF YOFF]\n"
                       "       vortelia-deep-view-finder zoom RE IM WIDTH LIMIT WxH FACTOR STEPS BITS CAP\n"
                       "       vortelia-deep-view-finder tuned RE IM RADIUS BITS MRE MIM MWIDTH LIMIT WxH\n");
  return 2;
}
