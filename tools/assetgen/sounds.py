"""Sound effects and voice cues."""

import numpy as np

from audio import (SR, chirp, env_adsr, espeak, exp_decay, fft_filter, mix_at, noise,
                   normalize_peak, ogg_bytes, t_axis)

Q_FX = 4


def bell(freq, dur, tau=0.35, bright=1.0):
    t = t_axis(dur)
    x = np.zeros_like(t)
    for ratio, amp, tr in ((1.0, 1.0, 1.0), (2.0, 0.45 * bright, 0.6), (3.01, 0.25 * bright, 0.4),
                           (4.2, 0.18 * bright, 0.25), (5.43, 0.1 * bright, 0.18)):
        x += amp * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t / (tau * tr))
    x *= np.clip(t / 0.002, 0, 1)
    return x


def bubble(f0, dur=0.07, rise=1.8, tau=0.03):
    """A single bubble: a sine whose pitch rises as it decays."""
    n = int(dur * SR)
    ph = chirp(f0, f0 * rise, dur)
    return np.sin(ph) * np.exp(-np.arange(n) / SR / tau) * np.clip(np.arange(n) / 40, 0, 1)


def combo(k):
    """Combo chime k (1..10): one step up a major scale per combo, from E5."""
    steps = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16]
    f = 659.26 * 2 ** (steps[k - 1] / 12)
    x = bell(f, 0.6, tau=0.3) + 0.5 * bell(f * 2, 0.6, tau=0.12)
    x += 0.25 * np.concatenate([np.zeros(int(0.05 * SR)), bell(f * 1.5, 0.55, tau=0.2)])
    return normalize_peak(x, -3.0)


def babble():
    """A falling run of bubbles: the number went down."""
    buf = np.zeros(int(0.7 * SR))
    rng = np.random.RandomState(3)
    for i in range(11):
        f = 1400 * 0.86 ** i * rng.uniform(0.9, 1.1)
        mix_at(buf, bubble(f, 0.09, rise=1.5, tau=0.035) * (1 - i / 14), i * 0.05 * SR)
    return normalize_peak(buf * env_adsr(len(buf), 0.001, 1, 1, 0.1), -3.0)


def spread():
    """A burst splash: a noise wash with bubbles."""
    n = int(0.75 * SR)
    t = np.arange(n) / SR
    wash = fft_filter(noise(n, 5), lo=500, hi=6000) * np.exp(-t / 0.12) * np.clip(t / 0.003, 0, 1)
    hiss = fft_filter(noise(n, 6), lo=3000) * np.exp(-t / 0.25) * 0.3
    buf = wash + hiss
    rng = np.random.RandomState(9)
    for i in range(14):
        mix_at(buf, 0.5 * bubble(rng.uniform(500, 1600), 0.08, rise=2.0, tau=0.03),
               rng.uniform(0.02, 0.45) * SR)
    thump = np.sin(chirp(180, 60, 0.2)) * exp_decay(int(0.2 * SR), 0.06)
    mix_at(buf, 0.8 * thump, 0)
    return normalize_peak(buf, -2.0)


def water():
    """A single water drop; the title also plays it at a quarter to twice the pitch."""
    n = int(0.32 * SR)
    ph = chirp(700, 1900, 0.32)
    x = np.sin(ph) * exp_decay(n, 0.07) * np.clip(np.arange(n) / 30, 0, 1)
    x += 0.25 * np.sin(ph * 2.01) * exp_decay(n, 0.03)
    click = fft_filter(noise(n, 2), lo=2000) * exp_decay(n, 0.003) * 0.4
    return normalize_peak(x + click, -3.0)


def startcount():
    t = t_axis(0.28)
    x = (np.sin(2 * np.pi * 880 * t) + 0.3 * np.sin(2 * np.pi * 1760 * t)
         + 0.1 * np.sign(np.sin(2 * np.pi * 880 * t)))
    return normalize_peak(x * env_adsr(len(t), 0.004, 0.08, 0.6, 0.06), -3.0)


def voice(text, pitch, speed=140, voice="en-us+f3"):
    v = espeak(text, voice=voice, speed=speed, pitch=pitch)
    v = fft_filter(v, lo=120, hi=9000)
    # a short bright room: two quiet echoes
    out = np.zeros(len(v) + int(0.2 * SR))
    mix_at(out, v, 0)
    mix_at(out, 0.25 * v, 0.06 * SR)
    mix_at(out, 0.12 * v, 0.13 * SR)
    return out / np.max(np.abs(out))


def start_call():
    """"Start!" over a rising chord stab."""
    v = voice("Start!", 70, speed=150)
    buf = np.zeros(int(0.25 * SR) + len(v) + int(0.3 * SR))
    for i, semi in enumerate((0, 4, 7, 12)):
        mix_at(buf, 0.22 * bell(523.25 * 2 ** (semi / 12), 0.9, tau=0.25), i * 0.03 * SR)
    mix_at(buf, v * 0.95, 0.12 * SR)
    return normalize_peak(buf, -1.5)


def brass(freq, dur, vib=True):
    t = t_axis(dur)
    f = freq * (1 + (0.006 * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0, 1)
                     if vib else 0))
    ph = 2 * np.pi * np.cumsum(f) / SR
    x = sum((0.8 ** k) * np.sin(k * ph) for k in range(1, 9))
    return x * env_adsr(len(t), 0.03, 0.15, 0.75, 0.12)


def fanfare_voice():
    """Mission-clear fanfare with the call "You make Pelmark!"."""
    bpm = 160
    beat = 60 / bpm
    notes = [(0, 0.5, [60, 64, 67, 72]), (0.5, 0.5, [60, 64, 67, 72]),
             (1, 0.5, [60, 64, 67, 72]), (1.5, 1.5, [65, 69, 72, 77]),
             (3, 0.5, [67, 71, 74, 79]), (3.5, 2.5, [72, 76, 79, 84])]
    buf = np.zeros(int(4.2 * SR))
    for b, d, chord in notes:
        for k, m in enumerate(chord):
            f = 440 * 2 ** ((m - 69) / 12)
            mix_at(buf, 0.16 * brass(f, d * beat * 0.95), b * beat * SR)
    # cymbal on the last chord
    n = int(1.6 * SR)
    cym = fft_filter(noise(n, 12), lo=5000) * exp_decay(n, 0.5)
    mix_at(buf, 0.25 * cym, 3.5 * beat * SR)
    v = voice("You make, Pelmark!", 65, speed=155)
    mix_at(buf, 0.8 * v, 1.9 * SR)
    return normalize_peak(buf, -1.5)


def gameend():
    """A referee's whistle: two blasts with a trill."""
    buf = np.zeros(int(1.3 * SR))
    for start, dur in ((0.0, 0.28), (0.38, 0.75)):
        t = t_axis(dur)
        f = 2900 * (1 + 0.03 * np.sign(np.sin(2 * np.pi * 28 * t)) * 0.5)
        ph = 2 * np.pi * np.cumsum(f) / SR
        tone = np.sin(ph) + 0.2 * np.sin(2 * ph)
        breath = fft_filter(noise(len(t), int(start * 10) + 40), lo=2000, hi=5000) * 0.35
        mix_at(buf, (tone + breath) * env_adsr(len(t), 0.01, 0.1, 0.8, 0.05), start * SR)
    return normalize_peak(buf, -2.0)


def snare_hit(seed, amp=1.0, dur=0.18):
    n = int(dur * SR)
    t = np.arange(n) / SR
    rattle = fft_filter(noise(n, seed), lo=1800, hi=9000) * np.exp(-t / 0.06)
    body = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.03)
    return amp * (rattle + 0.6 * body) * np.clip(t / 0.001, 0, 1)


def drumroll():
    """A snare roll of 2.33 s (140 frames), rising, stopping just before the reveal."""
    length = 140 / 60
    buf = np.zeros(int((length + 0.15) * SR))
    rng = np.random.RandomState(17)
    t = 0.0
    i = 0
    while t < length - 0.02:
        amp = 0.25 + 0.75 * (t / length) ** 1.5
        amp *= 0.85 if i % 2 else 1.0
        mix_at(buf, snare_hit(100 + i, amp * rng.uniform(0.9, 1.05), 0.12), t * SR)
        t += 1 / 26.0 * rng.uniform(0.95, 1.05)
        i += 1
    return normalize_peak(buf, -1.5)


def dan():
    """The reveal hit: kick, crash and a bright orchestral chord."""
    n = int(1.6 * SR)
    t = np.arange(n) / SR
    kick = np.sin(chirp(120, 40, 1.6)) * np.exp(-t / 0.25)
    crash = fft_filter(noise(n, 33), lo=3000) * np.exp(-t / 0.6) * 0.5
    chord = np.zeros(n)
    for m in (48, 60, 64, 67, 72):
        chord += 0.15 * brass(440 * 2 ** ((m - 69) / 12), 1.6, vib=False)
    x = kick + crash + chord * np.exp(-t / 0.7)
    return normalize_peak(x, -1.0)


def child():
    """Children cheering: a crowd of high voices with clapping."""
    n = int(2.8 * SR)
    buf = np.zeros(n)
    rng = np.random.RandomState(44)
    words = ["Yay!", "Hooray!", "Wow!", "Yeah!", "Yay!", "Hooray!", "Woo!", "Yeah!"]
    voices = ["en-us+f2", "en-us+f3", "en-us+f4", "en-gb+f2", "en-us+f5", "en-gb+f3",
              "en-us+f1", "en-gb+f4"]
    for i, (w, vo) in enumerate(zip(words, voices)):
        v = espeak(w, voice=vo, speed=int(rng.randint(150, 200)), pitch=int(rng.randint(80, 99)))
        # children: everything a little higher
        v = np.interp(np.arange(0, len(v), 1.18), np.arange(len(v)), v)
        mix_at(buf, 0.35 * v / np.max(np.abs(v)) * rng.uniform(0.6, 1.0),
               rng.uniform(0.0, 0.5) * SR)
    for k in range(60):
        c = fft_filter(noise(int(0.03 * SR), 500 + k), lo=900, hi=5000)
        c *= exp_decay(len(c), 0.008)
        mix_at(buf, 0.25 * c * rng.uniform(0.4, 1), rng.uniform(0.1, 2.3) * SR)
    buf *= np.clip((2.8 - np.arange(n) / SR) / 0.6, 0, 1)
    return normalize_peak(buf, -1.5)


def all_sounds():
    s = {}
    for k in range(1, 11):
        s["sound/combo_%02d.ogg" % k] = (lambda k=k: ogg_bytes(combo(k), Q_FX))
    s.update({
        "sound/babble.ogg": lambda: ogg_bytes(babble(), Q_FX),
        "sound/spread.ogg": lambda: ogg_bytes(spread(), Q_FX),
        "sound/water.ogg": lambda: ogg_bytes(water(), Q_FX),
        "sound/startcount.ogg": lambda: ogg_bytes(startcount(), Q_FX),
        "sound/start!!.ogg": lambda: ogg_bytes(start_call(), Q_FX),
        "sound/youmakepelmark!!.ogg": lambda: ogg_bytes(fanfare_voice(), Q_FX),
        "sound/gameend.ogg": lambda: ogg_bytes(gameend(), Q_FX),
        "sound/drumroll.ogg": lambda: ogg_bytes(drumroll(), Q_FX),
        "sound/dan.ogg": lambda: ogg_bytes(dan(), Q_FX),
        "sound/child.ogg": lambda: ogg_bytes(child(), Q_FX),
    })
    return s
