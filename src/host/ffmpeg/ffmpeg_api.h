#pragma once
// FFmpeg's functions, reached through one table filled from its libraries when the first
// movie opens: a game without movies starts without loading them (they and what they pull in
// were half of every start). The libraries are the ones these headers describe, by soname.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the movie code calls, with the library that has it.
#define GSX_FFMPEG_FUNCTIONS(X)             \
    X(Util, av_channel_layout_compare)      \
    X(Util, av_channel_layout_copy)         \
    X(Util, av_channel_layout_default)      \
    X(Util, av_channel_layout_uninit)       \
    X(Util, av_dict_free)                   \
    X(Util, av_dict_set)                    \
    X(Util, av_frame_alloc)                 \
    X(Util, av_frame_free)                  \
    X(Util, av_frame_get_buffer)            \
    X(Util, av_free)                        \
    X(Util, av_freep)                       \
    X(Util, av_log_format_line2)            \
    X(Util, av_log_set_callback)            \
    X(Util, av_malloc)                      \
    X(Util, av_rescale_q)                   \
    X(Util, av_strerror)                    \
    X(Codec, av_packet_alloc)               \
    X(Codec, av_packet_free)                \
    X(Codec, av_packet_unref)               \
    X(Codec, avcodec_alloc_context3)        \
    X(Codec, avcodec_find_decoder)          \
    X(Codec, avcodec_flush_buffers)         \
    X(Codec, avcodec_free_context)          \
    X(Codec, avcodec_open2)                 \
    X(Codec, avcodec_parameters_to_context) \
    X(Codec, avcodec_receive_frame)         \
    X(Codec, avcodec_send_packet)           \
    X(Format, av_find_best_stream)          \
    X(Format, av_read_frame)                \
    X(Format, av_seek_frame)                \
    X(Format, avformat_alloc_context)       \
    X(Format, avformat_close_input)         \
    X(Format, avformat_find_stream_info)    \
    X(Format, avformat_open_input)          \
    X(Format, avio_alloc_context)           \
    X(Format, avio_context_free)            \
    X(Resample, swr_alloc_set_opts2)        \
    X(Resample, swr_convert)                \
    X(Resample, swr_free)                   \
    X(Resample, swr_get_out_samples)        \
    X(Resample, swr_init)                   \
    X(Scale, sws_freeContext)               \
    X(Scale, sws_getCachedContext)          \
    X(Scale, sws_scale)

namespace host::ff {

struct Api {
#define GSX_FFMPEG_FIELD(lib, name) decltype(&::name) name = nullptr;
    GSX_FFMPEG_FUNCTIONS(GSX_FFMPEG_FIELD)
#undef GSX_FFMPEG_FIELD
};

// Loads the libraries on the first call (once per process, whatever the outcome); false with
// the reason when one is missing or lacks a function. Every other call here needs it first.
bool load(std::string& error);
// The table; only after load() succeeded.
const Api& api();

}  // namespace host::ff
