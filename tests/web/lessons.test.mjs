// The lessons beside the screen and ?preset=NAME: the preset loads as the start-up
// FILE argument loads a file on the desktop, at the preset's pace, and runs as the
// desktop's `simulate` runs it; an unknown name leaves the menu empty.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import {
  nativeBinary, openBrowser, openProgram, play, readPageFile, repo, runNative, temporaryDir, webBuild,
} from './support.mjs';

const screenText = (page) => page.evaluate(() => window.Module.vantorel.screenText());

function presetIndex() {
  const [header, ...lines] = readFileSync(join(repo, 'presets', 'index.tsv'), 'utf8').trimEnd().split('\n');
  const names = header.split('\t');
  return lines.map((line) => Object.fromEntries(line.split('\t').map((cell, i) => [names[i], cell])));
}

test('?preset=circular-orbit loads it as FILE does, at its pace, and runs as simulate does', async (t) => {
  const dir = temporaryDir(t);
  const preset = presetIndex().find((p) => p.name === 'circular-orbit');
  const ticks = 60;
  // The desktop: the same preset as the FILE argument, and `simulate` with the same answers.
  const native = await runNative(dir, `screen ${join(dir, 'screen.txt')}\n`, 7, {},
    [join(repo, 'presets', 'circular-orbit.sys')]);
  assert.equal(native.status, 0);
  await promisify(execFile)(nativeBinary, ['simulate', join(repo, 'presets', 'circular-orbit.sys'), '--ticks',
    String(ticks), '--centre', preset.centre, '--zoom', preset.zoom, '--state-out', join(dir, 'simulated.csv')]);

  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'preset=circular-orbit&seed=7');
  assert.equal(await screenText(page),
    readFileSync(join(dir, 'screen.txt'), 'latin1').replace(join(repo, 'presets') + '/', '/presets/'));
  assert.ok((await page.textContent('#start-note')).startsWith('Lesson circular-orbit: ' + preset.description + '.'));
  await play(page, `type\ntype E\ntype ${preset.centre}\ntype ${preset.zoom}\ntype\nwait ${ticks}\n` +
    'state /tmp/state.csv\nkey space\n');
  // The index's pace reached the program.
  await page.waitForFunction((tps) => new RegExp(`cap ${tps}/s`).test(document.getElementById('strip').textContent),
    preset.tps);
  assert.equal(await readPageFile(page, '/tmp/state.csv'), readFileSync(join(dir, 'simulated.csv'), 'latin1'));
  // The preset lives in the page's memory only, never among the stored files.
  assert.equal(await page.locator('#file-list li').count(), 0);
  assert.deepEqual(problems, []);
});

test('an unknown preset says so and the menu starts empty', async (t) => {
  const dir = temporaryDir(t);
  const native = await runNative(dir, `screen ${join(dir, 'menu.txt')}\n`);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'preset=no-such-lesson&seed=7');
  assert.equal(native.status, 0);
  assert.equal(await screenText(page), readFileSync(join(dir, 'menu.txt'), 'latin1'));
  assert.match(await page.textContent('#start-note'), /There is no lesson named "no-such-lesson"/);
  assert.deepEqual(problems, []);
});

test('the Lessons list holds every preset of the index with its sheet, and no teacher key', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  const index = presetIndex();
  await page.locator('#lesson-list li').nth(index.length - 1).waitFor();
  const shown = await page.evaluate(() => Array.from(document.querySelectorAll('#lesson-list li')).map((item) => ({
    name: item.querySelector('a.lesson').textContent,
    href: item.querySelector('a.lesson').getAttribute('href'),
    text: item.textContent,
    sheet: item.querySelector('a[target="_blank"]') && item.querySelector('a[target="_blank"]').getAttribute('href'),
  })));
  assert.deepEqual(shown.map((item) => item.name), index.map((p) => p.name));
  for (const [i, item] of shown.entries()) {
    assert.equal(item.href, '?preset=' + index[i].name);
    assert.ok(item.text.includes(index[i].description), item.name);
    assert.ok(item.sheet, `${item.name} has a sheet`);
    // The student's sheet the worksheets made, else the Markdown with where its keys
    // are in the page.
    const sheet = await page.evaluate((href) => fetch(href).then((r) => r.ok && r.text()), item.sheet);
    if (item.sheet.startsWith('worksheets/')) {
      assert.equal(item.sheet, `worksheets/${index[i].name}.html`);
      assert.equal(sheet, readFileSync(join(webBuild, 'worksheets', 'student', `${index[i].name}.html`), 'utf8'));
    } else {
      const source = readFileSync(join(repo, 'presets', `${index[i].name}.md`), 'utf8');
      assert.equal(sheet.slice(0, source.length), source);
      assert.match(sheet, /In the browser page: .* Each F-key named above is a button there/);
    }
  }
  // The bundle is the whole of the lessons: one file with every system's bytes.
  const bundle = await page.evaluate(() => fetch('presets.json').then((r) => r.json()));
  for (const p of index) {
    assert.equal(bundle.presets.find((b) => b.name === p.name).system,
      readFileSync(join(repo, 'presets', p.name + '.sys'), 'latin1'));
  }
  // The page's folder holds the students' sheets, never a teacher's key.
  const keys = join(webBuild, 'worksheets', 'key');
  if (existsSync(keys)) {
    for (const name of readdirSync(keys)) {
      const copy = join(webBuild, 'page', 'worksheets', name);
      if (existsSync(copy)) assert.notEqual(readFileSync(copy, 'utf8'), readFileSync(join(keys, name), 'utf8'), name);
    }
  }
  assert.deepEqual(problems, []);
});
