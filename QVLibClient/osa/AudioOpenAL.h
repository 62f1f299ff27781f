#pragma once
// The OpenAL audio output: plays 8- or 16-bit PCM, mono or stereo, on one
// source fed from a ring of 96 buffers. A new stream format sets the ring
// and the source up again; a full ring drops the packet instead of waiting,
// so the engine thread never blocks here and the ring bounds the latency.
//
// Threads as CQVAudioBase: streaming and Stop on the engine thread. Uses the
// default output device and makes its context current for the process at
// construction; without a device or context it is still made, logs OpenAL
// errors and plays nothing.

#include <AL/al.h>
#include <AL/alc.h>

#include "osa/QVAudioBase.h"

class AudioOpenAL : public CQVAudioBase {
public:
    static constexpr int RING_SIZE = 96;

    AudioOpenAL();
    ~AudioOpenAL() override;

    // Stops the source when it plays; the next buffer starts it again.
    void Stop() override;
    // False when the buffer was dropped: ring full, or a format the output
    // refuses (bits other than 8 and 16, channel counts other than 1 and 2).
    bool StreamAudioBody(int stream, const CAudioBuffer* buffer) override;

    // How many of the first `processed` buffers one call may return from
    // returnIndex without wrapping past the end of the ring.
    static int ReturnableCount(int returnIndex, int processed);

    // State read by tests and diagnostics (engine thread).
    bool HasDevice() const { return m_device != nullptr; }
    bool HasContext() const { return m_context != nullptr; }
    ALCdevice* GetDevice() const { return m_device; }
    ALuint GetSource() const { return m_source; }
    ALenum GetFormat() const { return m_format; }
    int GetBytesPerSample() const { return m_bytesPerSample; }
    int GetChannels() const { return m_channels; }
    int GetSampleRate() const { return m_sampleRate; }
    int GetFillIndex() const { return m_fillIndex; }
    int GetReturnIndex() const { return m_returnIndex; }
    // AL_BUFFERS_QUEUED of the source, 0 without one.
    int GetQueuedCount();

private:
    bool StartDecoder();
    bool StopDecoder();
    // Stops, empties and deletes the source and the ring (format change and
    // destruction).
    void ReleaseSourceAndBuffers();
    // Logs a pending OpenAL error with the reporting function and line.
    static bool CheckALError(const char* function, int line);

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    ALuint m_source = 0;
    ALenum m_format = -1;
    int m_bytesPerSample = -1;
    int m_channels = -1;
    int m_sampleRate = -1;
    ALuint m_buffers[RING_SIZE] = {};
    int m_fillIndex = -1;
    int m_returnIndex = -1;
    bool m_buffersGenerated = false;
    // The last refused format, so a stream of them logs once.
    int m_refusedChannels = -1;
    int m_refusedBits = -1;
};
