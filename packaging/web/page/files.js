// Files for the player: a picture of the game, the session's replay, and a replay to watch.
import { GAME_HEIGHT, GAME_WIDTH, fs, readFrame, saveReplay } from './game.js';

function stamp() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}` +
    `${two(d.getMinutes())}${two(d.getSeconds())}`;
}

function download(name, blob) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

// The game's own 480x640 pixels as they were last drawn, whatever the page shows them at.
function savePicture() {
  const frame = readFrame();
  if (!frame) {
    console.warn('pelmark: no frame to save yet');
    return;
  }
  const c = document.createElement('canvas');
  c.width = GAME_WIDTH;
  c.height = GAME_HEIGHT;
  const g = c.getContext('2d');
  const image = g.createImageData(GAME_WIDTH, GAME_HEIGHT);
  const out = new Uint32Array(image.data.buffer);
  for (let i = 0; i < frame.length; i++) {
    const v = frame[i];
    out[i] = 0xFF000000 | (v & 0xFF00) | ((v >>> 16) & 0xFF) | ((v & 0xFF) << 16);
  }
  g.putImageData(image, 0, 0);
  c.toBlob((blob) => download(`pelmark-${stamp()}.png`, blob), 'image/png');
}

// Each save is the session from its start up to this pass (a replay is whole only with its end
// line); the recording goes on, so a later save holds more. pelmark-headless --input FILE plays it.
const SAVED = '/pelmark-saved.replay';
function saveSession(button) {
  if (!saveReplay(SAVED)) {
    console.error('pelmark: the replay could not be saved');
    return;
  }
  button.textContent = 'Save replay again';
  download(`pelmark-${stamp()}.replay`, new Blob([fs().readFile(SAVED)], { type: 'text/plain' }));
}

/** The Picture, Save replay and Watch replay buttons; `watchFile(file)` takes a chosen replay. */
export function startFiles({ watching, watchFile }) {
  document.getElementById('shot').addEventListener('click', savePicture);
  const saveButton = document.getElementById('save-replay');
  if (watching) saveButton.style.display = 'none';
  saveButton.addEventListener('click', () => saveSession(saveButton));
  const replayFile = document.getElementById('replay-file');
  document.getElementById('watch-replay').addEventListener('click', () => replayFile.click());
  replayFile.addEventListener('change', () => {
    const file = replayFile.files && replayFile.files[0];
    if (file) watchFile(file);
  });
}
