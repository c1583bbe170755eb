// Games waiting to go on the board: each submission is kept in IndexedDB (its own database, apart
// from the game's settings and from the offline copy's caches, so a new version of the page finds
// it) until the board has taken it. Nothing is lost to a phone without a link, a board that is down
// or a reload: whatever is here goes out the next time the page is online.
const DB = 'pelmark-board';
const STORE = 'outbox';

let opened = null;

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function open() {
  if (!opened) {
    opened = new Promise((resolve, reject) => {
      const r = indexedDB.open(DB, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(STORE, { keyPath: 'id', autoIncrement: true });
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('the outbox is held open by an older page'));
    });
    opened.catch(() => {
      opened = null;
    });
  }
  return opened;
}

async function inStore(mode, fn) {
  const db = await open();
  const tx = db.transaction(STORE, mode);
  const done = new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error || new Error('the outbox write was abandoned'));
  });
  const result = await request(fn(tx.objectStore(STORE)));
  await done;
  return result;
}

/** Keeps `entry` ({board, name, key, challenge, replay, at}); resolves with its id. */
export const putInOutbox = (entry) => inStore('readwrite', (s) => s.add(entry));

/** Everything waiting, oldest first. */
export const outboxEntries = () => inStore('readonly', (s) => s.getAll());

/** The board has taken entry `id` (or refused it for good): it leaves the outbox. */
export const takeFromOutbox = (id) => inStore('readwrite', (s) => s.delete(id));

/** Forgets everything waiting (the player asked to be forgotten). */
export const emptyOutbox = () => inStore('readwrite', (s) => s.clear());
