// The page's version (the offline copy's, stamped in sw.js) changes exactly when what the player
// gets changes: the same tree linked again gives the same pelmark.js and the same version, so an
// installed player downloads nothing and sees no update. Links the build under test again (its
// pelmark.js and the one built without SIMD removed first); needs no browser.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { BUILD, IN_WEBKIT } = require('./lib/helpers');

const version = () => /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(BUILD, 'sw.js'), 'utf8'))[1];
const digest = (name) => crypto.createHash('sha256').update(fs.readFileSync(path.join(BUILD, name))).digest('hex');

const FILES = ['pelmark.js', 'pelmark.wasm', 'pelmark-scalar.wasm', 'pelmark.data'];
const state = () => Object.fromEntries([['version', version()], ...FILES.map((f) => [f, digest(f)])]);

test('the same tree linked twice gives one version', { skip: IN_WEBKIT && 'no browser in it: run with Chromium\'s' }, () => {
  const before = state();
  fs.rmSync(path.join(BUILD, 'pelmark.js'));
  // The build without SIMD (cmake/web.cmake) when the page has one of its own.
  fs.rmSync(path.join(BUILD, 'scalar', 'pelmark.js'), { force: true });
  execFileSync('cmake', ['--build', BUILD, '--target', 'pelmark_web_app'], { stdio: ['ignore', 'ignore', 'inherit'] });
  assert.deepEqual(state(), before);
});
