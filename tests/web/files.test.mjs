// The page's files: screenshots deflated as the desktop's are, a delete button for each
// file, messages that go when the next action starts, a warning before a reload throws
// away a changed system, and the package's icon for the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  differingPixels, fixtures, openBrowser, openProgram, play, readPng, runNative, startedProgram, temporaryDir,
  typedSystem,
} from './support.mjs';

test('a screenshot of the menu is a small PNG with the desktop screenshot\'s pixels', async (t) => {
  const dir = temporaryDir(t);
  const native = await runNative(dir, `screenshot ${join(dir, 'menu.png')}\n`);
  assert.equal(native.status, 0);
  const context = await openBrowser(t);
  const missing = [];
  context.on('response', (response) => { if (response.status() >= 400) missing.push(response.url()); });
  const { page, problems } = await openProgram(context, 'seed=7');
  await page.click('#buttons button[data-action="screenshot"]');
  const shot = page.locator('#file-list a', { hasText: /^vantorel-.*\.png$/ });
  await shot.waitFor();
  const bytes = Buffer.from(await page.evaluate((path) => Array.from(window.Module.FS.readFile(path)),
    '/files/' + await shot.textContent()));
  t.diagnostic(`menu screenshot: ${bytes.length} bytes`);
  assert.ok(bytes.length < 5000, `${bytes.length} bytes`);
  assert.equal(differingPixels(readPng(bytes), readPng(readFileSync(join(dir, 'menu.png')))), 0);
  // The page names its icon, and every file it asks for is there.
  assert.equal(await page.getAttribute('link[rel="icon"]', 'href'), 'icon.svg');
  const icon = await page.evaluate(() => fetch('icon.svg').then((r) => [r.status, r.headers.get('content-type')]));
  assert.deepEqual(icon, [200, 'image/svg+xml']);
  assert.deepEqual(missing, []);
  assert.deepEqual(problems, []);
});

test('a file\'s delete button removes it from the page and from the browser\'s storage', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  page.on('dialog', (dialog) => dialog.accept());
  const system = readFileSync(join(fixtures, 'systems', 'two-bodies.sys'));
  await page.setInputFiles('#open', [{ name: 'keep.sys', mimeType: 'text/plain', buffer: system },
    { name: 'gone.sys', mimeType: 'text/plain', buffer: system }]);
  await page.locator('#file-list li', { hasText: 'gone.sys' }).waitFor();
  await page.click('#file-list button[aria-label="Delete gone.sys"]');
  await page.locator('#file-list li', { hasText: 'gone.sys' }).waitFor({ state: 'detached' });
  assert.match(await page.textContent('#message'), /Deleted gone\.sys/);
  await page.reload();
  await startedProgram(page);
  await page.locator('#file-list li', { hasText: 'keep.sys' }).waitFor();
  assert.deepEqual(await page.locator('#file-list a').allTextContents(), ['keep.sys']);
  assert.equal(await page.evaluate(() => window.Module.FS.analyzePath('/files/gone.sys').exists), false);
  assert.deepEqual(problems, []);
});

test('a message goes when the next action starts', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  await page.setInputFiles('#open', { name: 'orbit.sys', mimeType: 'text/plain',
    buffer: readFileSync(join(fixtures, 'systems', 'two-bodies.sys')) });
  await page.waitForFunction(() => /Opened orbit\.sys/.test(document.getElementById('message').textContent));
  // Typing the name keeps it in view; the Enter that answers the prompt ends it.
  await page.focus('#screen');
  await page.keyboard.type('L');
  assert.match(await page.textContent('#message'), /Opened orbit\.sys/);
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#message'), '');
  assert.deepEqual(problems, []);
});

test('a reload asks first while the system has changed since its last Save or Load', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  const unsaved = () => page.evaluate(() => window.Module.vantorel.unsaved());
  assert.equal(await unsaved(), false);
  await play(page, typedSystem);
  assert.equal(await unsaved(), true);
  await play(page, 'type S\ntype orbit.sys\ntype 2.6e-7\ntype\n');
  assert.equal(await unsaved(), false);
  await play(page, 'type V\ntype y\ntype 330\ntype 240\ntype 0\ntype 0\ntype 5.97e24\ntype 10\ntype n\n');
  assert.equal(await unsaved(), true, 'a moved body');
  // A Load that fails leaves the system changed.
  await play(page, 'type L\ntype missing.sys\n');
  assert.match(await page.evaluate(() => window.Module.vantorel.screenText()), /404: File not found/);
  await play(page, 'type\n');
  assert.equal(await unsaved(), true, 'a failed Load');
  // The browser's own question comes before the page goes (a click on the page first:
  // browsers ask only on a page the user has used).
  await page.click('#screen');
  const asked = new Promise((done) => page.once('dialog', (dialog) => { done(dialog.type()); dialog.dismiss(); }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload');

  const { page: loaded } = await openProgram(context, 'seed=7', { newPage: true });
  assert.equal(await loaded.evaluate(() => window.Module.vantorel.unsaved()), false);
  await play(loaded, 'type L\ntype orbit.sys\n');
  assert.match(await loaded.evaluate(() => window.Module.vantorel.screenText()), /LOADED\./);
  await play(loaded, 'type\n');
  assert.equal(await loaded.evaluate(() => window.Module.vantorel.unsaved()), false, 'just loaded');
  assert.deepEqual(problems, []);
});
