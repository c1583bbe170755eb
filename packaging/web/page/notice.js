// What the page has to tell the player in words: a sentence in the middle of the screen, and one
// kept for the title when the page goes there to say it (a replay that cannot be played).
const statusBox = document.getElementById('status');
const KEPT = 'pelmark-notice';

/**
 * The page's own address with `query` ('watch', or '' for the game), keeping the board it was
 * opened for (?board=), so a replay watched or a page gone back to the title still plays for it.
 */
export function pageAddress(query = '') {
  const board = new URLSearchParams(location.search).get('board');
  const parts = [query, board ? `board=${encodeURIComponent(board)}` : ''].filter(Boolean);
  return location.pathname + (parts.length ? `?${parts.join('&')}` : '');
}

/** Says `text` (plain text), with a link to play when `playLink` is set. */
export function say(text, { playLink = false } = {}) {
  statusBox.style.display = 'block';
  statusBox.textContent = text;
  statusBox.classList.add('said');
  if (playLink) {
    const a = document.createElement('a');
    a.href = pageAddress();
    a.textContent = 'Play';
    statusBox.append(' ', a);
  }
}

/** Goes to the title, which then says `text`. */
export function sayAtTitle(text) {
  try {
    sessionStorage.setItem(KEPT, text);
  } catch (err) {
    console.warn(`pelmark: not kept for the title: ${text} (${err.name})`);
  }
  location.replace(pageAddress());
}

/** At the title: what the page went there to say, shown until the player taps or a key goes down. */
export function showKeptNotice() {
  let text = null;
  try {
    text = sessionStorage.getItem(KEPT);
    sessionStorage.removeItem(KEPT);
  } catch (err) {
    console.warn(`pelmark: no notice read: ${err.name}`);
  }
  if (!text) return;
  const box = document.getElementById('notice');
  box.textContent = text;
  box.style.display = 'block';
  const hide = () => {
    box.style.display = 'none';
    document.removeEventListener('pointerdown', hide, true);
    document.removeEventListener('keydown', hide, true);
  };
  document.addEventListener('pointerdown', hide, true);
  document.addEventListener('keydown', hide, true);
}
