#pragma once
// The volume scale of the platform API, 0..255, as a linear gain.
//
// The curve is 40 * log10(v / 255) dB, that is gain = (v / 255)^2: 255 is full, 127 is about
// -12 dB (clearly quieter, nowhere near silent), 64 about -24 dB, 16 about -48 dB; 0 or less is
// silent and anything above 255 plays at full volume.
namespace platform::audio {

inline float VolumeToGain(int volume) {
    if (volume <= 0) return 0.0f;
    if (volume >= 255) return 1.0f;
    const float v = static_cast<float>(volume) / 255.0f;
    return v * v;
}

}  // namespace platform::audio
