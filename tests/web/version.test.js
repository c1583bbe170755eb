// The page's version (the offline copy's, stamped in sw.js) changes exactly when what the player
// gets changes: the same tree linked again gives the same pelmark.js and the same version, so an
// installed player downloads nothing and sees no update. Links the build under test again (its
// pelmark.js and the one built without SIMD removed first). And the code built without SIMD is
// taken only with the page's own pelmark.js. Needs no browser.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { BUILD, IN_WEBKIT, ROOT } = require('./lib/helpers');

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

// The one pelmark.js serves both codes, so the build takes the code built without SIMD only when
// that build's pelmark.js is the page's but for the title package's random id.
test('the code without SIMD is taken only with the page\'s own pelmark.js', { skip: IN_WEBKIT && 'no browser in it: run with Chromium\'s' }, () => {
  const id = (n) => `"package_uuid":"${String(n).repeat(8)}-1111-4111-8111-111111111111"`;
  const js = (uuid, tail = 'wasmBinaryFile="pelmark.wasm";') => `loadPackage({"files":[],${uuid}});${tail}`;
  const cases = [
    { name: 'another package id', scalar: js(id(2)), taken: true },
    { name: 'another runtime', scalar: js(id(1), 'wasmBinaryFile="pelmark.wasm";var extra;'), taken: false },
  ];
  const tool = path.join(ROOT, 'packaging/web/scalar_code.py');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmark-scalar-'));
  try {
    for (const c of cases) {
      fs.rmSync(path.join(dir, 'pelmark-scalar.wasm'), { force: true });
      fs.mkdirSync(path.join(dir, 'scalar'), { recursive: true });
      fs.writeFileSync(path.join(dir, 'pelmark.js'), js(id(1)));
      fs.writeFileSync(path.join(dir, 'scalar', 'pelmark.js'), c.scalar);
      fs.writeFileSync(path.join(dir, 'scalar', 'pelmark.wasm'), 'scalar code');
      let said = '';
      try {
        execFileSync('/usr/bin/python3', [tool, dir, path.join(dir, 'scalar')], { stdio: ['ignore', 'ignore', 'pipe'] });
      } catch (e) {
        said = String(e.stderr);
      }
      const copied = fs.existsSync(path.join(dir, 'pelmark-scalar.wasm'));
      assert.equal(copied, c.taken, `${c.name}: ${said}`);
      assert.equal(said === '', c.taken, `${c.name}: ${said}`);
      if (!c.taken) assert.match(said, /is not .*pelmark\.js \(byte \d+/, c.name);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
