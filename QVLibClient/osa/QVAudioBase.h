#pragma once
// The audio output of a streaming session: owns the muted state and the
// first-packet flag and routes each decoded PCM buffer either to the real
// output (StreamAudioBody) or to the discard slot (DiscardAudio).
//
// Threads: StreamAudio, StreamAudioBody and Stop run on the engine thread;
// mute, unmute and WasAudioReceived on the user interface thread; the
// destructor on the thread that shuts the session down, after the engine has
// dropped its pointer. The object has no lock of its own: the engine client
// guards its pointer with the many-readers lock "ClientAudioTarget". The two
// flags cross threads and are atomic; a buffer that arrives while the muted
// state changes is either played or discarded.
//
// Built in the qv_audio target (this folder), which links OpenAL; code that
// only calls StreamAudio links qv_audio too.

#include <atomic>

class CAudioBuffer;
class CAudioBufferInfo;

class CQVAudioBase {
public:
    CQVAudioBase() = default;
    virtual ~CQVAudioBase() = default;
    CQVAudioBase(const CQVAudioBase&) = delete;
    CQVAudioBase& operator=(const CQVAudioBase&) = delete;

    // Stops playing; the next buffer starts the output again.
    virtual void Stop() = 0;
    // True once any buffer has reached StreamAudio (also while muted).
    virtual bool WasAudioReceived() { return m_bFirstPacketReceived; }
    // Muting twice (or unmuting twice) logs at INFO and changes nothing.
    virtual void mute();
    virtual void unmute();
    // Plays one buffer of PCM (format in the buffer's CAudioBufferInfo);
    // false when the buffer was dropped. The stream number is not used by
    // the OpenAL output.
    virtual bool StreamAudioBody(int stream, const CAudioBuffer* buffer) = 0;
    // Takes a buffer while muted; the base does nothing and returns true.
    virtual bool DiscardAudio(int stream, const CAudioBufferInfo* format);

    // The engine client's entry for every decoded buffer (engine thread).
    // Sets the first-packet flag, then discards while muted (true) or plays.
    bool StreamAudio(int stream, const CAudioBuffer* buffer);

    // The base starts unmuted; AudioOpenAL starts muted and the native
    // client unmutes it when the game view is shown.
    bool IsMuted() const { return m_bMuted; }

    // Logs "OpenAL Audio object created" and makes an AudioOpenAL, which
    // starts muted. Never null; the caller owns it and deletes it through
    // the virtual destructor. Without an output device the object is still
    // made and plays nothing.
    static CQVAudioBase* create();

protected:
    std::atomic<bool> m_bMuted{false};
    std::atomic<bool> m_bFirstPacketReceived{false};
};
