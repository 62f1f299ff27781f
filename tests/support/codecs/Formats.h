#pragma once
// Format records for the decode-stage tests.

#include "coder/DataBufferInfo.h"

namespace vltest {

// A width x height video format, the full frame equal to the visible one;
// decoded and data are eVideoFormat codes (VIDEO_FORMAT_CODED for a stage's
// compressed input).
inline CVideoBufferInfo VideoFormat(int width, int height, int decoded, int data) {
    CVideoBufferInfo info;
    info.width = info.fullWidth = width;
    info.height = info.fullHeight = height;
    info.decodedFormat = decoded;
    info.dataFormat = data;
    return info;
}

} // namespace vltest
