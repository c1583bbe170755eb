// A tiny static file server for the browser build, on 127.0.0.1 only.
//   node tests/web/serve.js [folder=build-web] [port=8080] [--gzip] [--hold NAME=MS]
// The browser test starts it in-process on a free port. With --gzip (serve(folder, port, { gzip:
// true })) the page, scripts, WebAssembly, manifests and the .data packages go out gzip-compressed to
// a browser that accepts it, as a common static host sends them (the title's package is half fonts,
// which gzip shrinks by a half; the rest, Ogg and GIF, by 2 %); the pictures go out as they are.
// With hold (serve(folder, port, { hold: { name: ms } }) a file's answer waits that long: the
// browser test holds pelmark-play.data back to see the game wait for it. { name: { after, until } }
// sends the file's first `after` bytes at once and the rest once the promise `until` settles (not
// compressed): the game has then some of a package's files and waits for a later one. With answers
// (serve(folder, port, { answers: { name: { status, type, body } } })) a file is answered so instead:
// the browser tests' damaged or missing files, whatever the engine.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

const COMPRESSED = new Set(['.html', '.js', '.wasm', '.json', '.webmanifest', '.data']);

// Resolves with { server, port, url } once listening; port 0 takes a free port.
function serve(folder, port = 0, { gzip = false, hold = {}, answers = {} } = {}) {
  const root = path.resolve(folder);
  // Each file compressed once, at zlib's default level (what such hosts use), while it is unchanged.
  const zipped = new Map();
  function gzipped(file, st) {
    const kept = zipped.get(file);
    if (kept && kept.mtimeMs === st.mtimeMs && kept.size === st.size) return kept.body;
    const body = zlib.gzipSync(fs.readFileSync(file));
    zipped.set(file, { mtimeMs: st.mtimeMs, size: st.size, body });
    return body;
  }
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let file;
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    if (file === root) file = path.join(root, 'pelmark.html');
    const given = Object.prototype.hasOwnProperty.call(answers, path.basename(file)) ? answers[path.basename(file)] : null;
    if (given) {
      res.writeHead(given.status, { 'Content-Type': given.type, 'Content-Length': given.body.length, 'Cache-Control': 'no-store' });
      res.end(req.method === 'HEAD' ? undefined : given.body);
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      // Nothing is kept in the browser's HTTP cache: the page's service worker keeps its own copy of
      // each build, and sw.js itself must always come fresh, or an update would never be seen.
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': path.basename(file) === 'sw.js' ? 'no-cache, no-store, max-age=0' : 'no-store',
      };
      let body = null;
      if (gzip && COMPRESSED.has(path.extname(file))) {
        headers.Vary = 'Accept-Encoding';
        if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
          try {
            body = gzipped(file, st);
          } catch {
            res.writeHead(500).end();
            return;
          }
          headers['Content-Encoding'] = 'gzip';
          headers['Content-Length'] = body.length;
        }
      }
      const answer = () => {
        res.writeHead(200, headers);
        if (req.method === 'HEAD') {
          res.end();
          return;
        }
        if (body) res.end(body);
        else fs.createReadStream(file).pipe(res);
      };
      const wait = hold[path.basename(file)];
      if (wait && typeof wait === 'object') {
        const whole = fs.readFileSync(file);
        const plain = Object.assign({}, headers, { 'Content-Length': whole.length });
        delete plain['Content-Encoding'];
        res.writeHead(200, plain);
        if (req.method === 'HEAD') {
          res.end();
          return;
        }
        res.write(whole.subarray(0, wait.after));
        Promise.resolve(wait.until).finally(() => res.end(whole.subarray(wait.after)));
      } else if (wait > 0) setTimeout(answer, wait);
      else answer();
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const p = server.address().port;
      resolve({ server, port: p, url: `http://127.0.0.1:${p}/` });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const gzip = args.includes('--gzip');
  const hold = {};
  const rest = [];
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--gzip') continue;
    if (args[i] === '--hold') {
      const m = /^([^=]+)=(\d+)$/.exec(args[++i] || '');
      if (!m) {
        console.error('serve: --hold NAME=MS (milliseconds)');
        process.exit(2);
      }
      hold[m[1]] = Number(m[2]);
      continue;
    }
    rest.push(args[i]);
  }
  const [folder = 'build-web', port = '8080'] = rest;
  serve(folder, Number(port), { gzip, hold }).then(({ url }) => {
    console.log(`Serving ${path.resolve(folder)} at ${url}pelmark.html (Ctrl+C stops)`);
  }, (err) => {
    console.error(`serve: ${err.message}`);
    process.exit(1);
  });
}
