// The web panel in a real browser: Debian's chromium, headless, driven by
// puppeteer-core, against the real program on a private X server.
//   node panel_test.mjs QUORBEL_BINARY SOURCE_DIR
// Ends with "N passed, N failed"; the exit code is 0 only when all passed.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [binary, sourceDir] = process.argv.slice(2);
const chromium = process.env.QUORBEL_CHROMIUM || '/usr/bin/chromium';
let passed = 0, failed = 0;
const cleanups = [];  // run last first

function check(name, ok, detail = '') {
  if (ok) { passed++; console.log(`ok ${name}`); }
  else { failed++; console.log(`FAILED ${name} ${detail}`); }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, predicate, ms = 20000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = await predicate();
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A private X server: the hotkeys and the console keyboard need one.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    x.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve({ proc: x, display: ':' + text.trim() });
    });
    x.on('exit', () => reject(new Error('Xvfb ended')));
  });
}

function makeHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'qrb-web-'));
  fs.mkdirSync(path.join(home, 'qrbskin', 'data'), { recursive: true });
  fs.symlinkSync(path.join(sourceDir, 'qrbskin', 'GlassLite320'),
    path.join(home, 'qrbskin', 'GlassLite320'));
  fs.mkdirSync(path.join(home, 'runtime'), { mode: 0o700 });
  return home;
}

// display null: a machine without X, where the browser is the only panel.
function startPlayer(home, display) {
  const env = { ...process.env, QUORBEL_HOME: home, QUORBEL_RUNTIME_DIR: path.join(home, 'runtime'),
    QUORBEL_ZOOM: '1', QUORBEL_VLC_ARGS: '--aout=adummy', QUORBEL_WEBPANEL: 'auto', DISPLAY: display,
    ASAN_OPTIONS: 'verify_asan_link_order=0:detect_leaks=0' };
  if (display === null) delete env.DISPLAY;
  const proc = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const player = { proc, output: '' };
  proc.stdout.on('data', (d) => { player.output += d; });
  proc.stderr.on('data', (d) => { player.output += d; });
  return player;
}

// What the page's canvas shows, as RGB bytes.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById('panel');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
}

// A PNG decoded by the browser itself, as RGBA bytes.
async function pngPixels(browser, file) {
  const page = await browser.newPage();
  const data = fs.readFileSync(file).toString('base64');
  const pixels = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    return Array.from(ctx.getImageData(0, 0, c.width, c.height).data);
  }, data);
  await page.close();
  return pixels;
}

// A click where the element is, as a user's mouse does it.
async function clickOn(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// Pixels that differ, from row `firstRow` down.
function differingPixels(a, b, firstRow = 0) {
  if (a.length !== b.length) return Infinity;
  let n = 0;
  for (let i = firstRow * 320 * 4; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}

// The snapshot hotkey on the player's X server; repeated until the hotkeys
// are registered and the file is there.
async function panelSnapshot(home, display) {
  const file = path.join(home, 'qrb_snapshot.png');
  fs.rmSync(file, { force: true });
  await waitFor('the panel snapshot', async () => {
    execFileSync('xdotool', ['key', 'ctrl+alt+s'], { env: { ...process.env, DISPLAY: display } });
    await sleep(500);
    return fs.existsSync(file) && fs.statSync(file).size > 0;
  });
  await sleep(200);  // written whole
  return file;
}

// A page on another port of this machine that tries the panel's socket:
// the browser sends its own Origin, which the panel refuses.
function foreignSite(panelPort) {
  const page = `<!doctype html><script>
    window.result = 'pending';
    const ws = new WebSocket('ws://127.0.0.1:${panelPort}/panel', 'quorbel-panel');
    ws.binaryType = 'arraybuffer';
    ws.onmessage = () => { window.result = 'picture'; };
    ws.onopen = () => { ws.send(new Uint8Array([84, 0, 70, 0, 32, 0]));
                        ws.send(new Uint8Array([84, 3, 70, 0, 32, 0])); };
    ws.onclose = () => { if (window.result === 'pending') window.result = 'closed'; };
  </script>`;
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(page);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Waits for a player's address and started line; returns [address, port, token].
async function playerAddress(player) {
  const m = await waitFor('the web panel address', () => {
    const found = player.output.match(/web panel at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{32}))/);
    return found && player.output.includes('quorbel: started') ? found : null;
  });
  return m.slice(1);
}

function stopPlayer(player) {
  return new Promise((resolve) => {
    if (player.proc.exitCode !== null) return resolve();
    player.proc.on('exit', resolve);
    player.proc.kill('SIGTERM');
    setTimeout(() => { player.proc.kill('SIGKILL'); resolve(); }, 10000);
  });
}

// Without X there is no keyboard hook: the console opens from the browser
// all the same, takes its keys and runs what they typed.
async function consoleWithoutX(browser) {
  const home = makeHome();
  cleanups.push(() => fs.rmSync(home, { recursive: true, force: true }));
  const player = startPlayer(home, null);
  playerShown = player;
  cleanups.push(() => stopPlayer(player));
  const [withToken] = await playerAddress(player);
  const page = await browser.newPage();
  await page.goto(withToken);
  await waitFor('the first picture without X', () =>
    page.evaluate(() => window.quorbelPanel.pictures > 0));
  await sleep(1000);
  const closed = await canvasPixels(page);
  await clickOn(page, '#console');
  // The console's line goes over the top of the page.
  const opened = await waitFor('the console drawn', async () =>
    differingPixels(await canvasPixels(page), closed) > 200, 10000).catch(() => false);
  check('without X the console opens from the browser', opened, player.output.slice(-2000));
  const typed = path.join(home, 'typed.png');
  await page.keyboard.type('#snapshot typed.png');
  await page.keyboard.press('Enter');
  await waitFor('the snapshot typed without X', () => fs.existsSync(typed), 10000)
    .catch(() => false);
  check('without X a typed console command runs', fs.existsSync(typed), player.output.slice(-2000));
  if (process.env.QUORBEL_WEB_SHOTS) {
    // The console stays open after a command for the next one.
    await page.keyboard.type('#vol');
    await page.keyboard.press('Enter');
    await sleep(1000);
    await page.screenshot({ path: process.env.QUORBEL_WEB_SHOTS.replace(/\.png$/, '') + '-nox.png' });
  }
}

let playerShown = null;
async function main() {
  const x = await startXvfb();
  cleanups.push(() => x.proc.kill());
  const home = makeHome();
  cleanups.push(() => fs.rmSync(home, { recursive: true, force: true }));
  const player = startPlayer(home, x.display);
  playerShown = player;
  cleanups.push(() => stopPlayer(player));
  const [withToken, port, token] = await playerAddress(player);
  const base = `http://127.0.0.1:${port}`;
  const tokenFile = path.join(home, 'qrbskin', 'data', 'webpanel.token');
  check('the token file is the owner\'s only',
    (fs.statSync(tokenFile).mode & 0o777) === 0o600 && fs.readFileSync(tokenFile, 'utf8').trim() === token);

  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--use-mock-keychain'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, args,
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'disabled:' },
    userDataDir: path.join(home, 'chromium'), dumpio: !!process.env.QUORBEL_DUMPIO });
  cleanups.push(() => browser.close());

  // --- strangers: no token, a wrong one, a foreign page
  const stranger = await browser.newPage();
  let response = await stranger.goto(base + '/');
  check('without the token the page is refused', response.status() === 403);
  response = await stranger.goto(base + '/panel.js');
  check('without the token the script is refused', response.status() === 403);
  response = await stranger.goto(base + '/?token=' + '0'.repeat(32));
  check('a wrong token is refused', response.status() === 403 &&
    !(await stranger.evaluate(() => !!document.getElementById('panel'))));
  const socketWithout = await stranger.evaluate((p) => new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${p}/panel`, 'quorbel-panel');
    ws.onmessage = () => resolve('picture');
    ws.onopen = () => ws.send(new Uint8Array([84, 0, 70, 0, 32, 0]));
    ws.onclose = () => resolve('closed');
    setTimeout(() => resolve('timeout'), 5000);
  }), port);
  check('a socket without the token gets no picture', socketWithout === 'closed', socketWithout);

  // The browser now holds the cookie; a page of another origin on this
  // machine still cannot use it.
  const page = await browser.newPage();
  await page.setViewport({ width: 640, height: 640 });
  response = await page.goto(withToken);
  check('the address with the token opens the page', response.ok() && page.url() === base + '/',
    page.url());
  const site = await foreignSite(port);
  cleanups.push(() => site.close());
  const foreign = await browser.newPage();
  await foreign.goto(`http://127.0.0.1:${site.address().port}/`);
  const foreignResult = await waitFor('the foreign socket', () =>
    foreign.evaluate(() => window.result !== 'pending' && window.result));
  check('a foreign page gets no picture', foreignResult === 'closed', foreignResult);
  check('every refusal is logged', ['no token', 'a wrong token in the address',
    'a WebSocket without the token', 'a WebSocket from a foreign page'].every((w) =>
    player.output.includes('refused 127.0.0.1: ' + w)), player.output);

  // --- the owner: the launcher as the panel shows it
  await waitFor('the first picture', () => page.evaluate(() => window.quorbelPanel.pictures > 0));
  await sleep(1000);
  const shown = await canvasPixels(page);
  const snapshot = await pngPixels(browser, await panelSnapshot(home, x.display));
  const launcherDiff = differingPixels(shown, snapshot);
  check('the canvas shows the panel (the launcher, no stranger\'s tap)', launcherDiff === 0,
    `${launcherDiff} pixels differ`);

  // A tap on the clock icon opens the clock.
  const box = await (await page.$('#panel')).boundingBox();
  const scale = box.width / 320;
  // Timed in the page: from the press to the first picture drawn after it.
  await page.evaluate(() => {
    window.tapToPicture = new Promise((resolve) => {
      document.getElementById('panel').addEventListener('pointerdown', () => {
        const pressed = performance.now(), seen = window.quorbelPanel.pictures;
        (function poll() {
          if (window.quorbelPanel.pictures > seen) resolve(window.quorbelPanel.lastPictureAt - pressed);
          else setTimeout(poll, 1);
        })();
      }, { once: true, capture: true });
    });
  });
  await page.mouse.click(box.x + (22 + 58 * 2 + 24) * scale, box.y + (8 + 24) * scale);
  const tapToPicture = Math.round(await page.evaluate(() => window.tapToPicture));
  // The clock's hands move: the canvas read right before the panel's
  // snapshot differs from it at most by a hand's move (once the notice of
  // the last snapshot is gone).
  await sleep(5000);
  const clockShown = await canvasPixels(page);
  const clockSnapshot = await pngPixels(browser, await panelSnapshot(home, x.display));
  const clockDiff = differingPixels(clockShown, clockSnapshot);
  const fromLauncher = differingPixels(clockSnapshot, snapshot);
  check('the tap opens the clock page', fromLauncher > 20000 && clockDiff < fromLauncher / 10,
    `${clockDiff} pixels differ from the panel's snapshot, ${fromLauncher} from the launcher`);
  fs.copyFileSync(path.join(home, 'qrb_snapshot.png'), path.join(os.tmpdir(), 'qrb-web-clock.png'));
  console.log(`report: tap to changed picture on loopback ${tapToPicture} ms`);

  // The console: opened from the page, a command typed on the keyboard.
  const typed = path.join(home, 'typed.png');
  await clickOn(page, '#console');
  await sleep(500);
  await page.keyboard.type('#snapshot typed.png');
  await page.keyboard.press('Enter');
  await waitFor('the typed command\'s snapshot', () => fs.existsSync(typed), 10000)
    .catch(() => false);
  check('a typed console command runs', fs.existsSync(typed), player.output.slice(-2000));

  // The soft keys: home (soft key 7) brings the launcher back.
  await clickOn(page, '#softkeys button[data-key="6"]');
  await sleep(1500);
  const home7 = await canvasPixels(page);
  if (process.env.QUORBEL_WEB_SHOTS) await page.screenshot({ path: process.env.QUORBEL_WEB_SHOTS });
  // The notices of the snapshots may still stand in the top rows.
  const home7Diff = differingPixels(home7, snapshot, 60);
  check('soft key 7 brings the launcher back', home7Diff < 400, `${home7Diff} pixels differ`);

  // A phone beside it: its finger on the Browser icon changes both pictures.
  const phone = await browser.newPage();
  await phone.setViewport({ width: 390, height: 700, isMobile: true, hasTouch: true });
  await phone.goto(base + '/');
  await waitFor('the phone\'s first picture', () =>
    phone.evaluate(() => window.quorbelPanel.pictures > 0));
  const phoneBox = await (await phone.$('#panel')).boundingBox();
  const phoneScale = phoneBox.width / 320;
  await phone.touchscreen.tap(phoneBox.x + (22 + 58 + 24) * phoneScale,
    phoneBox.y + (8 + 24) * phoneScale);
  await sleep(2000);
  const onPhone = await canvasPixels(phone);
  const onDesk = await canvasPixels(page);
  check('a phone\'s touch opens a page on every browser',
    differingPixels(onPhone, snapshot, 60) > 20000 && differingPixels(onPhone, onDesk) === 0,
    `${differingPixels(onPhone, snapshot, 60)} from the launcher, ` +
    `${differingPixels(onPhone, onDesk)} between the two`);

  await consoleWithoutX(browser);
}

try {
  await main();
} catch (e) {
  failed++;
  console.log('FAILED ' + (e && e.stack || e));
  if (playerShown) console.log('the player said:\n' + playerShown.output);
} finally {
  // Last made, first gone: the browser, the player, its X server, its home.
  for (const c of cleanups.reverse()) { try { await c(); } catch (e) { /* going anyway */ } }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
