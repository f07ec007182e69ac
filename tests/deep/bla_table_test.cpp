// The merged steps' promise (bla_table.h), searched against MPFR: for every
// entry of a table and offsets at its radius (the worst case), the exact
// l steps of d -> 2 Z d + d^2 + dc from an exact start within E of the
// computed one end within the entry's new bound of A d + B dc, and no inner
// point reaches |z| = 2. Orbits are taken as exact doubles, so the exact
// iteration needs nothing but MPFR at a wide precision.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "deep/bla_table.h"
#include "deep/mp_values.h"

namespace vortelia::deep {
namespace {

constexpr mpfr_prec_t Exact = 4000;

struct Orbit {
  std::vector<double> Points;
  std::vector<double> Margins;
  std::int32_t Last = 0;
};

// The orbit of c in double, stopped at `steps` or before escaping; margins
// |Z|^2 - 4 rounded once from their exact value.
Orbit OrbitOf(double cr, double ci, std::int32_t steps) {
  Orbit orbit;
  double x = 0.0, y = 0.0;
  Mpfr xx(Exact), yy(Exact), sum(Exact);
  for (std::int32_t k = 0; k <= steps; ++k) {
    mpfr_set_d(xx.get(), x, MPFR_RNDN);
    mpfr_sqr(xx.get(), xx.get(), MPFR_RNDN);
    mpfr_set_d(yy.get(), y, MPFR_RNDN);
    mpfr_sqr(yy.get(), yy.get(), MPFR_RNDN);
    mpfr_add(sum.get(), xx.get(), yy.get(), MPFR_RNDN);
    mpfr_sub_ui(sum.get(), sum.get(), 4, MPFR_RNDN);
    if (mpfr_sgn(sum.get()) > 0) break;
    orbit.Points.push_back(x);
    orbit.Points.push_back(y);
    orbit.Margins.push_back(mpfr_get_d(sum.get(), MPFR_RNDN));
    orbit.Last = k;
    const double nx = (x * x - y * y) + cr;
    y = 2.0 * x * y + ci;
    x = nx;
  }
  return orbit;
}

struct Case {
  const char *Name;
  double Cr, Ci;
  std::int32_t Steps;
  double Widest; // the picture's largest |dc|1
};

// A seahorse-valley point, a period-3 nucleus (the orbit passes next to 0,
// where A nearly vanishes), a point near -2 (the orbit runs along |Z| = 2,
// where the room inside the circle is all but gone) and one whose orbit
// wanders at the edge for a long time.
const Case Cases[] = {
    {"seahorse valley", -0.743643887037158704752191506114774, 0.131825904205311970493132056385139, 3000,
     1e-30},
    {"period 3 nucleus", -1.7548776662466927, 0.0, 600, 1e-12},
    {"near -2", -1.9999999999999, 0.0, 300, 1e-40},
    {"dendrite", -0.10109636384562, 0.95628651080914, 2000, 1e-20},
};

TEST(BlaTable, ExactStepsStayWithinTheEntrysBound) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  Mpfr dr(Exact), di(Exact), t(Exact), u(Exact), zr(Exact), zi(Exact), z2(Exact);
  Mpfr cr(Exact), ci(Exact), er(Exact), ei(Exact);
  for (const Case &c : Cases) {
    SCOPED_TRACE(c.Name);
    const Orbit orbit = OrbitOf(c.Cr, c.Ci, c.Steps);
    ASSERT_GT(orbit.Last, 100);
    BlaTable<double> table;
    ASSERT_TRUE(
        table.Build(orbit.Points.data(), orbit.Margins.data(), orbit.Last, c.Widest, 0.0, DeepControl{}));
    ASSERT_GT(table.Levels(), 5u);
    std::int64_t tried = 0;
    for (std::int32_t m = 0; m < orbit.Last; ++m) {
      for (int trial = 0; trial < 3; ++trial) {
        // The longest entry at m for a start at a random share of its radius
        // (mostly right at it) and an offset dc at the widest or inside.
        std::int32_t length = 0;
        const BlaStep<double> *probe = table.Find(m, 0.0, orbit.Last, length);
        if (probe == nullptr) break;
        const double share = trial == 0 ? 1.0 - 0x1p-30 : fraction(random);
        const double radius = probe->Radius * share;
        const double error = trial == 2 ? radius / 4 : 0.0;
        const double a = angle(random);
        const double d0 = (radius - error) / (std::abs(std::cos(a)) + std::abs(std::sin(a)));
        double sr = d0 * std::cos(a), si = d0 * std::sin(a);
        const double b = angle(random);
        const double g = (trial == 1 ? fraction(random) : 1.0) * c.Widest /
                         (std::abs(std::cos(b)) + std::abs(std::sin(b)));
        const double dcr = g * std::cos(b), dci = g * std::sin(b);
        const double dAbs = std::abs(sr) + std::abs(si);
        const double dcAbs = std::abs(dcr) + std::abs(dci);
        if (!(dAbs + error < probe->Radius) || dcAbs > c.Widest) continue;
        const BlaStep<double> *step = table.Find(m, dAbs + error, orbit.Last, length);
        ASSERT_NE(step, nullptr);
        ++tried;

        // The exact start: the computed one moved by `error` in some direction.
        const double e = angle(random);
        mpfr_set_d(dr.get(), sr, MPFR_RNDN);
        mpfr_set_d(t.get(), error * std::cos(e), MPFR_RNDN);
        mpfr_add(dr.get(), dr.get(), t.get(), MPFR_RNDN);
        mpfr_set_d(di.get(), si, MPFR_RNDN);
        mpfr_set_d(t.get(), error * std::sin(e), MPFR_RNDN);
        mpfr_add(di.get(), di.get(), t.get(), MPFR_RNDN);
        mpfr_set_d(cr.get(), dcr, MPFR_RNDN);
        mpfr_set_d(ci.get(), dci, MPFR_RNDN);
        for (std::int32_t i = 0; i < length; ++i) {
          const double Zr = orbit.Points[2 * static_cast<std::size_t>(m + i)];
          const double Zi = orbit.Points[2 * static_cast<std::size_t>(m + i) + 1];
          // d' = (2 Z + d) d + dc
          mpfr_add_d(zr.get(), dr.get(), 2 * Zr, MPFR_RNDN);
          mpfr_add_d(zi.get(), di.get(), 2 * Zi, MPFR_RNDN);
          mpfr_mul(t.get(), zr.get(), dr.get(), MPFR_RNDN);
          mpfr_mul(u.get(), zi.get(), di.get(), MPFR_RNDN);
          mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
          mpfr_mul(u.get(), zr.get(), di.get(), MPFR_RNDN);
          mpfr_mul(zi.get(), zi.get(), dr.get(), MPFR_RNDN);
          mpfr_add(u.get(), u.get(), zi.get(), MPFR_RNDN);
          mpfr_add(dr.get(), t.get(), cr.get(), MPFR_RNDN);
          mpfr_add(di.get(), u.get(), ci.get(), MPFR_RNDN);
          if (i + 1 < length) {
            // An inner point: |Z + d| < 2.
            const double Nr = orbit.Points[2 * static_cast<std::size_t>(m + i + 1)];
            const double Ni = orbit.Points[2 * static_cast<std::size_t>(m + i + 1) + 1];
            mpfr_add_d(zr.get(), dr.get(), Nr, MPFR_RNDN);
            mpfr_add_d(zi.get(), di.get(), Ni, MPFR_RNDN);
            mpfr_sqr(z2.get(), zr.get(), MPFR_RNDN);
            mpfr_sqr(t.get(), zi.get(), MPFR_RNDN);
            mpfr_add(z2.get(), z2.get(), t.get(), MPFR_RNDN);
            ASSERT_LT(mpfr_cmp_ui(z2.get(), 4), 0) << "an inner point escapes: m " << m << ", step " << i;
          }
        }
        double bound = error;
        TakeMergedStep(*step, sr, si, bound, dAbs, dcr, dci, dcAbs,
                       std::abs(dcr * 0x1p-52) + std::abs(dci * 0x1p-52));
        // |exact - computed| <= bound
        mpfr_sub_d(er.get(), dr.get(), sr, MPFR_RNDN);
        mpfr_sub_d(ei.get(), di.get(), si, MPFR_RNDN);
        mpfr_hypot(t.get(), er.get(), ei.get(), MPFR_RNDU);
        ASSERT_LE(mpfr_cmp_d(t.get(), bound), 0) << "m " << m << ", " << length << " steps: off by "
                                                 << mpfr_get_d(t.get(), MPFR_RNDU) << ", bound " << bound;
      }
    }
    EXPECT_GT(tried, orbit.Last);
  }
}

// The table is a function of the orbit and the picture's widest offset alone:
// no level is dropped below the cap, and a table over it keeps whole levels.
TEST(BlaTable, KeepsEveryLevelUntilTheCapThenDropsTheLowest) {
  EXPECT_EQ(BlaLowestLevel(50000, false), 0);
  EXPECT_EQ(BlaLowestLevel(50000, true), 0);
  const int narrow = BlaLowestLevel(16777215, false);
  const int wide = BlaLowestLevel(16777215, true);
  EXPECT_GE(narrow, 1);
  EXPECT_GT(wide, narrow);
  EXPECT_LE(BlaTableBytes(16777215, false), BlaTableCap);
  EXPECT_LE(BlaTableBytes(16777215, true), BlaTableCap);
  EXPECT_GT(BlaTableBytes(16777215, false), BlaTableCap / 4);
}

} // namespace
} // namespace vortelia::deep
