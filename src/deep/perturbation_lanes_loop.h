#pragma once
// The lanes' loop, written once over a vector type V and included by the
// files built for its instructions (perturbation_lanes_avx2.cpp, _avx512.cpp),
// whose V lives in an anonymous namespace, so that nothing here is shared
// between them or with the rest of the program.
//
// V gives, on V::Lanes doubles: D (doubles), I (64-bit integers), Mask (a lane
// mask), Set, SetI, Load, LoadI, Store, StoreI, Add, Sub, Mul, Sqrt, Abs
// (x < 0 ? -x : x, as the scalar Abs, zeros' and NaNs' signs included), Less
// (a < b, false for NaN), Greater, Blend(mask, ifSet, otherwise), BlendI,
// AddI, EqualI, Gather(base, index), Bits(mask) and MaskOf(bits).
//
// Each statement below is one of IteratePixel<false, double>'s, with the same
// operands in the same order; a branch of the scalar loop is computed for
// every lane that might take it and kept by a blend in the lanes that do.

#include <cstdint>

#include "deep/perturbation_lanes_detail.h"

namespace vortelia::deep::lanes_detail {

template <class V> bool CountRowInLanes(const LaneRow &row) {
  using D = typename V::D;
  using I = typename V::I;
  constexpr int Lanes = V::Lanes;

  const double *const points = row.Points;
  const D zero = V::Set(0.0);
  const D four = V::Set(4.0);
  const D dci = V::Set(row.Dci);
  const D nearFour = V::Set(0x1p-10);
  const D smallError = V::Set(0x1p-22);
  const D smallOffset = V::Set(0x1p8);
  const D errorCap = V::Set(0x1p32);
  const I one = V::SetI(1);
  const I last = V::SetI(row.Last);
  const I limit = V::SetI(row.Limit);
  const double dciAbs = row.Dci < 0.0 ? -row.Dci : row.Dci;

  LaneState s{};
  std::int32_t pixelOf[Lanes] = {};
  std::int32_t next = 0;
  unsigned active = 0;
  unsigned unsure = 0;

  // Lane k takes the row's next pixel, or idles from d = 0, dc = 0 (its m
  // stays within the orbit, its values are never used) when there is none.
  const auto take = [&](int k) -> bool {
    double dcr = 0.0;
    if (next < row.Width) {
      if (Cancelled(row)) return false;
      pixelOf[k] = next;
      dcr = row.Columns[next++];
      active |= 1u << k;
    } else {
      active &= ~(1u << k);
    }
    unsure &= ~(1u << k);
    s.Dcr[k] = dcr;
    s.DcAbs[k] = (dcr < 0.0 ? -dcr : dcr) + dciAbs;
    s.Fixed[k] = s.DcAbs[k] * 0x1p-52 + row.StepRounding;
    s.Dr[k] = 0.0;
    s.Di[k] = 0.0;
    s.Error[k] = 0.0;
    s.DAbs[k] = 0.0;
    s.Growth[k] = 0.0;
    s.M[k] = 0;
    s.N[k] = 1;
    return true;
  };
  for (int k = 0; k < Lanes; ++k)
    if (!take(k)) return false;

  D dr = V::Load(s.Dr), di = V::Load(s.Di), error = V::Load(s.Error), dAbs = V::Load(s.DAbs);
  D growth = V::Load(s.Growth), dcr = V::Load(s.Dcr), dcAbs = V::Load(s.DcAbs), fixed = V::Load(s.Fixed);
  I m = V::LoadI(s.M), n = V::LoadI(s.N);
  const auto spill = [&] {
    V::Store(s.Dr, dr);
    V::Store(s.Di, di);
    V::Store(s.Error, error);
    V::Store(s.DAbs, dAbs);
    V::Store(s.Growth, growth);
    V::Store(s.Dcr, dcr);
    V::Store(s.DcAbs, dcAbs);
    V::Store(s.Fixed, fixed);
    V::StoreI(s.M, m);
    V::StoreI(s.N, n);
  };

  while (active != 0) {
    // One step: ur = 2 Zr + dr, ..., E' (see perturbation_kernel.h).
    const I m2 = V::AddI(m, m);
    const D zr0 = V::Gather(points, m2);
    const D zi0 = V::Gather(points + 1, m2);
    const D ur = V::Add(V::Add(zr0, zr0), dr);
    const D ui = V::Add(V::Add(zi0, zi0), di);
    D nr = V::Add(V::Sub(V::Mul(ur, dr), V::Mul(ui, di)), dcr);
    D ni = V::Add(V::Add(V::Mul(ur, di), V::Mul(ui, dr)), dci);
    const D a = V::Add(V::Add(V::Abs(ur), V::Abs(ui)), dAbs);
    D nAbs = V::Add(V::Abs(nr), V::Abs(ni));
    D ne = V::Add(V::Mul(V::Add(growth, error), error),
                  V::Add(V::Mul(V::Mul(a, V::Add(error, dAbs)), V::Set(0x1p-50)),
                         V::Add(V::Mul(nAbs, V::Set(0x1p-52)), fixed)));
    ne = V::Blend(V::Less(errorCap, ne), errorCap, ne);
    I nm = V::AddI(m, one);
    if (row.TopLevel >= row.LowestLevel) {
      // BlaTable::Find for every lane at once. A lane whose |d|1 + E is not
      // below every radius at m finds nothing; the others look from the
      // highest level down, at each level L where m is a multiple of 2^L,
      // 2^L steps fit before the limit and the level has an entry for m, and
      // take the first entry whose radius exceeds |d|1 + E.
      const D delta = V::Add(dAbs, error);
      const unsigned asking = active & V::Bits(V::Less(delta, V::Gather(row.WidestRadii, m)));
      if (asking != 0) {
        alignas(64) std::int64_t ms[Lanes];
        V::StoreI(ms, m);
        int from = -1;
        for (unsigned rest = asking; rest != 0 && from < row.TopLevel; rest &= rest - 1) {
          const std::int64_t at = ms[__builtin_ctz(rest)];
          const int aligned = at == 0 ? row.TopLevel : __builtin_ctzll(static_cast<unsigned long long>(at));
          if (aligned > from) from = aligned;
        }
        if (from > row.TopLevel) from = row.TopLevel;
        const I roomEnd = V::AddI(limit, one); // 2^L steps fit while n + 2^L <= M + 1
        I entry = V::SetI(0);
        I length = V::SetI(0);
        unsigned found = 0;
        for (int level = from; level >= row.LowestLevel && found != asking; --level) {
          const std::int64_t steps = std::int64_t{1} << level;
          const I index = V::ShiftRightI(m, level);
          // Not narrowed by the lanes found so far: a level's load need not
          // wait for the last level's.
          const unsigned eligible = asking & V::Bits(V::EqualI(V::AndI(m, V::SetI(steps - 1)), V::SetI(0))) &
                                    ~V::Bits(V::GreaterI(V::AddI(n, V::SetI(steps)), roomEnd)) &
                                    V::Bits(V::GreaterI(V::SetI(row.LevelSize[level]), index));
          if (eligible == 0) continue;
          const I at = V::AddI(V::SetI(row.LevelOffset[level]), V::MulSmallI(index, Fields.Size));
          const D radius = V::MaskedGather(V::MaskOf(eligible), row.Anchor, at);
          const unsigned hit = eligible & ~found & V::Bits(V::Less(delta, radius));
          if (hit == 0) continue;
          const auto hitMask = V::MaskOf(hit);
          entry = V::BlendI(hitMask, at, entry);
          length = V::BlendI(hitMask, V::SetI(steps), length);
          found |= hit;
        }
        if (found != 0) {
          // TakeMergedStep in the lanes that found an entry.
          const auto took = V::MaskOf(found);
          const auto field = [&](std::int64_t offset) {
            return V::MaskedGather(took, row.Anchor + offset, entry);
          };
          const D maxA = field(Fields.MaxA), maxB = field(Fields.MaxB), gmax = field(Fields.Gmax);
          const D haa = field(Fields.Haa), hab = field(Fields.Hab), hbb = field(Fields.Hbb);
          const D gsum = field(Fields.Gsum), normA = field(Fields.NormA);
          const D errA = field(Fields.ErrA), errB = field(Fields.ErrB);
          const D ar = field(Fields.Ar), ai = field(Fields.Ai), br = field(Fields.Br), bi = field(Fields.Bi);
          const D reach = V::Add(V::Add(V::Mul(maxA, delta), V::Mul(maxB, dcAbs)), V::Mul(gmax, fixed));
          const D w = V::Add(V::Mul(gmax, fixed), V::Mul(V::Set(BlaGrowth), reach));
          const D cross = V::Mul(V::Mul(hab, delta), dcAbs);
          const D quad = V::Add(V::Add(V::Mul(V::Mul(haa, delta), delta), V::Add(cross, cross)),
                                V::Mul(V::Mul(hbb, dcAbs), dcAbs));
          D me = V::Mul(
              V::Add(V::Add(V::Add(V::Mul(normA, error), V::Add(V::Mul(errA, dAbs), V::Mul(errB, dcAbs))),
                            V::Add(V::Mul(quad, V::Set(1.0 + BlaGrowth)),
                                   V::Mul(V::Mul(gsum, V::Mul(w, V::Set(1.0 + 1.0 / BlaGrowth))), w))),
                     V::Mul(V::Add(gsum, V::Set(1.0)), fixed)),
              V::Set(1.0 + 0x1p-40));
          const D mr =
              V::Add(V::Sub(V::Mul(ar, dr), V::Mul(ai, di)), V::Sub(V::Mul(br, dcr), V::Mul(bi, dci)));
          const D mi =
              V::Add(V::Add(V::Mul(ar, di), V::Mul(ai, dr)), V::Add(V::Mul(br, dci), V::Mul(bi, dcr)));
          me = V::Blend(V::Less(errorCap, me), errorCap, me);
          nr = V::Blend(took, mr, nr);
          ni = V::Blend(took, mi, ni);
          ne = V::Blend(took, me, ne);
          nAbs = V::Blend(took, V::Add(V::Abs(mr), V::Abs(mi)), nAbs);
          nm = V::BlendI(took, V::AddI(m, length), nm);
          n = V::BlendI(took, V::SubI(V::AddI(n, length), one), n);
          alignas(64) std::int64_t lengths[Lanes];
          V::StoreI(lengths, length);
          for (unsigned rest = found; rest != 0; rest &= rest - 1)
            row.Tally->Skipped += static_cast<std::uint64_t>(lengths[__builtin_ctz(rest)]);
          row.Tally->Merges += static_cast<std::uint64_t>(__builtin_popcount(found));
        }
      }
    }
    dr = nr;
    di = ni;
    error = ne;
    dAbs = nAbs;
    m = nm;

    // The escape test at z = Z(m) + d.
    const I z2Index = V::AddI(m, m);
    const D zr1 = V::Gather(points, z2Index);
    const D zi1 = V::Gather(points + 1, z2Index);
    const D zr = V::Add(zr1, dr);
    const D zi = V::Add(zi1, di);
    const D z2 = V::Add(V::Mul(zr, zr), V::Mul(zi, zi));
    const D r = V::Sqrt(z2);
    const D margin = V::Abs(V::Sub(z2, four));
    const auto near = V::Less(margin, nearFour);
    const unsigned nearBits = V::Bits(near);
    const unsigned lookBits =
        nearBits | V::Bits(V::Less(smallError, error)) | V::Bits(V::Less(smallOffset, dAbs));
    const auto look = V::MaskOf(lookBits);
    const D delta = V::Blend(look, V::Add(error, V::Mul(V::Add(r, dAbs), V::Set(0x1p-51))), zero);
    unsigned escapedBits = V::Bits(V::Less(four, z2));
    D decided = margin;
    D doubt = zero;
    if (lookBits != 0) {
      // GrowthOf(r) = r (2 + 2^-40) + 2^-500.
      const D lookDoubt =
          V::Add(V::Mul(V::Add(V::Add(V::Mul(r, V::Set(2.0 + 0x1p-40)), V::Set(0x1p-500)), delta), delta),
                 V::Mul(z2, V::Set(0x1p-51)));
      doubt = V::Blend(look, lookDoubt, zero);
    }
    if (nearBits != 0) {
      // The test from the orbit's margin.
      const D pr = V::Mul(zr1, dr);
      const D pi = V::Mul(zi1, di);
      const D dd = V::Add(V::Mul(dr, dr), V::Mul(di, di));
      const D q = V::Gather(row.Margins, m);
      const D sum = V::Add(pr, pi);
      const D exact = V::Add(q, V::Add(V::Add(sum, sum), dd));
      const D exactDecided = V::Abs(exact);
      const D reach =
          V::Add(V::Mul(V::Add(V::Add(V::Abs(zr1), V::Abs(zi1)), dAbs), V::Set(2.0 + 0x1p-39)), error);
      const D nearDoubt = V::Add(
          V::Mul(V::Mul(reach, error), V::Set(1.0 + 0x1p-40)),
          V::Add(V::Mul(V::Add(V::Add(V::Add(V::Abs(q), V::Add(V::Abs(pr), V::Abs(pi))), dd), exactDecided),
                        V::Set(0x1p-49)),
                 fixed));
      escapedBits = (escapedBits & ~nearBits) | (V::Bits(V::Greater(exact, zero)) & nearBits);
      decided = V::Blend(near, exactDecided, decided);
      doubt = V::Blend(near, nearDoubt, doubt);
    }
    // An undecided test: look && !(doubt < decided).
    unsure |= active & lookBits & ~V::Bits(V::Less(doubt, decided));
    escapedBits &= active;

    // Rebasing, in every lane (an escaped lane takes a new pixel below; an
    // idle one goes on along the orbit).
    const D d2 = V::Add(V::Mul(dr, dr), V::Mul(di, di));
    const unsigned rebaseBits = V::Bits(V::Less(z2, d2)) | V::Bits(V::EqualI(m, last));
    if (rebaseBits != 0) {
      const auto rebase = V::MaskOf(rebaseBits);
      const D zAbs = V::Add(V::Abs(zr), V::Abs(zi));
      const D rebasedError = V::Blend(look, delta, V::Add(error, V::Mul(V::Add(r, zAbs), V::Set(0x1p-51))));
      dr = V::Blend(rebase, zr, dr);
      di = V::Blend(rebase, zi, di);
      dAbs = V::Blend(rebase, zAbs, dAbs);
      error = V::Blend(rebase, rebasedError, error);
      m = V::BlendI(rebase, V::SetI(0), m);
      row.Tally->Rebases +=
          static_cast<std::uint64_t>(__builtin_popcount(rebaseBits & active & ~escapedBits));
    }
    growth = V::Add(V::Mul(r, V::Set(2.0 + 0x1p-40)), V::Set(0x1p-500));

    // A pixel ends by escaping at n, or at the limit after step n = M.
    const unsigned ended = escapedBits | (active & V::Bits(V::EqualI(n, limit)));
    n = V::AddI(n, one);
    if (ended != 0) {
      spill();
      for (unsigned rest = ended; rest != 0; rest &= rest - 1) {
        const int k = __builtin_ctz(rest);
        const bool escaped = (escapedBits >> k & 1u) != 0;
        const bool flagged = (unsure >> k & 1u) != 0;
        const auto steps = static_cast<std::int32_t>(s.N[k] - 1);
        row.Counts[pixelOf[k]] = escaped ? steps : row.Limit + 1;
        row.Unsure[pixelOf[k]] = flagged;
        row.Tally->Steps += static_cast<std::uint64_t>(steps);
        row.Tally->Unsure += flagged ? 1u : 0u;
        if (!take(k)) return false;
      }
      dr = V::Load(s.Dr);
      di = V::Load(s.Di);
      error = V::Load(s.Error);
      dAbs = V::Load(s.DAbs);
      growth = V::Load(s.Growth);
      dcr = V::Load(s.Dcr);
      dcAbs = V::Load(s.DcAbs);
      fixed = V::Load(s.Fixed);
      m = V::LoadI(s.M);
      n = V::LoadI(s.N);
    }
  }
  return true;
}

} // namespace vortelia::deep::lanes_detail
