"""Sound synthesis primitives and byte-stable Ogg Vorbis encoding."""

import io
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100
OGG_SERIAL = "12345"


def t_axis(dur):
    return np.arange(int(round(dur * SR))) / SR


def env_adsr(n, a=0.005, d=0.1, s=0.6, r=0.05, hold=None):
    """Attack-decay-sustain-release envelope over n samples; the release takes the last r s."""
    t = np.arange(n) / SR
    dur = n / SR
    e = np.where(t < a, t / max(a, 1e-9), s + (1 - s) * np.exp(-(t - a) / max(d, 1e-9)))
    rel = np.clip((dur - t) / max(r, 1e-9), 0, 1)
    return e * rel


def exp_decay(n, tau):
    return np.exp(-np.arange(n) / SR / tau)


def chirp(f0, f1, dur, curve="exp"):
    """Phase of a sweep from f0 to f1 Hz."""
    n = int(round(dur * SR))
    if curve == "exp":
        f = f0 * (f1 / f0) ** (np.arange(n) / max(n - 1, 1))
    else:
        f = np.linspace(f0, f1, n)
    return 2 * np.pi * np.cumsum(f) / SR


def noise(n, seed):
    return np.random.RandomState(seed).uniform(-1, 1, n)


def fft_filter(x, lo=None, hi=None, order=2):
    """Zero-phase band filter by FFT: Butterworth-like magnitude with corners lo/hi Hz."""
    n = len(x)
    m = 1 << int(np.ceil(np.log2(max(n, 2))))
    X = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1 / SR)
    g = np.ones_like(f)
    if hi is not None:
        g /= np.sqrt(1 + (f / hi) ** (2 * order))
    if lo is not None:
        g *= 1 / np.sqrt(1 + (lo / np.maximum(f, 1e-3)) ** (2 * order))
    return np.fft.irfft(X * g, m)[:n]


def resample(x, sr_in, sr_out=SR):
    """Band-limited resampling by FFT zero-padding (ratio must be rational simple)."""
    n_out = int(round(len(x) * sr_out / sr_in))
    X = np.fft.rfft(x)
    Y = np.zeros(n_out // 2 + 1, dtype=complex)
    k = min(len(X), len(Y))
    Y[:k] = X[:k]
    return np.fft.irfft(Y, n_out) * (n_out / len(x))


def mix_at(buf, sig, start):
    """Add sig into buf from sample index start (clipped to the buffer)."""
    start = int(start)
    if start >= len(buf):
        return
    s0 = max(0, -start)
    end = min(len(buf), start + len(sig))
    if end > start + s0:
        buf[start + s0:end] += sig[s0:end - start]


def db(x):
    return 20 * np.log10(max(x, 1e-12))


def rms(x):
    return float(np.sqrt(np.mean(np.square(x))))


def normalize_peak(x, peak_db=-1.5):
    p = np.max(np.abs(x))
    return x * (10 ** (peak_db / 20) / p) if p > 0 else x


def limit(x, ceiling_db=-1.5, block=128):
    """Peak limiter: a gain curve from block peaks, taken as the minimum over the
    neighbouring blocks and interpolated, so that the gain is down before a peak
    arrives and recovers smoothly."""
    ceil = 10 ** (ceiling_db / 20)
    mono = np.abs(x) if x.ndim == 1 else np.max(np.abs(x), axis=1)
    nb = (len(mono) + block - 1) // block
    pad = np.zeros(nb * block)
    pad[:len(mono)] = mono
    peaks = pad.reshape(nb, block).max(axis=1)
    g = np.minimum(1.0, ceil / np.maximum(peaks, 1e-9))
    for k in (1, 2, 3):
        g = np.minimum(g, np.minimum(np.roll(g, k), np.roll(g, -k)))
    # smooth recovery: moving average of a few blocks, then never above the hard need
    kern = np.ones(9) / 9
    gs = np.convolve(np.pad(g, 4, mode="edge"), kern, mode="valid")
    g = np.minimum(g, gs)
    centres = (np.arange(nb) + 0.5) * block
    gain = np.interp(np.arange(len(mono)), centres, g)
    y = x * (gain if x.ndim == 1 else gain[:, None])
    # any sample still over the ceiling is gently clipped
    return np.clip(y, -ceil, ceil) if np.max(np.abs(y)) > ceil else y


def master(x, target_rms_db=-16.0, ceiling_db=-2.0):
    """Bring a music track to the target loudness with its peaks under the ceiling."""
    for _ in range(6):
        x = x * (10 ** (target_rms_db / 20) / rms(x))
        x = limit(x, ceiling_db)
    return x


def wav_bytes(x):
    x = np.asarray(x, dtype=np.float64)
    ch = 1 if x.ndim == 1 else x.shape[1]
    pcm = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2")
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(ch)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())
    return buf.getvalue()


def ogg_bytes(x, quality=4):
    """Encode with oggenc at a fixed quality and a fixed stream serial, no comments."""
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.wav"), os.path.join(d, "out.ogg")
        with open(src, "wb") as f:
            f.write(wav_bytes(x))
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", OGG_SERIAL, "-o", dst, src],
                       check=True)
        with open(dst, "rb") as f:
            return f.read()


def espeak(text, voice="en-us", speed=150, pitch=50, amplitude=150):
    """Speech from espeak-ng, resampled to 44.1 kHz mono floats."""
    out = subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch),
                          "-a", str(amplitude), "--stdout", text],
                         check=True, stdout=subprocess.PIPE).stdout
    with wave.open(io.BytesIO(out)) as w:
        sr = w.getframerate()
        pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    x = pcm / 32768.0
    nz = np.nonzero(np.abs(x) > 0.01)[0]
    if len(nz):
        x = x[max(nz[0] - 200, 0):nz[-1] + 400]
    return resample(x, sr, SR)
