// Fixed integer BT.601 conversion of planar YUV into RGBA (alpha 255), used
// by the H.264 stage on the thread that owns its coder; no state, so any
// thread may call it.
#pragma once

#include <cstdint>

// Limited range (Y 16..235) or, with fullRange, JPEG-range Y and chroma
// (YUVJ). chromaShift 1: chroma planes at half width and height (4:2:0); 0: at
// full size; larger shifts divide further (slow path); negative converts
// nothing. Writes width x height pixels at out with outStride bytes a row and
// nothing outside them; reads only the samples those pixels use. Strides may
// be negative (bottom-up planes). Each channel is (sum + 128) >> 8 clamped to
// 0..255 with D = U - 128, E = V - 128 and, limited: C = 298 (Y - 16),
// R = C + 409 E, G = C - 100 D - 208 E, B = C + 516 D; full: C = 256 Y,
// R = C + 359 E, G = C - 88 D - 183 E, B = C + 454 D.
void ConvertYUVToRGBA(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                      int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride);

// ConvertYUVToRGBA takes the widest vector path the CPU has, chosen once at
// run time: AVX2 (32 pixels a step), else SSE2 (16), else the portable one.
// Each gives the same bytes; these two name a path, for the tests and for
// measuring it.
void ConvertYUVToRGBASSE2(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                          int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride);
void ConvertYUVToRGBAScalar(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
                            int width, int height, int chromaShift, bool fullRange, uint8_t* out, int outStride);
// "AVX2", "SSE2" or "none": the path ConvertYUVToRGBA takes here.
const char* YUVToRGBAVectorPath();
