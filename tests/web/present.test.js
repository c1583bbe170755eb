// The page puts on its canvas only the parts of each frame that changed since the frame before: what
// the canvas shows must still be the game's frame to the pixel, on the title and through play (drops
// falling, the background movie turning its pictures), and after something empties the canvas (its
// size set again, as a resize of the window does).
'use strict';

const { test } = require('node:test');
const h = require('./lib/helpers');
const { check, GAME } = h;

const run = h.startChromium();

// From now on, every `every`th frame put is compared, pixel by pixel, with the game's frame it came
// from, up to `limit` frames: how many were compared, how many were put in parts, and the first that
// differed (where, and the two pixels).
async function watchPuts(page, every, limit) {
  await page.evaluate((every, limit) => {
    const seen = Module.pelmarkPutSeen = { puts: 0, compared: 0, inParts: 0, wrong: 0, first: null };
    Module.pelmarkAfterPut = (ctx, image, whole) => {
      if (seen.compared >= limit || seen.puts++ % every !== 0) return;
      seen.compared++;
      if (!whole) seen.inParts++;  // in parts, or not at all when nothing changed
      const shown = ctx.getImageData(0, 0, image.width, image.height).data, frame = image.data;
      for (let i = 0; i < frame.length; i += 4) {
        if (shown[i] !== frame[i] || shown[i + 1] !== frame[i + 1] || shown[i + 2] !== frame[i + 2]) {
          seen.wrong++;
          if (!seen.first) {
            const p = i / 4;
            seen.first = `pass ${Module.pelmarkPasses}, pixel (${p % image.width}, ${Math.floor(p / image.width)}): ` +
              `shown ${shown.slice(i, i + 3).join(',')}, frame ${frame.slice(i, i + 3).join(',')}`;
          }
          break;
        }
      }
    };
  }, every, limit);
}

async function putsSeen(page, limit) {
  await page.waitForFunction((limit) => Module.pelmarkPutSeen.compared >= limit, { timeout: 60000 }, limit);
  return page.evaluate(() => {
    Module.pelmarkAfterPut = undefined;
    return Module.pelmarkPutSeen;
  });
}

const said = (s) => `${s.compared} frames compared, ${s.inParts} put in parts, ${s.wrong} wrong` +
  (s.first ? `; first: ${s.first}` : '');

test('the canvas shows every frame as the game drew it, though only what changed is put', async (t) => {
  const { page, errors } = await h.titlePage(run.browser, run.url);
  await h.waitPasses(page, 30);
  await watchPuts(page, 2, 40);
  const title = await putsSeen(page, 40);
  await check(t, 'on the title, the canvas shows the game\'s frames', title.wrong === 0, said(title));

  await h.instantTap(page, await h.gamePoint(page, 240, 440));
  await check(t, 'a game starts', await h.waitScene(page, GAME, 8000));
  const drops = await h.waitForScreen(page, 'present-drops', (s) => s.countDigit === 0 && s.dropLike > 500, 15000, 200);
  await check(t, 'drops fall', drops, drops && `drop pixels ${drops.dropLike}`);
  // Over 12 s of play: more than a hundred of the movie's pictures, and the drops moving in between.
  await watchPuts(page, 3, 240);
  const play = await putsSeen(page, 240);
  await check(t, 'in play, the canvas shows the game\'s frames', play.wrong === 0, said(play));
  // (How many, the engine decides: changes gathered over passes not shown are put whole, and an engine
  // whose puts of parts cost more than whole ones gets whole frames.)
  const costs = await page.evaluate(() => {
    const held = Module.pelmarkPage.held;
    return { parts: held.partsCost, whole: held.wholeCost, partsPuts: held.partsPuts };
  });
  const partsOff = costs.partsPuts >= 10 && costs.parts > costs.whole;
  await check(t, 'in play, frames are put in parts where that costs the engine less',
    partsOff || play.inParts > 0,
    `${said(play)}; puts of parts ${costs.parts.toFixed(2)} ms, whole ${costs.whole.toFixed(2)} ms`);

  // The canvas emptied by its size set again (to the same, in a task of its own, as a resize of the
  // window does): the next frame is put whole. Eight times, at whatever moment: a frame put in parts
  // after it would leave most of the canvas black.
  for (let i = 0; i < 8; i++) {
    await page.evaluate(() => {
      const c = Module.canvas;
      const width = c.width;
      c.width = width;
    });
    await watchPuts(page, 1, 3);
    const emptied = await putsSeen(page, 3);
    if (!await check(t, `after the canvas is emptied (${i + 1}), it shows the game's frames again`,
      emptied.wrong === 0, said(emptied))) break;
    await h.waitPasses(page, 7);
  }

  // The phone turned sideways and back: the window's resizes set the canvas' size again.
  await watchPuts(page, 1, 30);
  await page.setViewport(Object.assign({}, h.PHONE, { width: h.PHONE.height, height: h.PHONE.width }));
  await h.waitPasses(page, 10);
  await page.setViewport(h.PHONE);
  const turned = await putsSeen(page, 30);
  await check(t, 'turned sideways and back, the canvas shows the game\'s frames', turned.wrong === 0, said(turned));
  await h.noErrors(t, page, errors);
});
