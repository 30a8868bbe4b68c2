// Share links: a system typed into one page reaches another page through the link's
// fragment exactly; a link cut short or changed loads nothing and says so.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktopThenPage, openBrowser, openProgram, pageErrors, play, readPageFile, typedSystem } from './support.mjs';

async function shareLinkOf(page) {
  await page.click('#share-button');
  await page.waitForSelector('#share-link', { state: 'visible' });
  return page.inputValue('#share-link');
}

test('a shared link loads the system of the page that made it', async (t) => {
  const { dir, context, page, problems } = await desktopThenPage(t,
    () => typedSystem + 'type S\ntype orbit.sys\ntype 2.6e-7\ntype\n');
  await play(page, 'state /tmp/empty.csv\n');
  await page.click('#share-button');
  assert.match(await page.textContent('#share-message'), /There is no system to share/);
  await play(page, typedSystem + 'state /tmp/made.csv\n');
  const link = await shareLinkOf(page);
  assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#system=[A-Za-z0-9_-]+$/);
  // The link carries the bytes the main menu's Save writes, at the scale in memory.
  const carried = await page.evaluate((address) =>
    window.vantorelShare.systemOf(address.slice(address.indexOf('#system=') + 8)).then((b) => Array.from(b)), link);
  const saved = readFileSync(join(dir, 'orbit.sys'), 'latin1').split('\r\n');
  const shared = Buffer.from(carried).toString('latin1').split('\r\n');
  assert.deepEqual(shared.slice(1), saved.slice(1));
  const made = await readPageFile(page, '/tmp/made.csv');

  const other = await context.newPage();
  const otherProblems = pageErrors(other);
  await other.goto(link);
  await other.waitForFunction(() => window.Module && window.Module.vantorel);
  await play(other, '');
  assert.match(await other.evaluate(() => window.Module.vantorel.screenText()), /LOADED\./);
  await play(other, 'type\nstate /tmp/loaded.csv\n');
  assert.equal(await readPageFile(other, '/tmp/loaded.csv'), made);
  assert.deepEqual(problems, []);
  assert.deepEqual(otherProblems, []);
});

test('during a simulation the link carries the run-time save at the current scale', async (t) => {
  // The desktop's run-time Save with the scale the simulation shows now.
  const zoomed = typedSystem + 'type E\ntype y\ntype 2\ntype\nwait 5\nkey space\n';
  const { dir, page, problems } = await desktopThenPage(t, () => zoomed + 'type s\ntype run.sys\ntype 2\ntype\n');
  await play(page, zoomed);
  const link = await shareLinkOf(page);
  const carried = await page.evaluate((address) =>
    window.vantorelShare.systemOf(address.slice(address.indexOf('#system=') + 8)).then((b) => Array.from(b)), link);
  assert.equal(Buffer.from(carried).toString('latin1'), readFileSync(join(dir, 'run.sys'), 'latin1'));
  assert.deepEqual(problems, []);
});

test('a link cut short or changed loads nothing and says so', async (t) => {
  const { dir, context, page, problems } = await desktopThenPage(t, (dir) => `screen ${join(dir, 'menu.txt')}\n`);
  await play(page, typedSystem);
  const link = await shareLinkOf(page);
  const at = link.indexOf('#system=') + 8;
  const payload = link.slice(at);
  const flipped = payload[10] === 'A' ? 'B' : 'A';
  for (const bad of [link.slice(0, link.length - 6), link.slice(0, at) + payload.slice(0, 10) + flipped +
    payload.slice(11), link.slice(0, at) + 'not*base64']) {
    const other = await context.newPage();
    await other.goto(bad);
    await other.waitForFunction(() => window.Module && window.Module.vantorel);
    await play(other, '');
    assert.match(await other.textContent('#start-note'), /This share link is damaged \(.+\): nothing was loaded/, bad);
    assert.equal(await other.evaluate(() => window.Module.vantorel.screenText()), readFileSync(join(dir, 'menu.txt'),
      'latin1'), bad);
    await other.close();
  }
  assert.deepEqual(problems, []);
});

test('a system too large for a link is refused with a message', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  await play(page, 'type N\ntype c\ntype 600\ntype\n');
  await page.click('#share-button');
  await page.waitForFunction(() => /characters, more than the 8000/.test(document.getElementById('share-message').textContent));
  assert.match(await page.textContent('#share-message'), /This system makes a link of \d+ characters, more than the 8000 a link can be trusted to carry: save it and share the file instead\./);
  assert.equal(await page.isVisible('#share-link'), false);
  assert.deepEqual(problems, []);
});
