// The program built for WebAssembly computes what the desktop program computes, built
// with WebAssembly SIMD and without: `simulate` under node against the stored expected
// results, every tick of the traces against the desktop's, a generated system of 100
// bodies run headless (its screenshot written without libpng), a Save under node, and
// the same 100 bodies through 100,000 ticks (the one slow test here: a minute or two).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { differingPixels, fixtures, nativeBinary, readPng, temporaryDir, webBuild } from './support.mjs';

const run = promisify(execFile);
// The node programs: the page's two builds, each with its own kernel path.
const nodePrograms = [
  { name: 'without SIMD', file: join(webBuild, 'node', 'vantorel_node.js') },
  { name: 'WebAssembly SIMD', file: join(webBuild, 'node', 'vantorel_node_simd.js') },
];

// emscripten 3.1.6 output under Node 20 loads its .wasm with fetch unless told not to.
function runWasm(program, args, options = {}) {
  return run(process.execPath, ['--no-experimental-fetch', program.file, ...args],
    { maxBuffer: 64 << 20, ...options });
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
    await run(nativeBinary, [...args, '--trace', join(dir, 'desktop.csv'), '--every', '1']);
    const desktop = readFileSync(join(dir, 'desktop.csv'), 'latin1');
    const expected = readFileSync(join(fixtures, 'expected', c.expected), 'latin1');
    for (const [k, program] of nodePrograms.entries()) {
      const final = join(dir, `final-${k}.csv`);
      const trace = join(dir, `wasm-${k}.csv`);
      await runWasm(program, [...args, '--state-out', final, '--trace', trace, '--every', '1']);
      const finalDiff = differingValues(readFileSync(final, 'latin1'), expected);
      const traceDiff = differingValues(readFileSync(trace, 'latin1'), desktop);
      t.diagnostic(`${program.name}: ${c.expected}: ${finalDiff.differing} of ${finalDiff.values} values differ; ` +
        `trace: ${traceDiff.differing} of ${traceDiff.values}`);
      assert.equal(finalDiff.differing, 0, program.name);
      assert.equal(traceDiff.differing, 0, program.name);
    }
  });
}

const generate100 = 'type N\ntype c\ntype 100\ntype\n';

test('100 generated bodies run headless under node as on the desktop', async (t) => {
  const dir = temporaryDir(t);
  const starts = [['desktop', (args) => run(nativeBinary, args)],
    ...nodePrograms.map((program, k) => [`wasm-${k}`, (args) => runWasm(program, args)])];
  const outputs = {};
  for (const [name, start] of starts) {
    const script = join(dir, `${name}.txt`);
    writeFileSync(script, generate100 + 'type E\ntype n\ntype\ntype\nwait 200\n' +
      `state ${join(dir, name + '.csv')}\nscreenshot ${join(dir, name + '.png')}\n`);
    await start(['--headless', '--script', script, '--seed', '7', '--transcript', join(dir, `${name}-transcript.txt`)]);
    outputs[name] = {
      state: readFileSync(join(dir, `${name}.csv`), 'latin1'),
      transcript: readFileSync(join(dir, `${name}-transcript.txt`), 'latin1'),
      screen: readPng(readFileSync(join(dir, `${name}.png`))),
    };
  }
  for (const [k, program] of nodePrograms.entries()) {
    const wasm = outputs[`wasm-${k}`];
    const state = differingValues(wasm.state, outputs.desktop.state);
    t.diagnostic(`${program.name}: 100 bodies after 200 ticks: ${state.differing} of ${state.values} values differ`);
    assert.equal(state.differing, 0, program.name);
    assert.equal(wasm.transcript, outputs.desktop.transcript, program.name);
    // The screenshot from the writer without libpng shows the same pixels.
    assert.equal(differingPixels(wasm.screen, outputs.desktop.screen), 0, program.name);
  }
});

// The first tick of a trace (rows of tick, scale, body, ...) at which two differ.
function firstDifferingTick(a, b) {
  const rowsA = a.trimEnd().split('\n');
  const rowsB = b.trimEnd().split('\n');
  for (let r = 1; r < Math.min(rowsA.length, rowsB.length); r++) {
    if (rowsA[r] !== rowsB[r]) return rowsA[r].split(',')[0];
  }
  return rowsA.length === rowsB.length ? null : 'the end of the shorter trace';
}

// Where a single unit in the last place of one pair's sin, cos or atan reaches a stored
// float, the runs part and never meet again: with a C library's functions that was
// expected about once in 3e9 to 1e10 pairs, and these 100,000 ticks are 990 million.
test('100 generated bodies through 100,000 ticks under node as on the desktop', async (t) => {
  const dir = temporaryDir(t);
  const system = join(dir, 'bodies.sys');
  const script = join(dir, 'make.txt');
  writeFileSync(script, generate100 + `type S\ntype ${system}\ntype\ntype x\n`);
  await run(nativeBinary, ['--headless', '--script', script, '--seed', '7']);
  const args = ['simulate', system, '--ticks', '100000'];
  const outputsOf = (name) => [
    '--state-out', join(dir, `${name}-final.csv`), '--trace', join(dir, `${name}-trace.csv`), '--every', '1000'];
  // The programs run side by side: the one without SIMD takes two or three minutes.
  const started = process.hrtime.bigint();
  const seconds = {};
  const timed = (name, running) => running.then(() => {
    seconds[name] = Number(process.hrtime.bigint() - started) / 1e9;
  });
  await Promise.all([
    timed('desktop', run(nativeBinary, [...args, ...outputsOf('desktop')], { maxBuffer: 64 << 20 })),
    ...nodePrograms.map((program, k) => timed(program.name, runWasm(program, [...args, ...outputsOf(`wasm-${k}`)]))),
  ]);
  const desktop = {
    final: readFileSync(join(dir, 'desktop-final.csv'), 'latin1'),
    trace: readFileSync(join(dir, 'desktop-trace.csv'), 'latin1'),
  };
  for (const [k, program] of nodePrograms.entries()) {
    const final = readFileSync(join(dir, `wasm-${k}-final.csv`), 'latin1');
    const trace = readFileSync(join(dir, `wasm-${k}-trace.csv`), 'latin1');
    const finalDiff = differingValues(final, desktop.final);
    const traceDiff = differingValues(trace, desktop.trace);
    t.diagnostic(`${program.name} (${seconds[program.name].toFixed(0)} s): after 100,000 ticks ` +
      `${finalDiff.differing} of ${finalDiff.values} values differ; every 1,000th tick: ${traceDiff.differing} of ` +
      `${traceDiff.values}`);
    assert.equal(traceDiff.differing, 0, `${program.name}: the runs part at tick ${firstDifferingTick(trace, desktop.trace)}`);
    assert.equal(finalDiff.differing, 0, program.name);
  }
});

test('a Save under node writes the file the desktop writes, over an older one too', async (t) => {
  const dir = temporaryDir(t);
  const saved = {};
  const starts = [
    ['desktop', (args) => run(nativeBinary, args)],
    ...nodePrograms.map((program) => [program.name, (args) => runWasm(program, args)])];
  for (const [k, [name, start]] of starts.entries()) {
    const file = join(dir, `saved-${k}.sys`);
    writeFileSync(file, 'an older file\r\n');
    const script = join(dir, `save-${k}.txt`);
    writeFileSync(script, `type N\ntype c\ntype 5\ntype\ntype S\ntype ${file}\ntype 1\ntype\n`);
    await start(['--headless', '--script', script, '--seed', '7']);
    saved[name] = readFileSync(file, 'latin1');
  }
  assert.notEqual(saved.desktop, 'an older file\r\n');
  for (const program of nodePrograms) assert.equal(saved[program.name], saved.desktop, program.name);
});
