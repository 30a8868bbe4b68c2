// The live plot: E and dE/E0 from the strip's own sums, against the time since
// entering or the last Reset; its figures are the desktop's energy file's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { nativeBinary, openBrowser, openProgram, repo, temporaryDir } from './support.mjs';

test('the plot follows E and dE/E0 as the energy file has them, and starts again at a Reset', async (t) => {
  const dir = temporaryDir(t);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'preset=circular-orbit&tps=50&seed=7');
  await page.evaluate(() => { window.Module.vantorel.play('type\ntype E\ntype n\ntype\ntype\n'); });
  const points = () => page.evaluate(() => window.vantorelPlot.points());
  await page.waitForFunction(() => window.vantorelPlot.points().length >= 4);
  await page.click('#buttons button[data-action="pause"]');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 8) !== 0);
  const figures = await page.evaluate(() => window.Module.vantorel.figures());
  await page.waitForFunction((time) => {
    const p = window.vantorelPlot.points();
    return p.length && p[p.length - 1].time === time;
  }, figures.time);
  const plotted = await points();
  for (let i = 1; i < plotted.length; i++) assert.ok(plotted[i].time > plotted[i - 1].time, JSON.stringify(plotted));
  const last = plotted[plotted.length - 1];
  assert.deepEqual(last, { time: figures.time, energy: figures.energy, drift: figures.drift });

  // The desktop's energy file at the same tick: the same time, E and drift.
  await promisify(execFile)(nativeBinary, ['simulate', join(repo, 'presets', 'circular-orbit.sys'), '--ticks',
    String(figures.tick), '--centre', 'n', '--zoom', '', '--energy', join(dir, 'energy.csv'), '--every', '1']);
  const rows = readFileSync(join(dir, 'energy.csv'), 'latin1').trimEnd().split('\n');
  const header = rows[0].split(',');
  const row = rows[rows.length - 1].split(',').map(Number);
  const cell = (name) => row[header.indexOf(name)];
  assert.equal(cell('tick'), figures.tick);
  for (const [name, value] of [['time_s', last.time], ['total_J', last.energy], ['drift', last.drift]]) {
    const expected = cell(name);
    assert.ok(Math.abs(value - expected) <= 1e-8 * Math.abs(expected) + 1e-300, `${name}: ${value} against ${expected}`);
  }
  assert.match(await page.textContent('#plot-figures'), /^At t \d\.\d{3}E[+-]\d\d s: E -?\d\.\d{3}E[+-]\d\d J/);

  // A Reset: the clock starts again, and so does the plot.
  await page.click('#buttons button[data-action="pause"]');
  await page.evaluate(() => { window.Module.vantorel.play('key space\ntype r\ntype\ntype\n'); });
  await page.waitForFunction((n) => {
    const p = window.vantorelPlot.points();
    return p.length >= 2 && p.length < n && p[0].time < 1e9;
  }, plotted.length);
  const again = await points();
  assert.ok(again[again.length - 1].time < last.time, JSON.stringify({ again, last }));
  assert.deepEqual(problems, []);
});
