// The page for a screen reader: the console's text as the transcript holds it in a
// polite live region, the strip's figures written out with their names, and every
// control a button with a name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { desktopThenPage, openBrowser, openProgram, play, typedSystem } from './support.mjs';

test('the live region reads out the console as the transcript holds it', async (t) => {
  const { native, page, problems } = await desktopThenPage(t, () => typedSystem);
  await play(page, typedSystem);
  // What the transcript holds since the screen was last cleared, line by line.
  const expected = native.transcript.slice(native.transcript.lastIndexOf('\f') + 1).replace(/\a/g, '').split('\n')
    .filter((line) => line !== '');
  await page.waitForFunction((last) => {
    const lines = Array.from(document.querySelectorAll('#reader p')).map((p) => p.textContent);
    return lines.includes(last);
  }, expected[expected.length - 1]);
  const lines = await page.evaluate(() => Array.from(document.querySelectorAll('#reader p')).map((p) => p.textContent)
    .filter((line) => line !== ''));
  assert.deepEqual(lines, expected);
  assert.equal(await page.getAttribute('#reader', 'aria-live'), 'polite');
  const snapshot = await page.locator('#spoken').ariaSnapshot();
  assert.match(snapshot, /log "What the console shows"/);
  assert.ok(snapshot.includes(expected[expected.length - 1].trim()), snapshot);
  assert.deepEqual(problems, []);
});

test('the figures have their names, and every control is a named button', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&tps=20');
  await page.evaluate(() => { window.Module.vantorel.play('type N\ntype c\ntype 5\ntype\ntype E\ntype y\ntype\ntype\n'); });
  await page.waitForFunction(() => /^Tick \d+\. Time since entering or the last Reset: [-\d.e+]+ seconds\. Total energy E: .+ joules\. Energy drift dE\/E0: .+\. Momentum: .+ kilogram metres per second\. Angular momentum: .+\. Ticks per second: .+\.$/
    .test(document.getElementById('figures-text').textContent));
  const snapshot = await page.locator('#controls').ariaSnapshot();
  const table = await page.evaluate(() => window.Module.vantorel.table());
  for (const control of table.controls) {
    assert.ok(snapshot.includes(`button "${control.label} ${control.keyNames[0]}"`), `${control.name}: ${snapshot}`);
  }
  for (const name of ['Space', 'Enter', 'Backspace']) assert.ok(snapshot.includes(`button "${name}"`), snapshot);
  assert.match(snapshot, /textbox "Type to the program/);
  const side = await page.locator('#side').ariaSnapshot();
  assert.match(side, /button "Share link"/);
  assert.match(side, /link "student sheet for circular-orbit"/);
  assert.deepEqual(problems, []);
});
