#include "platform/tone_output.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

namespace velmora::platform {

namespace {

/// Writes `sample` (-1..1) in the device's sample format.
char* putSample(char* out, float sample, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: {
        const auto value = static_cast<quint8>(128 + static_cast<int>(sample * 127.0F));
        std::memcpy(out, &value, sizeof value);
        return out + sizeof value;
    }
    case QAudioFormat::Int16: {
        const auto value = static_cast<qint16>(sample * 32767.0F);
        std::memcpy(out, &value, sizeof value);
        return out + sizeof value;
    }
    case QAudioFormat::Int32: {
        const auto value = static_cast<qint32>(static_cast<double>(sample) * 2147483647.0);
        std::memcpy(out, &value, sizeof value);
        return out + sizeof value;
    }
    default:
        std::memcpy(out, &sample, sizeof sample);
        return out + sizeof sample;
    }
}

}  // namespace

bool audioOutputAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

ToneOutput::ToneOutput(QObject* parent) : QIODevice(parent) {}

ToneOutput::~ToneOutput()
{
    stop();
}

bool ToneOutput::start()
{
    if (m_sink) {
        return true;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return false;
    }
    m_format = device.preferredFormat();
    if (m_format.sampleFormat() == QAudioFormat::Unknown || m_format.sampleRate() <= 0) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_tones.emplace(static_cast<std::uint32_t>(m_format.sampleRate()));
    }
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    m_sink->setBufferSize(m_format.bytesForDuration(qint64{kBufferMs} * 1000));
    open(QIODevice::ReadOnly);
    m_sink->start(this);
    if (m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void ToneOutput::stop()
{
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    close();
    std::lock_guard lock(m_mutex);
    m_tones.reset();
}

void ToneOutput::playTone(std::uint32_t value, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_tones) {
        m_tones->start(value, count);
    }
}

qint64 ToneOutput::readData(char* data, qint64 maxSize)
{
    // Silence while no tone sounds keeps the stream running, so the next
    // tone starts without the device waking up first.
    const int frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0) {
        return 0;
    }
    const auto frames = static_cast<std::size_t>(maxSize / frameBytes);
    m_mono.resize(frames);
    {
        std::lock_guard lock(m_mutex);
        if (m_tones) {
            m_tones->render(m_mono);
        } else {
            std::fill(m_mono.begin(), m_mono.end(), 0.0F);
        }
    }
    char* out = data;
    const int channels = m_format.channelCount();
    for (float sample : m_mono) {
        for (int c = 0; c < channels; ++c) {
            out = putSample(out, sample, m_format.sampleFormat());
        }
    }
    return static_cast<qint64>(frames) * frameBytes;
}

}  // namespace velmora::platform
