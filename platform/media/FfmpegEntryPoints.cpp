// FFmpeg's functions as this program calls them, each opening its library on
// first use (SharedLibrary) and forwarding to it, so that FFmpeg and the
// hundred libraries it pulls in are loaded only by a run that decodes sound
// or movies. The sonames come from the headers built against, so the ABI is
// the one compiled for; a signature that differs from the header's does not
// compile.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/foundation/SharedLibrary.h"

namespace {

using velora::platform::SharedLibrary;

// Each expansion defines a separate accessor with its own function-local static, so the library
// object is built at the first call of that accessor, once even if several threads arrive
// together, and the others stay untouched. The file name is joined from adjacent string literals:
// name "avutil" with a major version of 59 gives "libavutil.so.59". AV_STRINGIFY expands its
// argument before quoting it, so the number ends up in the name and not the macro's own name.
#define VELORA_LIBRARY(function, name, major)                                   \
    const SharedLibrary& function() {                                           \
        static const SharedLibrary library("lib" name ".so." AV_STRINGIFY(major)); \
        return library;                                                         \
    }
// These accessors must come before the forwards below, which give them as their first argument.
// The unnamed namespace keeps such short names from clashing with symbols elsewhere in the
// program. A further library needs a line here and its header in the extern "C" block above, since
// its major version macro comes from there. The helper macro is undefined right after its last use
// because nothing else needs it.
VELORA_LIBRARY(avutil, "avutil", LIBAVUTIL_VERSION_MAJOR)
VELORA_LIBRARY(avcodec, "avcodec", LIBAVCODEC_VERSION_MAJOR)
VELORA_LIBRARY(avformat, "avformat", LIBAVFORMAT_VERSION_MAJOR)
VELORA_LIBRARY(swresample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR)
VELORA_LIBRARY(swscale, "swscale", LIBSWSCALE_VERSION_MAJOR)
#undef VELORA_LIBRARY

}  // namespace

// An entry lists the library accessor, return type, function name, parameter list and the
// arguments to pass on. Both lists stand in parentheses so that their commas do not split them
// into further macro arguments; a function without parameters has (void) and (). The arguments
// must keep the order of the parameters: the compiler would not notice two swapped values of one
// type, such as width and height in sws_getContext. The prefix does not tell the library:
// av_malloc is in avutil, av_packet_alloc in avcodec and av_read_frame in avformat. Functions that
// FFmpeg defines inline in its headers need no entry.
VELORA_FORWARD(avutil, AVBufferRef*, av_buffer_pool_get, (AVBufferPool * pool), (pool))
VELORA_FORWARD(avutil, AVBufferPool*, av_buffer_pool_init, (size_t size, AVBufferRef* (*alloc)(size_t)), (size, alloc))
VELORA_FORWARD(avutil, void, av_buffer_pool_uninit, (AVBufferPool * *pool), (pool))
VELORA_FORWARD(avutil, void, av_buffer_unref, (AVBufferRef * *buffer), (buffer))
VELORA_FORWARD(avutil, int, av_channel_layout_compare, (const AVChannelLayout* a, const AVChannelLayout* b), (a, b))
VELORA_FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout * to, const AVChannelLayout* from), (to, from))
VELORA_FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))
VELORA_FORWARD(avutil, void, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))
VELORA_FORWARD(avutil, void, av_dict_free, (AVDictionary * *dictionary), (dictionary))
VELORA_FORWARD(avutil, int, av_dict_set, (AVDictionary * *dictionary, const char* key, const char* value, int flags),
               (dictionary, key, value, flags))
VELORA_FORWARD(avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))
VELORA_FORWARD(avutil, AVFrame*, av_frame_alloc, (void), ())
VELORA_FORWARD(avutil, AVFrame*, av_frame_clone, (const AVFrame* frame), (frame))
VELORA_FORWARD(avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
VELORA_FORWARD(avutil, void, av_frame_free, (AVFrame * *frame), (frame))
VELORA_FORWARD(avutil, void, av_frame_unref, (AVFrame * frame), (frame))
VELORA_FORWARD(avutil, void, av_free, (void* memory), (memory))
VELORA_FORWARD(avutil, void, av_freep, (void* pointerToMemory), (pointerToMemory))
VELORA_FORWARD(avutil, const char*, av_get_sample_fmt_name, (enum AVSampleFormat format), (format))
VELORA_FORWARD(avutil, void, av_log_set_level, (int level), (level))
VELORA_FORWARD(avutil, void*, av_malloc, (size_t size), (size))
VELORA_FORWARD(avutil, void, av_max_alloc, (size_t max), (max))
VELORA_FORWARD(avutil, void*, av_mallocz, (size_t size), (size))
VELORA_FORWARD(avutil, int, av_sample_fmt_is_planar, (enum AVSampleFormat format), (format))

VELORA_FORWARD(avcodec, int, av_new_packet, (AVPacket * packet, int size), (packet, size))
VELORA_FORWARD(avcodec, AVPacket*, av_packet_alloc, (void), ())
VELORA_FORWARD(avcodec, void, av_packet_free, (AVPacket * *packet), (packet))
VELORA_FORWARD(avcodec, void, av_packet_unref, (AVPacket * packet), (packet))
VELORA_FORWARD(avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
VELORA_FORWARD(avcodec, const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
VELORA_FORWARD(avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
VELORA_FORWARD(avcodec, void, avcodec_flush_buffers, (AVCodecContext * context), (context))
VELORA_FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext * *context), (context))
VELORA_FORWARD(avcodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))
VELORA_FORWARD(avcodec, int, avcodec_open2, (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),
               (context, codec, options))
VELORA_FORWARD(avcodec, int, avcodec_parameters_to_context,
               (AVCodecContext * context, const AVCodecParameters* parameters), (context, parameters))
VELORA_FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext * context, AVFrame* frame), (context, frame))
VELORA_FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext * context, const AVPacket* packet),
               (context, packet))

VELORA_FORWARD(avformat, int, av_find_best_stream,
               (AVFormatContext * context, enum AVMediaType type, int wanted, int related, const AVCodec** decoder,
                int flags),
               (context, type, wanted, related, decoder, flags))
VELORA_FORWARD(avformat, int, av_read_frame, (AVFormatContext * context, AVPacket* packet), (context, packet))
VELORA_FORWARD(avformat, int, av_seek_frame, (AVFormatContext * context, int stream, int64_t timestamp, int flags),
               (context, stream, timestamp, flags))
VELORA_FORWARD(avformat, uint8_t*, av_stream_get_side_data,
               (const AVStream* stream, enum AVPacketSideDataType type, size_t* size), (stream, type, size))
VELORA_FORWARD(avformat, AVFormatContext*, avformat_alloc_context, (void), ())
VELORA_FORWARD(avformat, void, avformat_close_input, (AVFormatContext * *context), (context))
VELORA_FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext * context, AVDictionary** options),
               (context, options))
VELORA_FORWARD(avformat, int, avformat_open_input,
               (AVFormatContext * *context, const char* url, const AVInputFormat* format, AVDictionary** options),
               (context, url, format, options))
VELORA_FORWARD(avformat, AVIOContext*, avio_alloc_context,
               (unsigned char* buffer, int size, int writable, void* opaque,
                int (*read)(void*, uint8_t*, int), int (*write)(void*, uint8_t*, int),
                int64_t (*seek)(void*, int64_t, int)),
               (buffer, size, writable, opaque, read, write, seek))
VELORA_FORWARD(avformat, void, avio_context_free, (AVIOContext * *context), (context))

VELORA_FORWARD(swresample, int, swr_alloc_set_opts2,
               (SwrContext * *context, AVChannelLayout* outLayout, enum AVSampleFormat outFormat, int outRate,
                AVChannelLayout* inLayout, enum AVSampleFormat inFormat, int inRate, int logOffset,
                void* logContext),
               (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
VELORA_FORWARD(swresample, int, swr_convert,
               (SwrContext * context, uint8_t** out, int outCount, const uint8_t** in, int inCount),
               (context, out, outCount, in, inCount))
VELORA_FORWARD(swresample, void, swr_free, (SwrContext * *context), (context))
VELORA_FORWARD(swresample, int, swr_get_out_samples, (SwrContext * context, int inSamples), (context, inSamples))
VELORA_FORWARD(swresample, int, swr_init, (SwrContext * context), (context))

VELORA_FORWARD(swscale, SwsContext*, sws_getContext,
               (int sourceWidth, int sourceHeight, enum AVPixelFormat sourceFormat, int width, int height,
                enum AVPixelFormat format, int flags, SwsFilter* sourceFilter, SwsFilter* filter, const double* parameters),
               (sourceWidth, sourceHeight, sourceFormat, width, height, format, flags, sourceFilter, filter, parameters))
VELORA_FORWARD(swscale, int, sws_scale,
               (SwsContext * context, const uint8_t* const source[], const int sourceStrides[], int sliceY,
                int sliceHeight, uint8_t* const target[], const int targetStrides[]),
               (context, source, sourceStrides, sliceY, sliceHeight, target, targetStrides))
VELORA_FORWARD(swscale, void, sws_freeContext, (SwsContext * context), (context))
