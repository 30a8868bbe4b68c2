// The page's keys and controls come from the program's own table: the key kinds and
// panel bits the page reads from it are the ones the program acts on, and every
// control answers to the key the table gives it first (one a Chromebook has).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktopThenPage, openBrowser, openProgram, play } from './support.mjs';

const screenText = (page) => page.evaluate(() => window.Module.vantorel.screenText());

test('each key kind of the table reaches the program as that key', async (t) => {
  // Q typed and taken back, then N, Enter, e, Enter: the New dialogue's body count prompt.
  const { dir, page, problems } = await desktopThenPage(t,
    (dir) => `type N\ntype e\nscreen ${join(dir, 'screen.txt')}\n`);
  const kinds = await page.evaluate(() => window.Module.vantorel.table().keyKinds);
  assert.deepEqual(Object.keys(kinds).sort(), ['backspace', 'character', 'ctrlC', 'enter']);
  await page.evaluate((k) => {
    const web = window.Module.vantorel;
    const typed = [[k.character, 'Q'], [k.backspace], [k.character, 'N'], [k.enter], [k.character, 'e'], [k.enter]];
    for (const [kind, ch] of typed) web.key(kind, ch ? ch.charCodeAt(0) : 0);
  }, kinds);
  await play(page, '');
  assert.equal(await screenText(page), readFileSync(join(dir, 'screen.txt'), 'latin1'));
  await page.evaluate((k) => window.Module.vantorel.key(k.ctrlC), kinds);
  assert.equal(await page.evaluate(() => window.vantorelEnded), 130);
  assert.deepEqual(problems, []);
});

test('every control answers to its first key, and its panel bit is the one the program sets', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&tps=20');
  const table = await page.evaluate(() => window.Module.vantorel.table());
  const names = table.controls.map((control) => control.name);
  assert.deepEqual(names, ['help', 'screenshot', 'pause', 'step', 'slower', 'faster', 'status', 'record', 'mark',
    'numbers', 'full-screen', 'projector']);
  assert.deepEqual(table.panels, { status: 1, help: 2, mark: 4, paused: 8, numbers: 16, projector: 32 });
  const help = await page.textContent('#help');
  for (const control of table.controls) {
    const first = control.keys[0];
    // A key a Chromebook has: Alt with a letter or a punctuation key, none that Chrome
    // or ChromeOS keeps for itself.
    assert.match(first, /^Alt\+[a-z,.]$/, control.name);
    assert.doesNotMatch(first, /^Alt\+[def1-8[\]]$/, control.name);
    assert.ok(help.includes(control.keyNames.join(' or ') + ' ' + control.label), `${control.name} in the help text`);
    assert.equal(await page.textContent(`#buttons button[data-action="${control.name}"] kbd`), control.keyNames[0]);
  }
  const firsts = table.controls.map((control) => control.keys[0]);
  assert.equal(new Set(firsts).size, firsts.length, 'one control a key');

  const press = async (name) => {
    const key = table.controls.find((control) => control.name === name).keys[0];
    await page.focus('#screen');
    await page.keyboard.press('Alt+' + key.slice(4).replace(/^[a-z]$/, (c) => c.toUpperCase()).replace(',', 'Comma')
      .replace('.', 'Period'));
  };
  const panels = () => page.evaluate(() => window.Module.vantorel.panels());
  const strip = () => page.textContent('#strip');
  await page.evaluate(() => { window.Module.vantorel.play('type N\ntype c\ntype 5\ntype\ntype E\ntype y\ntype\ntype\n'); });
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);

  // The controls that turn a panel on and off, by the bit the table gives them.
  // Body numbers and the projector palette are checked by the classroom's own page tests.
  for (const control of table.controls.filter((c) => c.panel && !['numbers', 'projector'].includes(c.name))) {
    const before = (await panels()) & control.panel;
    await press(control.name);
    await page.waitForFunction(([bit, was]) => (window.Module.vantorel.panels() & bit) !== was, [control.panel, before]);
    await page.waitForSelector(`#buttons button[data-action="${control.name}"][aria-pressed="${before === 0}"]`);
    if (control.name === 'help') assert.equal(await page.isVisible('#key-reference'), true);
    // Help turns its pages (keys, the strip's figures, the run-time menu) before it goes.
    for (let presses = 0; presses < 5 && ((await panels()) & control.panel) !== before; presses++) {
      await press(control.name);
      await page.waitForTimeout(300);
    }
    assert.equal((await panels()) & control.panel, before, control.name + ' goes again');
  }

  // Paused, the step key runs one tick; the notice names the page's keys.
  await press('pause');
  await page.waitForFunction((bit) => (window.Module.vantorel.panels() & bit) !== 0, table.panels.paused);
  await page.waitForFunction(() => /Paused: Alt\+P resumes, Alt\+N steps one tick/.test(document.getElementById('strip').textContent));
  const held = await page.evaluate(() => window.Module.vantorel.ticks());
  await press('step');
  await page.waitForFunction((n) => window.Module.vantorel.ticks() === n + 1, held);
  for (const [name, notice] of [['slower', /Tick rate: 10 ticks\/s/], ['faster', /Tick rate: 20 ticks\/s/],
    ['record', /Recording starts with the next tick|REC vantorel-/]]) {
    await press(name);
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('strip').textContent),
      notice.source, { timeout: 10000 }).catch(async (e) => { throw new Error(name + ': ' + await strip()); });
  }
  await press('screenshot');
  await page.locator('#file-list a', { hasText: /^vantorel-.*\.png$/ }).first().waitFor();
  await press('full-screen');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.doesNotMatch(await strip(), /only in the window/);
  await page.evaluate(() => document.exitFullscreen());
  assert.deepEqual(problems, []);
});
