// Sound: the AudioContext made early, asked to run on each gesture a browser may require, and the
// volume, remembered with the game's settings.
import { Module, autoResumeAudio, fs, setVolume } from './game.js';

// The sound's context, made while the files come (once pelmark.js has asked for them): Chromium
// takes up to half a second over the first one of a page, which would otherwise hold back the
// title's first frame. SDL's audio takes it as its own (Module.SDL2.audioContext); preRun lets the
// first click or key resume it, as SDL would.
function makeAudioContext() {
  if (Module.SDL2) return;
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextType) return;
  try {
    Module.SDL2 = { audioContext: new AudioContextType() };
  } catch (err) {
    // SDL makes its own when it opens the audio, or plays silent.
    console.warn(`pelmark: no sound yet: ${err}`);
  }
}

/** Before the game loads: the context is made as soon as the browser has a moment. */
export function prepareAudio() {
  Module.preInit = [() => setTimeout(makeAudioContext, 0)];
}

// Browsers let sound start only after a touch ends, a click or a key. SDL resumes its AudioContext
// once, on the first touchstart; a phone's browser grants sound only when a touch ends, so the page
// asks again on each of these until the context runs, and again when the player comes back to the
// tab. Module.pelmarkAudioTries counts the asks by event.
function resumeAudio(e) {
  const sdl = Module.SDL2;
  const ctx = sdl && sdl.audioContext;
  if (!ctx || ctx.state === 'running' || ctx.state === 'closed') return;
  Module.pelmarkAudioTries[e.type] = (Module.pelmarkAudioTries[e.type] || 0) + 1;
  ctx.resume().catch((err) => console.debug(`pelmark: sound not yet allowed (${e.type}): ${err.name}`));
}

export function startAudioResume() {
  Module.pelmarkAudioTries = {};
  // Safari keeps a page silent while the ring switch is on silent unless the page says it plays
  // (as a music player or a game does, not as a notification).
  if (navigator.audioSession) {
    try {
      navigator.audioSession.type = 'playback';
    } catch (err) {
      console.debug(`pelmark: audio session: ${err.name}`);
    }
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach((type) => document.addEventListener(type, resumeAudio, true));
  document.addEventListener('visibilitychange', (e) => {
    if (document.visibilityState === 'visible') resumeAudio(e);
  });
}

/** In preRun: the context made (if it is not yet) and handed to SDL's resume on the first touch. */
export function audioAtPreRun() {
  makeAudioContext();
  if (Module.SDL2) autoResumeAudio(Module.SDL2.audioContext);
}

// ---- the volume ----
// The settings file (in SDL's preference folder, kept in the browser's IndexedDB) holds the volume
// heard, so the game starts at it; sound.json beside it keeps the slider's level while muted.
const volume = document.getElementById('volume');
const muteButton = document.getElementById('mute');
const sound = { level: 100, muted: false };

function showSound() {
  volume.value = sound.level;
  muteButton.textContent = sound.muted ? 'Sound off' : 'Sound on';
  muteButton.setAttribute('aria-pressed', sound.muted ? 'true' : 'false');
}

function setSound() {
  if (!setVolume(sound.level, sound.muted)) console.error('pelmark: the volume could not be saved');
  showSound();
}

export function startVolume() {
  volume.addEventListener('input', () => {
    sound.level = Number(volume.value);
    sound.muted = false;
    setSound();
  });
  muteButton.addEventListener('click', () => {
    sound.muted = !sound.muted;
    setSound();
  });
}

/** Once the settings folder is read: the slider and the button as the player left them. */
export function showKeptSound(prefs) {
  const file = `${prefs}/pelmark/sound.json`;
  const FS = fs();
  if (FS.analyzePath(file).exists) {
    try {
      const kept = JSON.parse(FS.readFile(file, { encoding: 'utf8' }));
      if (kept.level >= 0 && kept.level <= 100) sound.level = kept.level;
      sound.muted = !!kept.muted;
    } catch (err) {
      console.warn(`pelmark: ${file} not read: ${err}`);
    }
  }
  showSound();
}
