#pragma once
// PNG pictures that carry the view they were drawn from, in text chunks:
// the four bounds as FormatBound writes them with ".", the limit, the scheme's
// name and index, the picture's size, the program's version and, for the
// schemes that draw noise, the noise source's state when the render started.
// A picture of the deep model has "Vortelia Model" = "deep-1" and its bounds'
// texts under the deep keys instead of the single bounds, so that a program
// that knows only the single model refuses it.
// Reading checks the whole file (signature, every chunk, all image data) and
// every value; a file that fails says which fault it has.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "engine/picture_request.h"
#include "picture/atomic_file.h"

namespace vortelia {

// What a saved picture was drawn from, and by which version of the program.
struct PictureView : PictureRequest {
  // Empty when the file names none.
  std::string Version;

  friend bool operator==(const PictureView &, const PictureView &) = default;
};

// The keys of the text chunks.
namespace view_keys {
inline constexpr const char *Xmin = "Vortelia Xmin";
inline constexpr const char *Xmax = "Vortelia Xmax";
inline constexpr const char *Ymin = "Vortelia Ymin";
inline constexpr const char *Ymax = "Vortelia Ymax";
inline constexpr const char *Limit = "Vortelia Limit";
inline constexpr const char *Scheme = "Vortelia Scheme";
inline constexpr const char *SchemeIndex = "Vortelia Scheme index";
inline constexpr const char *Size = "Vortelia Size";
inline constexpr const char *NoiseState = "Vortelia Noise state";
inline constexpr const char *Version = "Vortelia Version";
inline constexpr const char *Software = "Software";
inline constexpr const char *Model = "Vortelia Model";
inline constexpr const char *DeepXmin = "Vortelia Deep Xmin";
inline constexpr const char *DeepXmax = "Vortelia Deep Xmax";
inline constexpr const char *DeepYmin = "Vortelia Deep Ymin";
inline constexpr const char *DeepYmax = "Vortelia Deep Ymax";
} // namespace view_keys

// The value of view_keys::Model for a picture of the deep model (as its
// pixels are defined now); a file of the single model has no Model chunk.
inline constexpr const char *DeepModelName = "deep-1";

// A key and its text (UTF-8), in the order they are written.
using ViewTexts = std::vector<std::pair<std::string, std::string>>;

// A text as PNG text chunks hold it: Latin-1 (the scheme names are the only
// texts beyond ASCII). Throws Exception for a character beyond U+00FF and for
// malformed UTF-8 (an incomplete sequence, a stray continuation byte, an
// overlong form, a surrogate): no character is replaced or dropped.
std::string Latin1OfUtf8(const std::string &utf8);

enum class PictureFault {
  Unreadable,   // the file cannot be read (SystemError says why)
  NotPng,       // no PNG signature
  Damaged,      // a PNG that is truncated or corrupt
  NoView,       // a PNG without the view's texts
  MissingValue, // one of the view's texts is missing (Key)
  BadValue,     // a text that is no value of its kind (Key, Value)
  OutOfRange,   // a value outside its range (Key, Value)
  SizeMismatch, // the size text differs from the picture's size (Value)
};

class PictureFileError : public Exception {
public:
  PictureFileError(PictureFault fault, std::string path, std::string key = {}, std::string value = {},
                   int systemError = 0);
  PictureFault Fault() const { return fault_; }
  const std::string &Path() const { return path_; }
  const std::string &Key() const { return key_; }
  const std::string &Value() const { return value_; }
  int SystemError() const { return systemError_; }

private:
  PictureFault fault_;
  std::string path_, key_, value_;
  int systemError_;
};

// Rows of 24-bit pixels, blue, green, red, `Stride` bytes apart.
struct BgrRows {
  const std::uint8_t *First = nullptr;
  std::ptrdiff_t Stride = 0;
};

// The texts of a picture drawn by this program (the noise state only when it has one).
ViewTexts TextsOfView(const PictureRequest &picture);
// The view of the texts of a picture of `width` x `height`; throws PictureFileError naming `path`.
PictureView ViewOfTexts(const ViewTexts &texts, std::int32_t width, std::int32_t height,
                        const std::string &path);

// The PNG of a picture of picture.Width x picture.Height with its texts.
std::vector<std::uint8_t> EncodeViewPng(const PictureRequest &picture, const BgrRows &rows);
// The PNG of a width x height picture with these texts, in this order.
std::vector<std::uint8_t> EncodePngWithTexts(std::int32_t width, std::int32_t height, const BgrRows &rows,
                                             const ViewTexts &texts);

// The largest side a picture may have (the renderer's limit too).
inline constexpr std::int32_t MaxPictureSide = 65536;

// Reads a whole PNG from memory; throws PictureFileError naming `path`.
PictureView DecodeViewPng(const std::uint8_t *data, std::size_t size, const std::string &path,
                          std::int32_t maxSide = MaxPictureSide);
// Reads the PNG at `path`.
PictureView ReadViewPng(const std::string &path);

// Writes the PNG to `path` atomically; throws FileWriteError.
void SaveViewPng(const std::string &path, const PictureRequest &picture, const BgrRows &rows,
                 const WriterFilter &filter = {});

} // namespace vortelia
