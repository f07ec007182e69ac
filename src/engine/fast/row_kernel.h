#pragma once
// Escape counts for a whole row of pixels at once, count for count the same as
// the reference EscapeCount, computed with vector instructions where the
// processor has them.
//
// Contract of a row: column c (0 <= c < width) is the point
//   Re c = single(c * stepX + xmin)  (as PixelPoint gives it),  Im c = im,
// and counts[c] receives EscapeCount(Re c, Im c, limit). A count of 0 means
// "not given here": the point's real part overflows single precision, or a
// part of the point has a magnitude of 2^64 or more, so that the reference
// raises "Floating point overflow" for it. The caller computes such a pixel
// with PixelPoint and EscapeCount itself, which raise the error at the right
// pixel. Every other count is in 1..M+1 and equal to the reference's.
//
// The limit is a whole number from 1 to 32767, as MaxIterations always is.

#include <cstdint>

namespace vortelia::fast {

// The instruction sets a row can be computed with.
enum class KernelIsa : std::int32_t {
  Portable = 0, // plain scalar code: the reference arithmetic with cycle detection
  Avx2 = 1,     // 8 single lanes per vector (needs AVX2 and FMA)
  Avx512 = 2,   // 16 single lanes per vector (needs AVX-512F)
};

// Whether this processor can run the given kernel.
bool KernelAvailable(KernelIsa isa);

// The kernel the fast engine uses: the fastest this processor can run, unless
// UseKernel chose another.
KernelIsa BestKernel();

// Makes the fast engine use `isa` from now on, on every thread; false, and no
// change, when this processor cannot run it. For measuring and comparing kernels.
bool UseKernel(KernelIsa isa);

const char *KernelName(KernelIsa isa);

// Asked now and then during a long row; returning true abandons the row, and
// the counts written so far are then meaningless.
struct StopCheck {
  bool (*ShouldStop)(const void *context) = nullptr;
  const void *Context = nullptr;

  bool operator()() const { return ShouldStop != nullptr && ShouldStop(Context); }
};

// Computes the counts of one row with the best kernel (see the contract above).
// Returns false only when `stop` abandoned the row.
bool EscapeCountsRow(float stepX, float xmin, float im, std::int32_t width, float limit, std::int32_t *counts,
                     const StopCheck &stop = {});

// Where a row's work went; for tests and tuning.
struct RowStats {
  std::uint64_t PortablePixels = 0; // pixels computed by the portable kernel from the start
  std::uint64_t RedoneBlocks = 0;   // blocks of steps that a vector lane could not prove and redid exactly
  std::uint64_t VectorSteps = 0;    // steps the vector lanes took (an exact redo's not counted again)

  // With Audit set, the vector kernels check every block that a lane went
  // through unflagged against the exact scalar steps from the same state: an
  // unproven step shows there as a wrong state, even where the count it leads
  // to happens to be right. Slow; for searches and tests.
  bool Audit = false;
  std::uint64_t AuditedBlocks = 0;
  std::uint64_t WrongBlocks = 0;
  float WrongRe = 0.0f; // the point of the first wrong block
  float WrongIm = 0.0f;
};

// The same with a chosen kernel, which must be available.
bool EscapeCountsRow(KernelIsa isa, float stepX, float xmin, float im, std::int32_t width, float limit,
                     std::int32_t *counts, const StopCheck &stop = {}, RowStats *stats = nullptr);

// Several rows at once, sharing stepX and xmin: row r has the imaginary part
// ims[r] and its counts at counts[r * width .. r * width + width - 1], each row
// with the contract above. Long rows' last pixels then overlap the next rows'
// first ones, which keeps the vector lanes busy.
bool EscapeCountsRows(float stepX, float xmin, const float *ims, std::int32_t rows, std::int32_t width,
                      float limit, std::int32_t *counts, const StopCheck &stop = {});
bool EscapeCountsRows(KernelIsa isa, float stepX, float xmin, const float *ims, std::int32_t rows,
                      std::int32_t width, float limit, std::int32_t *counts, const StopCheck &stop = {},
                      RowStats *stats = nullptr);

// Im c of a row, single(row * stepY + ymin) as PixelPoint gives it; false when
// it overflows single precision (the reference then raises at the row's first pixel).
bool RowImaginary(std::int32_t row, float stepY, float ymin, float &im);

// One point with the portable kernel: EscapeCount's result, found with exact
// cycle detection; 0 when a part has a magnitude of 2^64 or more.
std::int32_t ExactEscapeCount(float re, float im, float limit);

} // namespace vortelia::fast
