// CQVDisplayBase: the display target the client engine draws into, and the
// kinds of picture it is given. The native client implements DrawScreen.
//
// Threads: SetFrameGeometry and DrawScreen run on the engine thread (and on
// the owner's thread while Setup shows the disconnect picture), always under
// the engine client's "ClientVideoTarget" lock. The picture passed to
// DrawScreen is reused by its producer: a target copies what it keeps
// during the call, or, for a picture written whole
// (CVideoBuffer::IsWrittenWhole), may take its bytes by exchanging storage.
#pragma once

#include "engine/QVDataDisplay.h"

#include <cstdint>

class CVideoBuffer;

// What a picture given to DrawScreen is.
enum FRAME_TYPE : int32_t {
    FRAME_TYPE_DECODED = 0, // decoded picture whose frame flag is set
    FRAME_TYPE_DISCONNECTED = 1, // the disconnect picture
    FRAME_TYPE_DECODED_NO_FLAG = 2,
};

// Transport the stream arrives on.
enum CONNECTION_PROTOCOL : int32_t {
    CONNECTION_PROTOCOL_TCP = 0,
    CONNECTION_PROTOCOL_RTP = 1,
};

// "TCP" or "RTP" ("TCP" for anything else).
const char* connectionProtocolString(CONNECTION_PROTOCOL protocol);

class CQVDisplayBase {
public:
    CQVDisplayBase() = default;
    virtual ~CQVDisplayBase() = default;

    // Stores the geometry; an aspect of 0.0 means width / height.
    virtual void SetFrameGeometry(unsigned width, unsigned height, float aspect);
    virtual void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE& type) = 0;
    // Whether a picture of a type other than the disconnect picture was shown.
    virtual bool WasVideoReceived() = 0;

    unsigned GetWidth() const { return m_uWidth; }
    unsigned GetHeight() const { return m_uHeight; }
    float GetAspect() const { return m_fAspect; }

protected:
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    float m_fAspect = 0.0f;
    // The HUD items the engine client copies in (engine thread) and the
    // overlays read (their thread); it guards itself.
    CQVDataDisplay m_dataDisplay;

public:
    CQVDataDisplay& GetDataDisplay() { return m_dataDisplay; }
};
