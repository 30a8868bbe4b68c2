// The page in headless chromium against the desktop program run headless: the same
// screen, the same dialogue, files kept across a reload, and a page that keeps
// answering while the simulation runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  canvasPixels, differingPixels, openBrowser, openProgram, play, readPageFile, readPng, runNative,
  startedProgram, temporaryDir,
} from './support.mjs';

// Two bodies typed in, the simulation entered with the view centred, 40 ticks, then
// the run-time menu opened with the space bar.
const typedDialogue = [
  'type Q', 'type',
  'type N', 'type e', 'type 2',
  'type 5.97e24', 'type 10', 'type 320', 'type 240', 'type 0', 'type 0',
  'type 7.35e22', 'type 3', 'type 420', 'type 240', 'type .000266', 'type 180',
  'type 1',
  'type E', 'type y', 'type', 'type',
  'wait 40', 'key space',
].join('\n') + '\n';

test('the menu on the canvas is the headless screenshot, pixel for pixel', async (t) => {
  const dir = temporaryDir(t);
  const native = await runNative(dir, `screenshot ${join(dir, 'menu.png')}\n`);
  assert.equal(native.status, 0);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  const shown = await canvasPixels(page);
  const expected = readPng(readFileSync(join(dir, 'menu.png')));
  assert.equal(shown.width, 640);
  assert.equal(shown.height, 480);
  assert.equal(differingPixels(shown, expected), 0);
  assert.deepEqual(problems, []);
});

test('a typed dialogue gives the headless transcript and screen', async (t) => {
  const dir = temporaryDir(t);
  const native = await runNative(dir,
    typedDialogue + `screenshot ${join(dir, 'menu.png')}\nscreen ${join(dir, 'screen.txt')}\nkey ctrl-c\n`);
  assert.equal(native.status, 130);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&transcript=/tmp/transcript.txt');
  await play(page, typedDialogue);

  const text = await page.evaluate(() => window.Module.vantorel.screenText());
  assert.equal(text, readFileSync(join(dir, 'screen.txt'), 'latin1'));
  assert.match(text, /\(r\/c\/n\/z\/v\/a\/t\/f\/l\/s\/i\),\[ENTER\]\?$/m);
  assert.equal(differingPixels(await canvasPixels(page), readPng(readFileSync(join(dir, 'menu.png')))), 0);

  await page.evaluate(() => window.Module.vantorel.play('key ctrl-c'));
  assert.equal(await page.evaluate(() => window.vantorelEnded), 130);
  assert.equal(await readPageFile(page, '/tmp/transcript.txt'), native.transcript);
  await page.waitForSelector('#ended', { state: 'visible' });
  assert.match(await page.textContent('#ended-text'), /The program has ended \(status 130\)/);
  assert.deepEqual(problems, []);
});
