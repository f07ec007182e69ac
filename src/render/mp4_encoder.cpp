/*
 * Encodes BGR frames as H.264 and muxes them into an MP4 that leaves through the caller's write
 * and seek functions. The constructor sets up muxer, encoder and colour conversion and writes the
 * header; AddFrame converts a picture and sends it through State::Encode, which moves finished
 * packets on to the muxer; Finish drains the encoder and writes the trailer. State owns the libav
 * objects, and its callbacks turn failures into error codes that Check turns back into exceptions.
 */
#include "render/mp4_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <exception>
#include <utility>

#include "core/errors.h"

namespace vortelia::render {

namespace {

constexpr int IoBufferBytes = 1 << 16;

std::string AvErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// As a complete member of LibavEncoder, it is destroyed even when that constructor throws halfway,
// so whatever was allocated by then is freed.
struct State {
  Mp4Settings Settings;
  ByteWriter Write;
  ByteSeeker Seek;
  // What the writer threw inside a callback of libavformat, thrown again
  // once libavformat has returned.
  std::exception_ptr WriteFailure;

  AVFormatContext *Format = nullptr;
  AVIOContext *Io = nullptr;
  AVCodecContext *Codec = nullptr;
  AVStream *Stream = nullptr;
  SwsContext *Scale = nullptr;
  AVFrame *Frame = nullptr;
  AVPacket *Packet = nullptr;
  // The next frame's time in ticks of 1/Fps second, which is also the number of frames sent so
  // far.
  std::int64_t NextTime = 0;
  bool Finished = false;

  ~State() {
    av_packet_free(&Packet);
    av_frame_free(&Frame);
    sws_freeContext(Scale);
    avcodec_free_context(&Codec);
    // The buffer is freed through Io, not through the pointer first allocated, because libavformat
    // may have replaced it. Freeing the context does not free its buffer.
    if (Io != nullptr) {
      av_freep(&Io->buffer);
      avio_context_free(&Io);
    }
    avformat_free_context(Format);
  }

  // A result of libav: a failure of the writer is thrown as it was, any other
  // as an Exception saying what could not be done.
  void Check(int result, const char *what) {
    if (result >= 0) return;
    // Tested first, because the result in hand is then only the EIO that WritePacket returned in
    // place of the exception.
    if (WriteFailure) std::rethrow_exception(WriteFailure);
    throw Exception(std::string("cannot encode the movie: ") + what + ": " + AvErrorText(result));
  }

  static int WritePacket(void *opaque, std::uint8_t *data, int size) {
    State &state = *static_cast<State *>(opaque);
    // No exception may pass through libavformat's frames.
    try {
      // Cleared so that a failure which sets no errno is reported as EIO and not as some earlier
      // error.
      errno = 0;
      if (!state.Write(data, static_cast<std::size_t>(size))) return AVERROR(errno != 0 ? errno : EIO);
      return size;
    } catch (...) {
      state.WriteFailure = std::current_exception();
      return AVERROR(EIO);
    }
  }

  static std::int64_t SeekPacket(void *opaque, std::int64_t offset, int whence) {
    State &state = *static_cast<State *>(opaque);
    // With this flag libavformat asks for the file's size instead of a move; the answer is that it
    // is not supported.
    if ((whence & AVSEEK_SIZE) != 0) return AVERROR(ENOSYS);
    errno = 0;
    const std::int64_t at = state.Seek(offset, whence & ~AVSEEK_FORCE);
    return at >= 0 ? at : AVERROR(errno != 0 ? errno : EIO);
  }

  // Sends a frame (none: the end) to the encoder and writes the packets it gives.
  void Encode(const AVFrame *frame) {
    // One frame in does not mean one packet out: the encoder may hold frames back and later give
    // several packets. EAGAIN means it wants another frame, EOF that it is drained after the null
    // frame.
    Check(avcodec_send_frame(Codec, frame), "the encoder refused a frame");
    for (;;) {
      const int received = avcodec_receive_packet(Codec, Packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
      Check(received, "the encoder failed");
      // The encoder counts in 1/Fps, but the muxer may have chosen a finer time base when the
      // header was written. At 30 frames a second and a stream base of 1/15360, time 1 becomes
      // 512.
      av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      Check(av_interleaved_write_frame(Format, Packet), "cannot write a frame");
    }
  }
};

class LibavEncoder final : public Mp4Encoder {
public:
  LibavEncoder(const Mp4Settings &settings, ByteWriter write, ByteSeeker seek);
  void AddFrame(const std::uint8_t *bgr) override;
  void Finish() override;

private:
  // Its address is libavformat's opaque pointer: it stays where it is.
  State state_;
};

LibavEncoder::LibavEncoder(const Mp4Settings &settings, ByteWriter write, ByteSeeker seek) {
  State &s = state_;
  s.Settings = settings;
  s.Write = std::move(write);
  s.Seek = std::move(seek);
  // libav's own messages would not start with the program's name: failures
  // are reported through exceptions instead.
  av_log_set_level(AV_LOG_QUIET);

  // Asked for by name, since the preset and crf set below are private options of this encoder.
  const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) throw Exception("cannot encode the movie: this libavcodec has no libx264");
  s.Check(avformat_alloc_output_context2(&s.Format, nullptr, "mp4", nullptr), "no MP4 muxer");

  auto *buffer = static_cast<unsigned char *>(av_malloc(IoBufferBytes));
  if (buffer == nullptr) throw std::bad_alloc();
  s.Io = avio_alloc_context(buffer, IoBufferBytes, 1, &s, nullptr, &State::WritePacket, &State::SeekPacket);
  // Until the context exists nothing else owns the buffer, so it is freed by hand here.
  if (s.Io == nullptr) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  s.Io->seekable = AVIO_SEEKABLE_NORMAL;
  s.Format->pb = s.Io;
  // Tells libavformat that the I/O context is the caller's, not its own to close.
  s.Format->flags |= AVFMT_FLAG_CUSTOM_IO;

  s.Stream = avformat_new_stream(s.Format, nullptr);
  s.Codec = avcodec_alloc_context3(codec);
  if (s.Stream == nullptr || s.Codec == nullptr) throw std::bad_alloc();
  AVCodecContext &c = *s.Codec;
  c.width = settings.Width;
  c.height = settings.Height;
  // One tick is one frame: at 25 frames a second, frame 50 has time 50 and is shown at 2 seconds.
  c.time_base = AVRational{1, settings.Fps};
  c.framerate = AVRational{settings.Fps, 1};
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_BT709;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_BT709;
  // One thread: the frames' renders have the cores, and the encoder keeps up
  // on what they leave (it runs while the next frame is drawn).
  c.thread_count = 1;
  // Such a container keeps the codec's parameter sets in its own header, not in the stream. The
  // flag has to be set before the codec is opened.
  if ((s.Format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  s.Check(av_opt_set(c.priv_data, "preset", settings.Preset.c_str(), 0), "libx264 refused the preset");
  s.Check(av_opt_set(c.priv_data, "crf", std::to_string(settings.Crf).c_str(), 0),
          "libx264 refused the rate factor");
  s.Check(avcodec_open2(&c, codec, nullptr), "cannot open libx264");
  // Copied after the codec is opened, when its parameters are complete, and before the header that
  // records them is written.
  s.Check(avcodec_parameters_from_context(s.Stream->codecpar, &c), "cannot set the stream up");
  s.Stream->time_base = c.time_base;
  s.Stream->avg_frame_rate = c.framerate;
  s.Check(avformat_write_header(s.Format, nullptr), "cannot write the container's header");

  // 24-bit RGB (full range) to limited-range BT.709 4:2:0.
  s.Scale = sws_getContext(settings.Width, settings.Height, AV_PIX_FMT_BGR24, settings.Width, settings.Height,
                           AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (s.Scale == nullptr) throw Exception("cannot encode the movie: no conversion to YUV 4:2:0");
  const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // The 1 marks the source as full range and the 0 the result as limited, so black goes to luma 16
  // and white to 235. Brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) for contrast and
  // saturation change nothing.
  sws_setColorspaceDetails(s.Scale, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

  s.Frame = av_frame_alloc();
  s.Packet = av_packet_alloc();
  if (s.Frame == nullptr || s.Packet == nullptr) throw std::bad_alloc();
  s.Frame->format = AV_PIX_FMT_YUV420P;
  s.Frame->width = settings.Width;
  s.Frame->height = settings.Height;
  s.Frame->color_range = AVCOL_RANGE_MPEG;
  s.Frame->colorspace = AVCOL_SPC_BT709;
  s.Frame->color_primaries = AVCOL_PRI_BT709;
  s.Frame->color_trc = AVCOL_TRC_BT709;
  // Allocates the planes from the format and size set above, so those must come first.
  s.Check(av_frame_get_buffer(s.Frame, 0), "no frame buffer");
}

void LibavEncoder::AddFrame(const std::uint8_t *bgr) {
  State &s = state_;
  // The encoder may still hold a reference to the last picture; the frame then gets a new buffer
  // instead of being overwritten.
  s.Check(av_frame_make_writable(s.Frame), "no frame buffer");
  const std::uint8_t *planes[1] = {bgr};
  // Rows are packed without padding: a width of 1920 gives 5760 bytes a row.
  const int strides[1] = {3 * s.Settings.Width};
  sws_scale(s.Scale, planes, strides, 0, s.Settings.Height, s.Frame->data, s.Frame->linesize);
  s.Frame->pts = s.NextTime++;
  s.Encode(s.Frame);
}

void LibavEncoder::Finish() {
  State &s = state_;
  if (s.Finished) return;
  s.Encode(nullptr);
  s.Check(av_write_trailer(s.Format), "cannot complete the container");
  // The last bytes may still sit in the I/O buffer. The flush returns no result, so a failed write
  // shows only in the context's error field.
  avio_flush(s.Io);
  s.Check(s.Io->error, "cannot write the file");
  s.Finished = true;
}

} // namespace

} // namespace vortelia::render

vortelia::render::Mp4Encoder *VORTELIA_MP4_FACTORY(const vortelia::render::Mp4Settings &settings,
                                                   vortelia::ByteWriter write, vortelia::ByteSeeker seek) {
  return new vortelia::render::LibavEncoder(settings, std::move(write), std::move(seek));
}
