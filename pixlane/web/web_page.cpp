/*
 * Holds the web panel's page, style and script as string constants and hands them out by request
 * path. Once loaded, the script opens a WebSocket to the host the page came from, paints the
 * incoming picture messages on the canvas and sends touches, soft keys and typing back as small
 * binary messages whose first byte is the type. The constants do not change at run time, so a
 * lookup needs no lock and its result stays valid as long as the program runs.
 */
#include "pixlane/web/web_page.h"

#include <cstring>

namespace {

// The script finds its elements by id, so an id changed here must change there and in the style. A
// data-key counts from 0 and the server shifts kPixSoftKey1 left by it: "soft key 3" has data-key
// 2 and is shifted by 2. The script tag stands last in the body because the script looks the
// elements up as soon as it runs. Style and script must stay separate assets, as the server's
// content security policy blocks inline ones.
const char kPage[] = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quorbel</title>
<link rel="stylesheet" href="/panel.css">
</head>
<body>
<main>
<canvas id="panel" width="320" height="240" aria-label="the player's panel"></canvas>
<div id="softkeys">
<button data-key="0" title="soft key 1: previous">&#9664;</button>
<button data-key="1" title="soft key 2: next">&#9654;</button>
<button data-key="2" title="soft key 3: cursor">&#9678;</button>
<button data-key="3" title="soft key 4: back">&#8617;</button>
<button data-key="4" title="soft key 5: up">&#9650;</button>
<button data-key="5" title="soft key 6: down">&#9660;</button>
<button data-key="6" title="soft key 7: home">&#8962;</button>
</div>
<div id="bar">
<button id="console" title="open or close the console; then type">console</button>
<input id="typing" aria-label="typing for phones" autocomplete="off" autocapitalize="off" spellcheck="false">
<span id="status">connecting</span>
</div>
</main>
<script src="/panel.js"></script>
</body>
</html>
)";

// The panel needs touch-action: none, or the browser would take a drag for scrolling and cancel
// the touch. It must have no border or padding, because the script scales pointer positions by the
// element's whole box. In windows wider than 4:3 the last rule leaves 110px for the buttons: 1000
// by 710 gives (710 - 110) * 4 / 3 = 800 wide, so a panel 600 high.
const char kStyle[] =
    R"(html, body { margin: 0; background: #111; color: #bbb; font: 14px sans-serif; }
main { max-width: 100vw; margin: 0 auto; }
#panel { display: block; width: 100%; height: auto; image-rendering: pixelated;
  image-rendering: crisp-edges; touch-action: none; background: #000; cursor: pointer; }
#softkeys { display: flex; }
#softkeys button { flex: 1; font-size: 22px; padding: 10px 0; margin: 2px; background: #333;
  color: #eee; border: 1px solid #555; border-radius: 4px; touch-action: manipulation; }
#softkeys button:active { background: #666; }
#bar { display: flex; align-items: center; gap: 8px; padding: 4px; }
#bar button { padding: 6px 12px; background: #333; color: #eee; border: 1px solid #555; }
#typing { width: 3em; opacity: 0.4; }
#status { margin-left: auto; }
@media (min-aspect-ratio: 4/3) { main { max-width: calc((100vh - 110px) * 4 / 3); } }
)";

// In a picture, bytes 1 to 8 hold x, y, width and height as little-endian 16-bit numbers; the
// pixel codes follow and must match the server's encoder. 0xFE is tested first, or it would read
// as a run. A run byte paints the current pixel and as many more as its low six bits say: 0xC2
// gives three in all. Both picture kinds queue on one promise chain, so an older JPEG still
// decoding cannot land on a newer picture. The timer sends a heartbeat after 10 quiet seconds,
// checked every 5, well within the server's 40-second idle limit.
const char kScript[] = R"((function () {
  'use strict';
  const W = 320, H = 240;
  const canvas = document.getElementById('panel');
  const ctx = canvas.getContext('2d');
  const image = ctx.createImageData(W, H);
  const pixels = new Uint32Array(image.data.buffer);
  const status = document.getElementById('status');
  const typing = document.getElementById('typing');
  // Read by tests: pictures drawn and when the last one was.
  const panel = window.quorbelPanel = { pictures: 0, lastPictureAt: 0, open: false };
  let ws = null, retry = 1000, lastSent = 0;

  function send(bytes) {
    if (ws && ws.readyState === 1) { ws.send(bytes); lastSent = Date.now(); }
  }
  function touch(kind, x, y) {
    const m = new Uint8Array(6), v = new DataView(m.buffer);
    m[0] = 84; m[1] = kind; v.setInt16(2, x, true); v.setInt16(4, y, true);
    send(m);
  }
  function character(c) {
    const m = new Uint8Array(5);
    m[0] = 67; new DataView(m.buffer).setUint32(1, c, true);
    send(m);
  }

  // The picture stream: see the player's wire description.
  function picture(d) {
    const v = new DataView(d.buffer, d.byteOffset, d.byteLength);
    const rx = v.getUint16(1, true), ry = v.getUint16(3, true);
    const rw = v.getUint16(5, true), rh = v.getUint16(7, true);
    if (rx + rw > W || ry + rh > H) return;
    const table = new Uint32Array(64);
    let p = 9, r = 0, g = 0, b = 0, run = 0;
    for (let y = ry; y < ry + rh; y++) {
      let o = y * W + rx;
      for (let x = 0; x < rw; x++, o++) {
        if (run > 0) {
          run--;
        } else {
          const op = d[p++];
          if (op === 0xFE) { r = d[p]; g = d[p + 1]; b = d[p + 2]; p += 3; }
          else if (op < 0x40) { const c = table[op]; r = c >>> 16 & 255; g = c >>> 8 & 255; b = c & 255; }
          else if (op < 0x80) {
            r = (r + (op >> 4 & 3) - 2) & 255; g = (g + (op >> 2 & 3) - 2) & 255; b = (b + (op & 3) - 2) & 255;
          } else if (op < 0xC0) {
            const dg = (op & 63) - 32, n = d[p++];
            r = (r + dg + (n >> 4) - 8) & 255; g = (g + dg) & 255; b = (b + dg + (n & 15) - 8) & 255;
          } else { run = op & 63; }
          table[(r * 3 + g * 5 + b * 7 + 255 * 11) % 64] = r << 16 | g << 8 | b;
        }
        pixels[o] = 0xFF000000 | b << 16 | g << 8 | r;
      }
    }
    ctx.putImageData(image, 0, 0, rx, ry, rw, rh);
    shown();
  }
  function shown() {
    panel.pictures++;
    panel.lastPictureAt = performance.now();
  }
  // A moving picture: a JPEG of its rectangle.
  async function moving(d) {
    const v = new DataView(d.buffer, d.byteOffset, d.byteLength);
    const rx = v.getUint16(1, true), ry = v.getUint16(3, true);
    try {
      const bitmap = await createImageBitmap(new Blob([d.subarray(9)], { type: 'image/jpeg' }));
      ctx.drawImage(bitmap, rx, ry);
      bitmap.close();
      shown();
    } catch (e) { /* a broken picture: the next one mends it */ }
  }
  // Pictures are drawn in the order they came, the JPEGs decoded meanwhile.
  let drawing = Promise.resolve();

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    ws = new WebSocket(scheme + location.host + '/panel', 'quorbel-panel');
    ws.binaryType = 'arraybuffer';
    ws.onopen = function () { status.textContent = 'connected'; panel.open = true; retry = 1000; };
    ws.onclose = function () {
      panel.open = false;
      status.textContent = 'not connected; trying again';
      setTimeout(connect, retry);
      retry = Math.min(retry * 2, 30000);
    };
    ws.onmessage = function (ev) {
      const d = new Uint8Array(ev.data);
      if (d.length < 9) return;
      if (d[0] === 70) drawing = drawing.then(function () { picture(d); });
      else if (d[0] === 74) drawing = drawing.then(function () { return moving(d); });
    };
  }
  setInterval(function () { if (Date.now() - lastSent > 10000) send(new Uint8Array([72])); }, 5000);

  // Touches: mouse, pen and finger alike, in panel pixels.
  let pressed = false, pendingMove = null;
  function at(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) * W / box.width);
    const y = Math.floor((e.clientY - box.top) * H / box.height);
    return [Math.max(0, Math.min(W - 1, x)), Math.max(0, Math.min(H - 1, y))];
  }
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    pressed = true;
    const p = at(e);
    touch(0, p[0], p[1]);
  });
  canvas.addEventListener('pointermove', function (e) {
    if (!pressed) return;
    // One move a screen refresh is plenty; the newest position wins.
    if (pendingMove === null) requestAnimationFrame(function () {
      if (pressed && pendingMove) touch(1, pendingMove[0], pendingMove[1]);
      pendingMove = null;
    });
    pendingMove = at(e);
  });
  function release(e) {
    if (!pressed) return;
    pressed = false;
    pendingMove = null;
    const p = at(e);
    touch(3, p[0], p[1]);
  }
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  document.querySelectorAll('#softkeys button').forEach(function (b) {
    b.addEventListener('click', function () { send(new Uint8Array([75, Number(b.dataset.key)])); });
  });
  document.getElementById('console').addEventListener('click', function () {
    send(new Uint8Array([79]));
    typing.focus();
  });

  // Keys: characters and the console's editing keys.
  const keyCodes = { Escape: 27, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37,
    ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46 };
  const controlChars = { Enter: 13, Backspace: 8, Tab: 9 };
  let composing = false;
  document.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) { composing = true; return; }
    composing = false;
    if (e.key in keyCodes) { send(new Uint8Array([68, keyCodes[e.key]])); }
    else if (e.key in controlChars) { character(controlChars[e.key]); }
    else if ([...e.key].length === 1) { character(e.key.codePointAt(0)); }
    else return;
    e.preventDefault();
  });
  // Phone keyboards say nothing in keydown: their text arrives here.
  typing.addEventListener('input', function (e) {
    if (composing && typeof e.data === 'string') for (const c of e.data) character(c.codePointAt(0));
    typing.value = '';
  });
  connect();
})();
)";

// sizeof counts the terminating zero, hence the minus one. This holds only while the texts are
// arrays: for a pointer it would give the pointer's size, and the server, which sends exactly
// `length` bytes, would cut the text off. The paths must agree with the link and script tags in
// the page.
const WebAsset kAssets[] = {
    {"/", "text/html; charset=utf-8", kPage, sizeof kPage - 1},
    {"/panel.js", "text/javascript; charset=utf-8", kScript, sizeof kScript - 1},
    {"/panel.css", "text/css; charset=utf-8", kStyle, sizeof kStyle - 1},
};

}  // namespace

// The match is exact and minds case: "/panel.js" is found, "/Panel.js" is not. On null the server
// answers 404; otherwise it keeps the pointer in the session until the body is written, which the
// static table allows.
const WebAsset* webAssetFind(const char* path) {
    if (path == nullptr) return nullptr;
    for (const WebAsset& a : kAssets)
        if (std::strcmp(a.path, path) == 0) return &a;
    return nullptr;
}
