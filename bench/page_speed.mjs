// Ticks a second of the browser page at 100 generated bodies (seed 7), in Debian's
// headless chromium, as tests/web/page.test.mjs's speed test measures them: several
// builds of the page in turn, a few rounds, so that a busy machine slows them alike.
//
//     node bench/page_speed.mjs [--rounds R] [--seconds S] [--bodies N] NAME=BUILD[,nosimd] ...
//
// BUILD is a folder made by tools/build-web.sh (its page/ is served); ",nosimd" makes the
// browser refuse WebAssembly SIMD modules, so that the page loads its program without
// SIMD (as tests/web/loader.test.mjs does). The median of the rounds is the figure to
// quote. playwright-core is found as for the web tests
// (VANTOREL_WEB_MODULES, see tools/test.sh). Works in temporary folders.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..');
const { serve } = await import(join(repo, 'tools', 'serve-web.mjs'));

const options = { rounds: 5, seconds: 3, bodies: 100 };
const builds = [];
const args = process.argv.slice(2);
for (let i = 0; i < args.length; i++) {
  const option = args[i].match(/^--(rounds|seconds|bodies)$/);
  if (option) {
    options[option[1]] = Number(args[++i]);
  } else if (args[i].includes('=')) {
    const at = args[i].indexOf('=');
    const [folder, flag] = args[i].slice(at + 1).split(',');
    builds.push({ name: args[i].slice(0, at), folder: resolve(folder), noSimd: flag === 'nosimd', rates: [] });
  } else {
    console.error('usage: node bench/page_speed.mjs [--rounds R] [--seconds S] [--bodies N] NAME=BUILD[,nosimd] ...');
    process.exit(2);
  }
}
if (!builds.length) {
  console.error('name at least one build: NAME=BUILD');
  process.exit(2);
}

const modules = process.env.VANTOREL_WEB_MODULES || join(repo, 'tests', 'web');
const { chromium } = createRequire(join(modules, 'package.json'))('playwright-core');
const executablePath = process.env.VANTOREL_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'],
  { encoding: 'utf8' }).trim();

for (const build of builds) build.served = await serve(join(build.folder, 'page'));

// One measurement: a fresh browser, the page, the system generated and entered, then
// the ticks counted over a few seconds of the run.
async function measure(build) {
  const profile = mkdtempSync(join(tmpdir(), 'vantorel-page-speed-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
  try {
    if (build.noSimd) {
      await context.addInitScript(() => {
        const validate = WebAssembly.validate;
        WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0xfd) && validate(bytes);
      });
    }
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(build.served.url + '?seed=7');
    await page.waitForFunction(() => window.Module && window.Module.vantorel);
    await page.evaluate(() => window.Module.vantorel.play(''));
    const generate = `type N\ntype c\ntype ${options.bodies}\ntype\ntype E\ntype n\ntype\ntype\n`;
    await page.evaluate((script) => { window.Module.vantorel.play(script); }, generate);
    await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);
    return await page.evaluate((seconds) => new Promise((done) => {
      const web = window.Module.vantorel;
      const start = { ticks: web.ticks(), time: performance.now() };
      setTimeout(() => {
        const wasm = performance.getEntriesByType('resource').map((entry) => entry.name)
          .filter((name) => name.endsWith('.wasm'));
        done({
          rate: (web.ticks() - start.ticks) / ((performance.now() - start.time) / 1000),
          wasm: wasm.map((name) => name.slice(name.lastIndexOf('/') + 1)).join(' '),
        });
      }, seconds * 1000);
    }), options.seconds);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

for (let round = 1; round <= options.rounds; round++) {
  for (const build of builds) {
    const { rate, wasm } = await measure(build);
    build.rates.push(rate);
    build.wasm = wasm;
    console.log(`round ${round} ${build.name}: ${rate.toFixed(0)} ticks/s (${wasm})`);
  }
}
const first = median(builds[0].rates);
for (const build of builds) {
  const m = median(build.rates);
  console.log(`${build.name} (${basename(build.folder)}, ${build.wasm}): median ${m.toFixed(0)} ticks/s, ` +
    `${Math.min(...build.rates).toFixed(0)} to ${Math.max(...build.rates).toFixed(0)}; ` +
    `${(m / first).toFixed(2)} times ${builds[0].name}`);
}
for (const build of builds) build.served.server.close();
