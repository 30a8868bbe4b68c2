// Offline and installable: the manifest names the icons, and after one visit the page
// starts, runs and shows its lessons with the network gone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, openProgram, play, readPng, startedProgram, webBuild } from './support.mjs';

test('after one visit the page reloads and runs offline', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  // What the first visit costs: the time to the program's first question, the bytes.
  const loading = () => page.evaluate(() => {
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return { milliseconds: performance.now(), bytes: entries.reduce((sum, e) => sum + e.encodedBodySize, 0),
      files: entries.length };
  });
  const first = await loading();
  t.diagnostic(`first visit: the program asks after ${first.milliseconds.toFixed(0)} ms, ` +
    `${first.files} files, ${first.bytes} bytes`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The first visit's page is not yet controlled: a reload is, and comes from the cache.
  await page.reload();
  await startedProgram(page);
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);

  await context.setOffline(true);
  await page.reload();
  await startedProgram(page);
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  t.diagnostic(`offline reload: the program asks after ${(await loading()).milliseconds.toFixed(0)} ms`);
  await play(page, 'type N\ntype c\ntype 5\ntype\n');
  assert.match(await page.evaluate(() => window.Module.vantorel.screenText()), /\?/);
  await page.locator('#lesson-list li').first().waitFor();
  // A lesson's address (another query) and its sheet come from the cache too.
  const other = await context.newPage();
  await other.goto(page.url().replace(/\?.*$/, '') + '?preset=earth-moon');
  await startedProgram(other);
  assert.match(await other.evaluate(() => window.Module.vantorel.screenText()), /LOADED\./);
  const sheet = await other.evaluate(() => fetch('presets.json').then((r) => r.json())
    .then((bundle) => fetch(bundle.presets.find((p) => p.name === 'earth-moon').sheet)).then((r) => r.status));
  assert.equal(sheet, 200);
  assert.deepEqual(problems, []);
});

test('the manifest names the page, its start and its icons at 192 and 512 pixels', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  const manifest = await page.evaluate(() => fetch(document.querySelector('link[rel="manifest"]').href)
    .then((r) => Promise.all([r.headers.get('content-type'), r.json()])));
  assert.equal(manifest[0], 'application/manifest+json');
  assert.equal(manifest[1].start_url, './');
  assert.equal(manifest[1].display, 'standalone');
  for (const size of [192, 512]) {
    const icon = manifest[1].icons.find((i) => i.sizes === `${size}x${size}`);
    const png = readPng(readFileSync(join(webBuild, 'page', icon.src)));
    assert.deepEqual([png.width, png.height], [size, size]);
  }
  // A version of its own for each build: the service worker names every file it keeps.
  const worker = readFileSync(join(webBuild, 'page', 'sw.js'), 'utf8');
  assert.match(worker, /const version = '[0-9a-f]{16}';/);
  for (const name of ['index.html', 'vantorel.wasm', 'vantorel-simd.wasm', 'presets.json', 'icon-512.png']) {
    assert.ok(worker.includes(`'${name}'`), name);
  }
  assert.deepEqual(problems, []);
});
