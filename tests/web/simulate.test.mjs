// The program built for WebAssembly computes what the desktop program computes:
// `simulate` under node against the stored expected results, every tick of the
// traces against the desktop's, and a generated system of 100 bodies run headless
// (its screenshot written without libpng).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { differingPixels, fixtures, nativeBinary, readPng, temporaryDir, webBuild } from './support.mjs';

const run = promisify(execFile);
const nodeProgram = join(webBuild, 'node', 'vantorel_node.js');

// emscripten 3.1.6 output under Node 20 loads its .wasm with fetch unless told not to.
function runWasm(args, options = {}) {
  return run(process.execPath, ['--no-experimental-fetch', nodeProgram, ...args], options);
}

// Values (cells after the header) that differ between two CSV texts of the same shape.
function differingValues(a, b) {
  const rowsA = a.trimEnd().split('\n');
  const rowsB = b.trimEnd().split('\n');
  assert.equal(rowsA.length, rowsB.length, 'row counts');
  assert.equal(rowsA[0], rowsB[0], 'headers');
  let values = 0;
  let differing = 0;
  for (let r = 1; r < rowsA.length; r++) {
    const cellsA = rowsA[r].split(',');
    const cellsB = rowsB[r].split(',');
    assert.equal(cellsA.length, cellsB.length);
    values += cellsA.length;
    cellsA.forEach((cell, i) => { if (cell !== cellsB[i]) differing++; });
  }
  return { values, differing };
}

const cases = [
  { system: 'two-bodies.sys', args: ['--ticks', '500', '--centre', 'y'], expected: 'two-bodies-500.csv' },
  { system: 'generated-12.sys', args: ['--ticks', '300', '--zoom', '.5'], expected: 'generated-12-300.csv' },
  { system: 'close-pass.sys', args: ['--ticks', '200', '--centre', 'n', '--zoom', '2'], expected: 'close-pass-200.csv' },
];

for (const c of cases) {
  test(`simulate ${c.system} ${c.args.join(' ')}: the stored result, and every tick as on the desktop`, async (t) => {
    const dir = temporaryDir(t);
    const system = join(fixtures, 'systems', c.system);
    const args = ['simulate', system, ...c.args];
    await runWasm([...args, '--state-out', join(dir, 'final.csv'), '--trace', join(dir, 'wasm.csv'), '--every', '1']);
    await run(nativeBinary, [...args, '--trace', join(dir, 'desktop.csv'), '--every', '1']);

    const final = differingValues(readFileSync(join(dir, 'final.csv'), 'latin1'),
      readFileSync(join(fixtures, 'expected', c.expected), 'latin1'));
    const trace = differingValues(readFileSync(join(dir, 'wasm.csv'), 'latin1'),
      readFileSync(join(dir, 'desktop.csv'), 'latin1'));
    t.diagnostic(`${c.expected}: ${final.differing} of ${final.values} values differ; ` +
      `trace: ${trace.differing} of ${trace.values}`);
    assert.equal(final.differing, 0);
    assert.equal(trace.differing, 0);
  });
}

test('100 generated bodies run headless under node as on the desktop', async (t) => {
  const dir = temporaryDir(t);
  const outputs = {};
  for (const [name, start] of [['wasm', runWasm], ['desktop', (args) => run(nativeBinary, args)]]) {
    const script = join(dir, `${name}.txt`);
    writeFileSync(script, 'type N\ntype c\ntype 100\ntype\ntype E\ntype n\ntype\ntype\nwait 200\n' +
      `state ${join(dir, name + '.csv')}\nscreenshot ${join(dir, name + '.png')}\n`);
    await start(['--headless', '--script', script, '--seed', '7', '--transcript', join(dir, `${name}-transcript.txt`)]);
    outputs[name] = {
      state: readFileSync(join(dir, `${name}.csv`), 'latin1'),
      transcript: readFileSync(join(dir, `${name}-transcript.txt`), 'latin1'),
      screen: readPng(readFileSync(join(dir, `${name}.png`))),
    };
  }
  const state = differingValues(outputs.wasm.state, outputs.desktop.state);
  t.diagnostic(`100 bodies after 200 ticks: ${state.differing} of ${state.values} values differ`);
  assert.equal(state.differing, 0);
  assert.equal(outputs.wasm.transcript, outputs.desktop.transcript);
  // The screenshot from the writer without libpng shows the same pixels.
  assert.equal(differingPixels(outputs.wasm.screen, outputs.desktop.screen), 0);
});
