"""The five music tracks: small original compositions built from chord
progressions, seeded motifs, bass lines and drum patterns, synthesised in stereo."""

import numpy as np

from audio import SR, chirp, exp_decay, fft_filter, master, noise, ogg_bytes

# oggenc quality 0 (about 64 kbit/s for these tracks): a third smaller than 2, which a phone's network
# feels. Lengths and loop points are counted in samples and stay exactly as they were.
Q_MUSIC = 0
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- instruments

_cache = {}


def _cached(key, fn):
    if key not in _cache:
        _cache[key] = fn()
    return _cache[key]


def _env(n, a, d, s, r, tail):
    t = np.arange(n + tail) / SR
    body = n / SR
    e = np.where(t < a, t / a, s + (1 - s) * np.exp(-(t - a) / d))
    rel = np.where(t <= body, 1.0, np.exp(-(t - body) / r))
    return e * rel


def additive(freq, n, amps, a, d, s, r, vib=0.0, detune=0.0):
    tail = int(r * 5 * SR)
    m = n + tail
    t = np.arange(m) / SR
    f = freq * 2 ** (detune / 1200)
    if vib:
        ph = 2 * np.pi * np.cumsum(f * (1 + vib * np.sin(2 * np.pi * 5.2 * t)
                                        * np.clip((t - 0.2) / 0.3, 0, 1))) / SR
    else:
        ph = 2 * np.pi * f * t
    x = np.zeros(m)
    for k, amp in amps:
        if f * k < 15000 and amp:
            x += amp * np.sin(k * ph)
    return x * _env(n, a, d, s, r, tail)


def inst_lead(m, n):
    # a soft square: odd harmonics, a touch of even ones for warmth
    amps = [(k, (1.0 / k) if k % 2 else 0.12 / k) for k in range(1, 16)]
    return _cached(("lead", m, n), lambda: 0.9 * additive(hz(m), n, amps, 0.008, 0.18, 0.65,
                                                          0.07, vib=0.004))


def inst_bell(m, n):
    def make():
        f = hz(m)
        t = np.arange(n + int(0.8 * SR)) / SR
        x = (np.sin(2 * np.pi * f * t) * np.exp(-t / 0.6)
             + 0.35 * np.sin(2 * np.pi * f * 2 * t) * np.exp(-t / 0.25)
             + 0.18 * np.sin(2 * np.pi * f * 3.0 * t) * np.exp(-t / 0.12)
             + 0.08 * np.sin(2 * np.pi * f * 4.07 * t) * np.exp(-t / 0.07))
        return x * np.clip(t / 0.002, 0, 1) * np.clip((n / SR + 0.6 - t) / 0.2, 0, 1)
    return _cached(("bell", m, n), make)


def inst_pad(m, n, side):
    amps = [(k, 1.0 / k ** 1.4) for k in range(1, 14)]
    det = 7 if side else -7
    return _cached(("pad", m, n, side), lambda: additive(hz(m), n, amps, 0.12, 0.5, 0.8, 0.25,
                                                         detune=det))


def inst_bass(m, n):
    amps = [(1, 1.0), (2, 0.45), (3, 0.22), (4, 0.08)]
    return _cached(("bass", m, n), lambda: additive(hz(m), n, amps, 0.004, 0.25, 0.55, 0.04))


def drum_kit():
    def kick():
        ph = chirp(160, 45, 0.35)
        n = len(ph)
        t = np.arange(n) / SR
        x = np.sin(ph) * np.exp(-t / 0.12)
        x += 0.3 * fft_filter(noise(n, 71), lo=1500) * np.exp(-t / 0.004)
        return x

    def snare():
        n = int(0.25 * SR)
        t = np.arange(n) / SR
        return (fft_filter(noise(n, 72), lo=1500, hi=10000) * np.exp(-t / 0.07)
                + 0.7 * np.sin(2 * np.pi * 200 * t) * np.exp(-t / 0.035))

    def hat(seed, tau):
        n = int(tau * 6 * SR)
        t = np.arange(n) / SR
        return fft_filter(noise(n, seed), lo=7000) * np.exp(-t / tau)

    def crash():
        n = int(2.0 * SR)
        t = np.arange(n) / SR
        return fft_filter(noise(n, 75), lo=3500) * np.exp(-t / 0.7) * np.clip(t / 0.002, 0, 1)
    return {"k": kick(), "s": snare(), "h": hat(73, 0.025), "o": hat(74, 0.12), "c": crash()}


# ---------------------------------------------------------------- score

class Song:
    """Collects note events on stereo buses. Time is counted in 16th steps."""

    def __init__(self, bpm, key, scale=MAJOR, length_steps=None, circular=False, seed=1):
        self.step = 60.0 / bpm / 4
        self.key = key
        self.scale = scale
        self.n = int(round(length_steps * self.step * SR)) if length_steps else None
        self.circular = circular
        self.events = []
        self.rng = np.random.RandomState(seed)

    def deg(self, d):
        return self.key + self.scale[d % 7] + 12 * (d // 7)

    def at(self, steps):
        return int(round(steps * self.step * SR))

    def note(self, inst, m, start, length, vel, pan=0.0, bus="dry"):
        self.events.append((inst, m, start, length, vel, pan, bus))

    def drum(self, name, start, vel, pan=0.0):
        self.events.append(("drum", name, start, 0, vel, pan, "dry"))


def chord_degrees(root, seventh=False):
    return [root, root + 2, root + 4] + ([root + 6] if seventh else [])


RHYTHMS = [
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 3), (3, 3), (6, 2), (8, 4), (12, 2), (14, 2)],
    [(0, 4), (4, 2), (6, 2), (8, 6), (14, 2)],
    [(0, 2), (2, 2), (4, 2), (6, 2), (8, 4), (12, 4)],
    [(2, 2), (4, 2), (6, 4), (10, 2), (12, 4)],
]
CADENCE = [[(0, 4), (4, 4), (8, 8)], [(0, 2), (2, 2), (4, 12)], [(0, 3), (3, 3), (6, 10)]]


def make_motif(rng, rhythm):
    """Contour of scale steps relative to the bar's chord root."""
    cur = int(rng.choice([0, 2, 4]))
    out = []
    for onset, ln in rhythm:
        out.append((onset, ln, cur))
        cur += int(rng.choice([-2, -1, -1, 1, 1, 2, 3]))
        cur = max(-3, min(cur, 7))
    return out


def nearest_chord_tone(d, root):
    best = None
    for c in chord_degrees(root):
        for o in (-14, -7, 0, 7, 14):
            cand = c + o
            if best is None or abs(cand - d) < abs(best - d):
                best = cand
    return best


def melody(song, start_bar, chords, motifs, inst, vel, pan=0.0, base=7, cadence_every=4):
    """Realise motifs over a list of chord roots (one per bar)."""
    prev = base
    for i, root in enumerate(chords):
        bar0 = (start_bar + i) * 16
        if (i + 1) % cadence_every == 0:
            rhythm = CADENCE[(i // cadence_every) % len(CADENCE)]
            shape = [(o, ln, c) for (o, ln), c in zip(rhythm, (2, 1, 0))]
        else:
            shape = motifs[i % len(motifs)] if (i % cadence_every) != 2 else motifs[-1]
        # octave placement that keeps the line close to where it was
        first = root + shape[0][2]
        shift = min((-14, -7, 0, 7, 14), key=lambda s: abs(first + s - prev) + 0.3 * abs(
            first + s - base))
        for onset, ln, c in shape:
            d = root + c + shift
            if onset % 4 == 0:
                d = nearest_chord_tone(d, root)
            song.note(inst, song.deg(d), bar0 + onset, ln * 0.92, vel * (1.0 if onset % 4 == 0
                                                                         else 0.85), pan)
            prev = d


def pads(song, start_bar, chords, vel, octave=0, seventh=True, bus="wet"):
    for i, root in enumerate(chords):
        for j, d in enumerate(chord_degrees(root, seventh)):
            m = song.deg(d) + 12 * octave
            while m > song.key + 19:
                m -= 12
            song.note("pad", m, (start_bar + i) * 16, 16, vel, -0.6 if j % 2 else 0.6, bus)


def arps(song, start_bar, chords, vel, pattern=(0, 1, 2, 3, 2, 1, 0, 1), octave=1, every=2):
    for i, root in enumerate(chords):
        tones = [song.deg(d) + 12 * octave for d in chord_degrees(root, True)]
        for s in range(0, 16, every):
            idx = pattern[(s // every) % len(pattern)]
            song.note("bell", tones[idx % len(tones)], (start_bar + i) * 16 + s, every * 1.5,
                      vel * (1.0 if s % 4 == 0 else 0.75), 0.45, "wet")


def bass(song, start_bar, chords, vel, style="drive"):
    for i, root in enumerate(chords):
        m = song.deg(root)
        while m >= song.key - 5:
            m -= 12
        bar0 = (start_bar + i) * 16
        if style == "drive":
            pat = [(0, 0), (2, 0), (4, 12), (6, 0), (8, 0), (10, 0), (12, 12), (14, 7)]
            ln = 1.8
        elif style == "walk":
            pat = [(0, 0), (4, 7), (8, 12), (12, 7)]
            ln = 3.6
        else:
            pat = [(0, 0), (6, 0), (8, 7), (14, 0)]
            ln = 5
        for s, o in pat:
            song.note("bass", m + o, bar0 + s, ln, vel * (1.0 if s % 8 == 0 else 0.8))


DRUMS = {
    "four": {"k": [0, 4, 8, 12], "s": [4, 12], "h": [2, 6, 10, 14], "o": []},
    "rock": {"k": [0, 7, 8], "s": [4, 12], "h": [0, 2, 4, 6, 8, 10, 12, 14], "o": []},
    "drive": {"k": [0, 3, 8, 10], "s": [4, 12], "h": list(range(0, 16)), "o": [14]},
    "soft": {"k": [0, 10], "s": [12], "h": [4, 12], "o": []},
    "half": {"k": [0], "s": [8], "h": [0, 4, 8, 12], "o": []},
}


def drums(song, start_bar, bars, style, vel=1.0, fill_last=True, crash_first=True):
    pat = DRUMS[style]
    for b in range(bars):
        bar0 = (start_bar + b) * 16
        last = fill_last and b == bars - 1
        for name, steps in pat.items():
            for s in steps:
                if last and s >= 8 and name in ("s", "h", "o"):
                    continue
                v = vel * (0.55 if name == "h" and s % 4 else 0.8 if name == "h" else 1.0)
                song.drum(name, bar0 + s, v, -0.3 if name in "ho" else 0.0)
        if last:
            for s, v in ((8, 0.6), (10, 0.7), (12, 0.8), (13, 0.7), (14, 0.9), (15, 1.0)):
                song.drum("s", bar0 + s, vel * v, 0.1)
    if crash_first:
        song.drum("c", start_bar * 16, vel * 0.8, 0.25)


# ---------------------------------------------------------------- rendering

LEVELS = {"lead": 0.30, "bell": 0.16, "pad": 0.07, "bass": 0.42,
          "k": 0.9, "s": 0.5, "h": 0.16, "o": 0.14, "c": 0.25}


def _reverb_ir(seconds=1.4, seed=90):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    out = []
    for ch in range(2):
        ir = noise(n, seed + ch) * np.exp(-t / 0.35)
        ir = fft_filter(ir, lo=200, hi=6000)
        ir[:int(0.012 * SR)] = 0
        out.append(ir / np.sqrt(np.sum(ir ** 2)) * 0.6)
    return out


def _convolve(x, ir, circular):
    if circular:
        n = len(x)
        h = np.zeros(n)
        h[:min(len(ir), n)] = ir[:n]
        return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)
    m = len(x) + len(ir)
    size = 1 << int(np.ceil(np.log2(m)))
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:len(x)]


def render(song, extra=0.0):
    """Render a song into a stereo float array. A circular song wraps every tail
    round to its start, so the file loops without a seam."""
    kit = drum_kit()
    if song.n is None:
        last = max(s + max(ln, 0) for _, _, s, ln, _, _, _ in song.events)
        n = song.at(last) + int(extra * SR)
    else:
        n = song.n
    buses = {b: np.zeros((n, 2)) for b in ("dry", "wet")}
    for inst, m, start, length, vel, pan, bus in song.events:
        if inst == "drum":
            sig = kit[m] * (LEVELS[m] * vel)
        else:
            ln = max(song.at(length), 64)
            if inst == "lead":
                sig = inst_lead(m, ln)
            elif inst == "bell":
                sig = inst_bell(m, ln)
            elif inst == "bass":
                sig = inst_bass(m, ln)
            else:
                sig = inst_pad(m, ln, pan > 0)
            sig = sig * (LEVELS["bell" if inst == "bell" else inst] * vel)
        gl, gr = np.sqrt(0.5 * (1 - pan)), np.sqrt(0.5 * (1 + pan))
        st = song.at(start)
        b = buses[bus]
        if song.circular and st + len(sig) > n:
            idx = (st + np.arange(len(sig))) % n
            np.add.at(b[:, 0], idx, sig * gl)
            np.add.at(b[:, 1], idx, sig * gr)
        else:
            end = min(n, st + len(sig))
            b[st:end, 0] += sig[:end - st] * gl
            b[st:end, 1] += sig[:end - st] * gr
    ir = _reverb_ir()
    mix = buses["dry"] + buses["wet"] * 0.8
    send = buses["wet"] + buses["dry"] * 0.25
    for ch in range(2):
        mix[:, ch] += _convolve(send[:, ch], ir[ch], song.circular)
    return fft_filter_stereo(mix)


def fft_filter_stereo(x):
    return np.stack([fft_filter(x[:, c], lo=30) for c in range(2)], axis=1)


# ---------------------------------------------------------------- the tracks

def title_song():
    """Title: 4 bars of intro (exactly 7.000 s at 960/7 bpm), then a 16-bar body that
    loops back to the start of the body."""
    bpm = 960 / 7.0  # 16 beats in 7 s
    key = 65  # F
    I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
    intro = Song(bpm, key, seed=11)
    ic = [I, IV, vi, V]
    pads(intro, 0, ic, 0.8)
    arps(intro, 0, ic, 0.8)
    bass(intro, 2, ic[2:], 0.8, "half")
    drums(intro, 2, 2, "soft", 0.8, crash_first=False)
    body = Song(bpm, key, length_steps=256, circular=True, seed=12)
    a = [I, V, vi, IV, I, V, IV, V]
    b = [vi, IV, I, V, vi, IV, ii, V]
    rng = body.rng
    ma = [make_motif(rng, RHYTHMS[0]), make_motif(rng, RHYTHMS[3]), make_motif(rng, RHYTHMS[1])]
    mb = [make_motif(rng, RHYTHMS[2]), make_motif(rng, RHYTHMS[4]), make_motif(rng, RHYTHMS[0])]
    melody(body, 0, a, ma, "lead", 0.9)
    melody(body, 8, b, mb, "lead", 0.9)
    pads(body, 0, a + b, 0.7)
    arps(body, 0, a + b, 0.6)
    bass(body, 0, a, 0.9, "walk")
    bass(body, 8, b, 0.9, "drive")
    drums(body, 0, 8, "four", 0.9)
    drums(body, 8, 8, "rock", 1.0)
    x_intro = render(intro, extra=1.0)
    x_body = render(body)
    n7 = 7 * SR
    head = x_intro[:n7].copy()
    # the intro's last notes fade into the body's own wrapped tails
    fade = int(0.05 * SR)
    head[-fade:] *= np.linspace(1, 0, fade)[:, None] ** 0.5
    tail = x_intro[n7:n7 + fade * 4] * np.linspace(1, 0, fade * 4)[:, None]
    x_body = x_body.copy()
    x_body[:len(tail)] += tail * 0.5
    return np.concatenate([head, x_body])


def title2_song():
    """Result screen: a relaxed 16-bar loop, seamless as a whole."""
    I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
    s = Song(108, 60, length_steps=256, circular=True, seed=21)
    c = [I, vi, ii, V, I, vi, IV, V, IV, V, iii, vi, ii, V, I, V]
    rng = s.rng
    m = [make_motif(rng, RHYTHMS[2]), make_motif(rng, RHYTHMS[1]), make_motif(rng, RHYTHMS[4])]
    melody(s, 0, c, m, "bell", 1.4, pan=-0.1, base=9)
    melody(s, 8, c[8:], m[::-1], "lead", 0.6, pan=0.2, base=5)
    pads(s, 0, c, 0.8)
    bass(s, 0, c, 0.9, "walk")
    drums(s, 0, 8, "half", 0.8, crash_first=False)
    drums(s, 8, 8, "soft", 0.9, crash_first=False)
    return render(s)


def title3_song():
    """Third title theme: bright and bouncy, 24 bars with an ending."""
    I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
    s = Song(124, 62, seed=31)  # D
    a = [I, IV, V, I, vi, IV, ii, V]
    b = [IV, V, iii, vi, ii, V, I, I]
    rng = s.rng
    ma = [make_motif(rng, RHYTHMS[3]), make_motif(rng, RHYTHMS[0]), make_motif(rng, RHYTHMS[2])]
    mb = [make_motif(rng, RHYTHMS[1]), make_motif(rng, RHYTHMS[4]), make_motif(rng, RHYTHMS[1])]
    arps(s, 0, [I, IV], 0.8)
    pads(s, 0, [I, IV], 0.7)
    drums(s, 0, 2, "soft", 0.7, crash_first=False)
    for k, (chords, mot) in enumerate(((a, ma), (b, mb), (a, ma))):
        bar = 2 + 8 * k
        melody(s, bar, chords, mot, "lead", 0.9)
        pads(s, bar, chords, 0.7)
        arps(s, bar, chords, 0.55, pattern=(0, 2, 1, 3), every=2)
        bass(s, bar, chords, 0.9, "drive" if k == 1 else "walk")
        drums(s, bar, 8, "rock" if k == 1 else "four", 0.95)
    end = 26
    pads(s, end, [I], 0.8)
    s.note("bell", s.deg(7), end * 16, 16, 1.2, 0.0)
    s.note("bass", s.deg(-7), end * 16, 12, 1.0)
    s.drum("k", end * 16, 1.0)
    s.drum("c", end * 16, 0.9, 0.2)
    return render(s, extra=1.5)


def play_song(bpm, key, scale, seed, plan):
    """An upbeat play theme from a plan of (kind, bars) sections."""
    s = Song(bpm, key, scale=scale, seed=seed)
    rng = s.rng
    if scale is MINOR:
        i, ii, III, iv, v, VI, VII = 0, 1, 2, 3, 4, 5, 6
        prog = {"A": [i, VI, III, VII, i, VI, iv, v], "B": [iv, v, III, VI, iv, VII, III, v],
                "C": [VI, VII, i, i, VI, VII, v, v]}
    else:
        I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
        prog = {"A": [I, V, vi, IV, I, V, IV, V], "B": [IV, V, iii, vi, ii, V, I, V],
                "C": [vi, IV, I, V, vi, IV, V, V]}
    motifs = {k: [make_motif(rng, RHYTHMS[int(rng.randint(len(RHYTHMS)))]) for _ in range(3)]
              for k in prog}
    bar = 0
    for kind, bars in plan:
        if kind == "intro":
            c = [prog["A"][0], prog["A"][3]] * (bars // 2)
            pads(s, bar, c, 0.7)
            arps(s, bar, c, 0.7, pattern=(0, 1, 2, 1), every=1)
            drums(s, bar, bars, "half", 0.8, crash_first=False)
            bass(s, bar + bars // 2, c[bars // 2:], 0.8, "half")
        elif kind == "end":
            root = prog["A"][0]
            pads(s, bar, [root], 0.8)
            s.note("bass", s.deg(root) - 24, bar * 16, 12, 1.0)
            s.note("lead", s.deg(root + 7), bar * 16, 10, 0.9)
            s.drum("k", bar * 16, 1.0)
            s.drum("c", bar * 16, 1.0, 0.2)
        else:
            c = prog[kind][:bars]
            melody(s, bar, c, motifs[kind], "lead", 0.95)
            pads(s, bar, c, 0.6)
            arps(s, bar, c, 0.5, pattern=(0, 2, 1, 3, 2, 1), every=1 if kind == "C" else 2)
            bass(s, bar, c, 0.95, "drive")
            drums(s, bar, bars, "drive" if kind == "C" else "rock" if kind == "B" else "four", 1.0)
        bar += bars
    return render(s, extra=1.5)


def pelmark_song():
    return play_song(150, 67, MAJOR, 41,
                     [("intro", 4), ("A", 8), ("B", 8), ("A", 8), ("C", 8), ("A", 8),
                      ("end", 1)])


def pelmark_rev_song():
    return play_song(156, 64, MINOR, 51,
                     [("intro", 4), ("A", 8), ("C", 8), ("B", 8), ("A", 8), ("C", 8),
                      ("end", 1)])


SONGS = {
    "sound/pelmark_title.ogg": title_song,
    "sound/pelmark_title2.ogg": title2_song,
    "sound/pelmark_title3.ogg": title3_song,
    "sound/pelmark.ogg": pelmark_song,
    "sound/pelmark_rev.ogg": pelmark_rev_song,
}


def mastered(name):
    return master(SONGS[name]())


def all_music():
    return {name: (lambda name=name: ogg_bytes(mastered(name), Q_MUSIC)) for name in SONGS}
