// What the browser tests share: the built page served on a loopback port, Debian's
// chromium driven by playwright-core, the desktop program run headless for the
// comparison, the dialogue most of them type, and a PNG reader.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import { promisify } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '../..');

function setting(name, fallback) {
  const value = process.env[name] || fallback;
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

// Built by tools/build-web.sh: BUILD/page and BUILD/node.
export const webBuild = resolve(setting('VANTOREL_WEB_BUILD', join(repo, 'build-web')));
// The desktop program to compare with.
export const nativeBinary = resolve(setting('VANTOREL_BINARY', join(repo, 'build', 'vantorel')));
export const fixtures = join(repo, 'tests', 'fixtures');

function makeTemporaryDir() {
  return mkdtempSync(join(tmpdir(), 'vantorel-web-'));
}

function removeDir(dir) {
  rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
}

export function temporaryDir(t) {
  const dir = makeTemporaryDir();
  t.after(() => removeDir(dir));
  return dir;
}

// playwright-core from VANTOREL_WEB_MODULES (a folder holding node_modules, as the
// test script installs it outside the work tree) or from this folder.
function playwright() {
  const base = process.env.VANTOREL_WEB_MODULES || here;
  return createRequire(join(base, 'package.json'))('playwright-core');
}

function chromiumPath() {
  if (process.env.VANTOREL_CHROMIUM) return process.env.VANTOREL_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH under this name
    }
  }
  throw new Error('no chromium on PATH (set VANTOREL_CHROMIUM)');
}

// A browser with a fresh profile of its own; closed when the test ends.
export async function openBrowser(t) {
  const profile = makeTemporaryDir();
  let context;
  try {
    context = await playwright().chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(),
      headless: true,
      args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
        '--disable-sync', '--no-first-run'],
    });
  } catch (error) {
    removeDir(profile);
    throw error;
  }
  // The profile goes only once the browser has closed: it writes there to the end,
  // and on a busy machine its last files can land just after close() returns, so the
  // folder is removed once more a little later.
  t.after(async () => {
    await context.close();
    removeDir(profile);
    await new Promise((done) => setTimeout(done, 300));
    removeDir(profile);
  });
  return context;
}

// A browser whose storage quota for the page's origin can be set: {page, setQuota}.
// Chromium honours the DevTools quota override in a context of its own (which keeps
// its storage until the browser closes), not in a persistent profile.
export async function openBrowserWithQuota(t) {
  const browser = await playwright().chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
  t.after(() => browser.close());
  const context = await browser.newContext();
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  const origin = new URL(await pageAddress()).origin;
  return {
    page,
    setQuota: (bytes) => session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: bytes }),
  };
}

let served;
export async function pageAddress() {
  if (!served) {
    const { serve } = await import(join(repo, 'tools', 'serve-web.mjs'));
    served = await serve(join(webBuild, 'page'));
    served.server.unref();
  }
  return served.url;
}

// The errors the page throws from now on, collected as texts.
export function pageErrors(page) {
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  return problems;
}

// Opens the page with the given address query and waits until the program waits
// for its first key. `args` are further options for the program (a transcript),
// handed in through the page's test hook, as no address may set them.
export async function openProgram(context, query = '', { args = null, newPage = false } = {}) {
  const page = (!newPage && context.pages()[0]) || (await context.newPage());
  const problems = pageErrors(page);
  if (args) await page.addInitScript((list) => { window.vantorelTestArguments = list; }, args);
  await page.goto((await pageAddress()) + (query ? '?' + query : ''));
  await startedProgram(page);
  return { page, problems };
}

export async function startedProgram(page) {
  await page.waitForFunction(() => window.Module && window.Module.vantorel);
  await play(page, '');
}

// Plays a key script in the page; resolves once it is over and the program waits.
export function play(page, script) {
  return page.evaluate((text) => window.Module.vantorel.play(text), script);
}

// The names in the page's list of files.
export function listedNames(page) {
  return page.locator('#file-list a').allTextContents();
}

// Every key the page's origin holds in IndexedDB, as JSON texts.
export function storedKeys(page) {
  return page.evaluate(async () => {
    const request = (r) => new Promise((done, fail) => {
      r.onsuccess = () => done(r.result);
      r.onerror = () => fail(r.error);
    });
    const keys = [];
    for (const { name } of await indexedDB.databases()) {
      const db = await request(indexedDB.open(name));
      for (const store of db.objectStoreNames) {
        const all = await request(db.transaction(store).objectStore(store).getAllKeys());
        keys.push(...all.map((key) => JSON.stringify(key)));
      }
      db.close();
    }
    return keys;
  });
}

export function screenText(page) {
  return page.evaluate(() => window.Module.vantorel.screenText());
}

export function readPageFile(page, path) {
  return page.evaluate((p) => window.Module.FS.readFile(p, { encoding: 'utf8' }), path);
}

export async function canvasPixels(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return readPng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// Runs the desktop program headless on a script in `dir`; the transcript comes back.
export async function runNative(dir, script, seed = 7, env = {}, args = []) {
  const scriptPath = join(dir, 'script.txt');
  const transcriptPath = join(dir, 'native-transcript.txt');
  const { writeFileSync } = await import('node:fs');
  writeFileSync(scriptPath, script);
  const started = process.hrtime.bigint();
  let status = 0;
  try {
    await promisify(execFile)(nativeBinary, ['--headless', '--script', scriptPath, '--seed', String(seed),
      '--transcript', transcriptPath, ...args], { cwd: dir, env: { ...process.env, ...env } });
  } catch (error) {
    status = error.code;
  }
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  return { status, seconds, transcript: existsSync(transcriptPath) ? readFileSync(transcriptPath, 'latin1') : '' };
}

// The two-body example typed in at the main menu with New.
export const typedSystem = [
  'type N', 'type e', 'type 2',
  'type 5.97e24', 'type 10', 'type 320', 'type 240', 'type 0', 'type 0',
  'type 7.35e22', 'type 3', 'type 420', 'type 240', 'type .000266', 'type 180',
  'type 1',
].join('\n') + '\n';

// The desktop program run headless in a fresh folder `dir` on the script scriptIn(dir),
// ending with `status`; then a fresh browser with the page opened at `query` (and the
// program's further `args`), waiting for its first key: {dir, native, context, page,
// problems}.
export async function desktopThenPage(t, scriptIn, { status = 0, query = 'seed=7', args = null } = {}) {
  const dir = temporaryDir(t);
  const native = await runNative(dir, scriptIn(dir));
  assert.equal(native.status, status);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, query, { args });
  return { dir, native, context, page, problems };
}

// A PNG as RGBA bytes (8-bit grey-free images: RGB, palette, RGBA; no interlace).
export function readPng(bytes) {
  const chunks = [];
  let palette = null;
  let header = null;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = { width: data.readUInt32BE(0), height: data.readUInt32BE(4), depth: data[8], colour: data[9], interlace: data[12] };
    else if (type === 'PLTE') palette = data;
    else if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  const { width, height, depth, colour, interlace } = header;
  const channels = { 2: 3, 3: 1, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG: depth ${depth}, colour ${colour}`);
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = value & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    if (colour === 3) {
      const index = rows[i];
      palette.copy(rgba, i * 4, index * 3, index * 3 + 3);
      rgba[i * 4 + 3] = 255;
    } else {
      rows.copy(rgba, i * 4, i * channels, i * channels + 3);
      rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
    }
  }
  return { width, height, rgba };
}

// How many pixels of two images differ (every pixel when the sizes differ).
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Math.max(a.width * a.height, b.width * b.height);
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba.readUInt32BE(i) !== b.rgba.readUInt32BE(i)) count++;
  }
  return count;
}
