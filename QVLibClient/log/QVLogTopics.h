#pragma once
// Exported level settings. Each is read at each use, so a change takes
// effect on the next line. Written on one thread at a time (start-up,
// tests); read from any thread.
//
// Topic levels: the level argument of the diagnostic lines of one topic.
// All are 0 (NONE), so those lines fall below every destination's lowest
// level and are dropped by the gate unless a topic is raised.

#include <cstdint>

extern int32_t LOWEST_NETWORK_LOG_LEVEL; // 4
extern int32_t IMMEDIATE_FLUSH_LOG_NETWORK_LEVEL; // 5
extern int32_t LOWEST_ASSERT_LOG_LEVEL; // 7
extern int32_t LOG_DEFAULT; // 1: QVLog::Log without a level
extern int32_t LOWEST_LOG_LEVEL; // 3
extern int32_t IMMEDIATE_FLUSH_LOG_LEVEL; // 5
extern int32_t LOG_THREAD_LIFETIME; // 4
extern int32_t LOG_DATA_DISPLAY_SUMMARY; // 4

extern int32_t LOG_CONTROL_TRACE;
extern int32_t LOG_KEYPRESS_TRACE;
extern int32_t LOG_METRICS;
extern int32_t LOG_VIDEO_DECODER_LONGWINDED;
extern int32_t LOG_VIDEO_DECODER_SUMMARY;
extern int32_t LOG_SHOW_OUTPUT_PACKETS;
extern int32_t LOG_RTP_HANDSHAKE_DEBUG;
extern int32_t LOG_SOURCE_FRAME_GENERATION;
extern int32_t LOG_RTP_PACKETS;
extern int32_t LOG_VBLANK_LAG;
extern int32_t LOG_VIDEO_LAG;
extern int32_t LOG_VIDEO_LAG_LONGWINDED;
extern int32_t LOG_INPUT_LAG;
extern int32_t LOG_INPUT_LAG_LIVE;
extern int32_t LOG_AUDIO_LAG;
extern int32_t LOG_AUDIO_LAG_DETAILS;
extern int32_t LOG_RTP_STATUS;
extern int32_t LOG_INCOMING_INPUT;
extern int32_t LOG_CONTROLS_SENT;
extern int32_t LOG_CONTROLS_MAPPED;
extern int32_t LOG_HOST_CONTROLS;
extern int32_t LOG_INTERNAL_TESTCARD;
extern int32_t LOG_FOCUS;
extern int32_t LOG_CONNECTION_THREAD;
extern int32_t LOG_ENGINE_EVENTS;
extern int32_t LOG_THREAD_BLOCKERS;
extern int32_t LOG_DATA_DISPLAY;
extern int32_t LOG_CONNECTION_QUALITY;
extern int32_t LOG_CIRCULAR_BUFFER_TRACE;
extern int32_t LOG_ENGINE_TRACE;
extern int32_t LOG_AUDIO_PACKET_TRACE;
extern int32_t LOG_CONTROLLER_READ;
extern int32_t LOG_CONTROLLER_TRACE;
extern int32_t LOG_WEBVIEW_DEBUG;
extern int32_t LOG_KITE;
