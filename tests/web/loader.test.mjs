// The page loads the program built with WebAssembly SIMD where the browser has it, the
// one without elsewhere, and either computes what the desktop computes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, openProgram, play, readPageFile, runNative, temporaryDir } from './support.mjs';

// 100 generated bodies, 300 ticks, their state; then the run-time menu, where the page
// waits for a key.
const generate = 'type N\ntype c\ntype 100\ntype\ntype E\ntype n\ntype\ntype\nwait 300\n';

const cases = [
  { browser: 'with WebAssembly SIMD', refusesSimd: false, loads: 'vantorel-simd.wasm', not: 'vantorel.wasm' },
  { browser: 'without WebAssembly SIMD', refusesSimd: true, loads: 'vantorel.wasm', not: 'vantorel-simd.wasm' },
];

for (const c of cases) {
  test(`a browser ${c.browser} gets ${c.loads}, and 100 bodies run as on the desktop`, async (t) => {
    const dir = temporaryDir(t);
    const native = await runNative(dir, generate + `state ${join(dir, 'state.csv')}\n`);
    assert.equal(native.status, 0);

    const context = await openBrowser(t);
    if (c.refusesSimd) {
      // Such a browser finds every module holding a SIMD instruction (prefix byte 0xfd)
      // invalid, the page's probe among them.
      await context.addInitScript(() => {
        const validate = WebAssembly.validate;
        WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0xfd) && validate(bytes);
      });
    }
    const { page, problems } = await openProgram(context, 'seed=7');
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name)
      .filter((name) => /\.(wasm|js)$/.test(name)).map((name) => name.slice(name.lastIndexOf('/') + 1)));
    assert.ok(loaded.includes(c.loads), loaded.join(' '));
    assert.ok(!loaded.includes(c.not), loaded.join(' '));

    await play(page, generate + 'state /tmp/state.csv\nkey space\n');
    assert.equal(await readPageFile(page, '/tmp/state.csv'), readFileSync(join(dir, 'state.csv'), 'latin1'));
    assert.deepEqual(problems, []);
  });
}
