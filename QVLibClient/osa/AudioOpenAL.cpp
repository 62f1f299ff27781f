#include "osa/AudioOpenAL.h"

#include <cstring>

#include "coder/DataBuffer.h"
#include "log/QVLog.h"

#define AL_CHECK() CheckALError(__PRETTY_FUNCTION__, __LINE__)

namespace {
const char* ALErrorName(ALenum code) {
    switch (code) {
    case AL_NO_ERROR: return "AL_NO_ERROR";
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "UNKNOWN AL error";
    }
}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
} // namespace

CQVAudioBase* CQVAudioBase::create() {
    QVLogLine(IMPORTANT, "OpenAL Audio object created");
    return new AudioOpenAL();
}

AudioOpenAL::AudioOpenAL() {
    m_bMuted = true;
    m_bFirstPacketReceived = false;
    m_device = alcOpenDevice(nullptr);
    if (m_device != nullptr) {
        m_context = alcCreateContext(m_device, nullptr);
        if (m_context != nullptr)
            alcMakeContextCurrent(m_context);
        ALCenum alcError = alcGetError(m_device);
        if (alcError != ALC_NO_ERROR)
            QVLogLine(ERROR, "AudioOpenAL: OpenAL context error 0x%04x", static_cast<unsigned>(alcError));
    } else {
        QVLogLine(ERROR, "AudioOpenAL: no OpenAL output device could be opened");
    }
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        QVLogLine(ERROR, "AL ERROR: OpenAL error 0x%04x:%s In File:%s\n", static_cast<unsigned>(error),
                  ALErrorName(error), BaseName(__FILE__));
}

AudioOpenAL::~AudioOpenAL() {
    StopDecoder();
    if (m_source != 0) {
        alDeleteSources(1, &m_source);
        AL_CHECK();
        m_source = 0;
    }
    if (m_context != nullptr) {
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device != nullptr) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
    QVLogLine(IMPORTANT, "Destroyed OpenAL");
}

bool AudioOpenAL::CheckALError(const char* function, int line) {
    ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    QVLogLine(ERROR, "[%s] (%d): OpenAL error 0x%04x:%s", function, line, static_cast<unsigned>(error),
              ALErrorName(error));
    return false;
}

int AudioOpenAL::ReturnableCount(int returnIndex, int processed) {
    if (processed <= 0 || returnIndex < 0 || returnIndex >= RING_SIZE)
        return 0;
    int room = RING_SIZE - returnIndex;
    return processed < room ? processed : room;
}

int AudioOpenAL::GetQueuedCount() {
    if (m_source == 0)
        return 0;
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    AL_CHECK();
    return queued;
}

bool AudioOpenAL::StartDecoder() {
    alGenBuffers(RING_SIZE, m_buffers);
    m_buffersGenerated = AL_CHECK();
    alGenSources(1, &m_source);
    AL_CHECK();
    m_fillIndex = 0;
    m_returnIndex = 0;
    alSourcei(m_source, AL_LOOPING, AL_FALSE);
    AL_CHECK();
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    AL_CHECK();
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    AL_CHECK();
    return true;
}

void AudioOpenAL::Stop() {
    // Nothing was ever played: no source to ask (and no errors to log).
    if (m_source == 0)
        return;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    AL_CHECK();
    if (state == AL_PLAYING) {
        alSourceStop(m_source);
        AL_CHECK();
    }
}

bool AudioOpenAL::StopDecoder() {
    Stop();
    if (m_source != 0) {
        ALint queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        AL_CHECK();
        for (ALint i = 0; i < queued; ++i) {
            ALuint name = 0;
            alSourceUnqueueBuffers(m_source, 1, &name);
            AL_CHECK();
        }
        alSourcei(m_source, AL_BUFFER, 0);
        AL_CHECK();
    }
    if (m_buffersGenerated) {
        alDeleteBuffers(RING_SIZE, m_buffers);
        AL_CHECK();
        std::memset(m_buffers, 0, sizeof(m_buffers));
        m_buffersGenerated = false;
    }
    m_fillIndex = 0;
    m_returnIndex = 0;
    m_bytesPerSample = -1;
    m_channels = -1;
    m_sampleRate = -1;
    QVLogLine(IMPORTANT, "AudioOpenAL Stopped Decoding");
    return true;
}

void AudioOpenAL::ReleaseSourceAndBuffers() {
    if (m_source == 0 && !m_buffersGenerated)
        return;
    StopDecoder();
    if (m_source != 0) {
        alDeleteSources(1, &m_source);
        AL_CHECK();
        m_source = 0;
    }
}

// Engine thread.
bool AudioOpenAL::StreamAudioBody(int, const CAudioBuffer* buffer) {
    if (buffer == nullptr)
        return false;
    const CAudioBufferInfo& info = buffer->GetInfo();
    const int sampleRate = static_cast<int>(info.samplesPerSecond);
    const int channels = static_cast<int>(info.channels);
    const int bits = static_cast<int>(info.bitsPerSample);

    if (sampleRate != m_sampleRate || channels != m_channels || bits != m_bytesPerSample * 8) {
        // OpenAL has mono and stereo in 8 and 16 bits only: anything else
        // would be played as noise, so the buffer is refused.
        if ((bits != 8 && bits != 16) || channels < 1 || channels > 2) {
            if (channels != m_refusedChannels || bits != m_refusedBits) {
                QVLogLine(ERROR, "Audio: unsupported format refused: hz:%d chans:%d bits:%d", sampleRate, channels,
                          bits);
                m_refusedChannels = channels;
                m_refusedBits = bits;
            }
            return false;
        }
        m_refusedChannels = -1;
        m_refusedBits = -1;
        // The old source and ring go first, so a format change leaks neither
        // and no buffer of the old format plays on.
        ReleaseSourceAndBuffers();
        m_sampleRate = sampleRate;
        m_bytesPerSample = bits / 8;
        m_channels = channels;
        if (bits != 16)
            QVLogLine(WARNING, "Audio: 8bit audio is deprecated:%d", bits);
        if (channels == 1)
            m_format = m_bytesPerSample == 2 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
        else
            m_format = m_bytesPerSample == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
        QVLogLine(IMPORTANT, "Audio: hz:%d chans:%d bits:%d fmt:%d", sampleRate, channels, bits,
                  static_cast<int>(m_format));
        StartDecoder();
    }

    ALint state = 0;
    ALint queued = 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    AL_CHECK();
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    AL_CHECK();
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    AL_CHECK();

    int returned = 0;
    const int returnable = ReturnableCount(m_returnIndex, processed);
    if (returnable > 0) {
        ALuint names[RING_SIZE];
        alSourceUnqueueBuffers(m_source, returnable, names);
        if (AL_CHECK()) {
            returned = returnable;
            m_returnIndex += returned;
            if (m_returnIndex >= RING_SIZE)
                m_returnIndex = 0;
        }
    }

    // A source that ran dry has processed all it holds, and alSourcePlay
    // would play every buffer still queued again from the start: at the
    // ring end that replays stale sound, so the rest come back too.
    if (state != AL_PLAYING && returned == returnable && processed > returned) {
        int rest = ReturnableCount(m_returnIndex, processed - returned);
        if (rest > 0) {
            ALuint names[RING_SIZE];
            alSourceUnqueueBuffers(m_source, rest, names);
            if (AL_CHECK()) {
                returned += rest;
                m_returnIndex += rest;
                if (m_returnIndex >= RING_SIZE)
                    m_returnIndex = 0;
            }
        }
    }

    // The buffers just returned are free again: only what is still queued
    // can fill the ring.
    const int stillQueued = queued - returned;
    if (stillQueued >= RING_SIZE) {
        QVLogLine(WARNING, "Audio overloaded.  Dropping audio packet: %d %d", static_cast<int>(queued),
                  static_cast<int>(processed));
        if (state != AL_PLAYING) {
            alSourcePlay(m_source);
            AL_CHECK();
        }
        return false;
    }

    ALuint target = m_buffers[m_fillIndex];
    alBufferData(target, m_format, buffer->GetData(), static_cast<ALsizei>(buffer->GetDataSize()), m_sampleRate);
    AL_CHECK();
    alSourceQueueBuffers(m_source, 1, &target);
    AL_CHECK();
    if (state != AL_PLAYING) {
        alSourcePlay(m_source);
        AL_CHECK();
    }
    m_fillIndex = m_fillIndex + 1 >= RING_SIZE ? 0 : m_fillIndex + 1;
    return true;
}
