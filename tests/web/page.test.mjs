// The page in headless chromium against the desktop program run headless: the same
// screen, the same dialogue, files kept across a reload, and a page that keeps
// answering while the simulation runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  canvasPixels, desktopThenPage, differingPixels, fixtures as fixturesDir, openBrowser, openProgram, pageAddress,
  pageErrors, play, readPageFile, readPng, runNative, startedProgram, temporaryDir, typedSystem, webBuild,
} from './support.mjs';

// Two bodies typed in, the simulation entered with the view centred, 40 ticks, then
// the run-time menu opened with the space bar.
const typedDialogue = 'type Q\ntype\n' + typedSystem + 'type E\ntype y\ntype\ntype\nwait 40\nkey space\n';

test('the menu on the canvas is the headless screenshot, pixel for pixel', async (t) => {
  const { dir, page, problems } = await desktopThenPage(t, (dir) => `screenshot ${join(dir, 'menu.png')}\n`);
  const shown = await canvasPixels(page);
  const expected = readPng(readFileSync(join(dir, 'menu.png')));
  assert.equal(shown.width, 640);
  assert.equal(shown.height, 480);
  assert.equal(differingPixels(shown, expected), 0);
  assert.deepEqual(problems, []);
});

test('a typed dialogue gives the headless transcript and screen', async (t) => {
  const { dir, native, page, problems } = await desktopThenPage(t,
    (dir) => typedDialogue + `screenshot ${join(dir, 'menu.png')}\nscreen ${join(dir, 'screen.txt')}\nkey ctrl-c\n`,
    { status: 130, args: ['--transcript', '/tmp/transcript.txt'] });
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

test('a save survives a reload of the page and loads back the same system', async (t) => {
  const { dir, page, problems } = await desktopThenPage(t,
    (dir) => typedSystem + `state ${join(dir, 'before.csv')}\n` + 'type S\ntype orbit.sys\ntype 2.6e-7\ntype\n');
  await play(page, typedSystem + 'state /tmp/before.csv\ntype S\ntype orbit.sys\ntype 2.6e-7\n');
  // The save has returned ("Hit [ENTER] to continue" waits): reload at once.
  assert.match(await page.evaluate(() => window.Module.vantorel.screenText()), /^SAVED\.$/m);
  const before = await readPageFile(page, '/tmp/before.csv');
  assert.equal(before, readFileSync(join(dir, 'before.csv'), 'latin1'));

  await page.reload();
  await startedProgram(page);
  const link = page.locator('#file-list a', { hasText: 'orbit.sys' });
  assert.equal(await link.getAttribute('download'), 'orbit.sys');
  assert.equal(await readPageFile(page, '/files/orbit.sys'), readFileSync(join(dir, 'orbit.sys'), 'latin1'));
  await play(page, 'type L\ntype orbit.sys\ntype\nstate /tmp/after.csv\n');
  assert.equal(await readPageFile(page, '/tmp/after.csv'), before);
  assert.deepEqual(problems, []);
});

test('a file opened into the page loads as the desktop loads it', async (t) => {
  const system = join(fixturesDir, 'systems', 'generated-12.sys');
  const { dir, page, problems } = await desktopThenPage(t,
    (dir) => `type L\ntype ${system}\ntype\nstate ${join(dir, 'loaded.csv')}\n`, { query: '' });
  await page.setInputFiles('#open', { name: 'generated 12.sys', mimeType: 'text/plain', buffer: readFileSync(system) });
  await page.locator('#file-list a', { hasText: 'generated 12.sys' }).waitFor();
  await play(page, 'type L\ntype generated 12.sys\ntype\nstate /tmp/loaded.csv\n');
  assert.equal(await readPageFile(page, '/tmp/loaded.csv'), readFileSync(join(dir, 'loaded.csv'), 'latin1'));
  assert.deepEqual(problems, []);
});

test('the page answers the space bar within frames while 100 bodies run', async (t) => {
  const dir = temporaryDir(t);
  const generate = 'type N\ntype c\ntype 100\ntype\ntype E\ntype n\ntype\ntype\n';
  const desktopTicks = 2000;
  // The desktop's figure on its scalar path and one thread.
  const native = await runNative(dir, generate + `wait ${desktopTicks}\n`, 7, { VANTOREL_SIMD: 'scalar' },
    ['--threads', '1']);
  assert.equal(native.status, 0);

  const context = await openBrowser(t);
  // Uncapped: the page starts at 60 ticks a second for watching.
  const { page, problems } = await openProgram(context, 'seed=7&tps=max');
  await page.evaluate((script) => { window.Module.vantorel.play(script); }, generate);
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);
  const run = await page.evaluate(() => new Promise((done) => {
    const web = window.Module.vantorel;
    const start = { ticks: web.ticks(), frames: web.frames, time: performance.now() };
    setTimeout(() => done({
      ticks: web.ticks() - start.ticks,
      frames: web.frames - start.frames,
      seconds: (performance.now() - start.time) / 1000,
    }), 3000);
  }));
  assert.ok(run.ticks > 0 && run.frames > 0, JSON.stringify(run));

  await page.focus('#screen');
  await page.keyboard.press('Space');
  await play(page, '');
  const answer = await page.evaluate(() => {
    const web = window.Module.vantorel;
    return { frames: web.idleFrame - web.keyFrame, milliseconds: web.idleTime - web.keyTime };
  });
  assert.match(await page.evaluate(() => window.Module.vantorel.screenText()), /\(r\/c\/n\/z\/v\/a\/t\/f\/l\/s\/i\)/);
  // A page that handed the browser its thread only between whole runs of the loop
  // would never see the key at all; a frame or two is the aim.
  assert.ok(answer.frames <= 6, JSON.stringify(answer));

  const pageRate = run.ticks / run.seconds;
  const desktopRate = desktopTicks / native.seconds;
  t.diagnostic(`100 bodies: page ${pageRate.toFixed(0)} ticks/s at ${(run.frames / run.seconds).toFixed(0)} ` +
    `frames/s; desktop (one thread, scalar, headless) ${desktopRate.toFixed(0)} ticks/s; ` +
    `ratio ${(pageRate / desktopRate).toFixed(2)}`);
  t.diagnostic(`space bar to run-time menu: ${answer.frames} frames, ${answer.milliseconds.toFixed(1)} ms`);
  assert.deepEqual(problems, []);
});

test('the classroom controls work from their buttons and the page keys', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  const ticks = () => page.evaluate(() => window.Module.vantorel.ticks());
  await page.evaluate(() => { window.Module.vantorel.play('type N\ntype c\ntype 5\ntype\ntype E\ntype y\ntype\ntype\n'); });
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);

  await page.click('#buttons button[data-action="pause"]');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 8) !== 0);
  const held = await ticks();
  await page.waitForTimeout(300);
  assert.equal(await ticks(), held);
  await page.waitForFunction(() => /paused/.test(document.getElementById('strip').textContent));
  // Without tps in the address the page runs at a pace to watch.
  assert.match(await page.textContent('#strip'), /cap 60\/s/);
  // The notice names the page's keys, not the window's F3 (the browser's own).
  assert.doesNotMatch(await page.textContent('#strip'), /F3/);
  assert.equal(await page.getAttribute('#buttons button[data-action="pause"]', 'aria-pressed'), 'true');

  await page.focus('#screen');
  await page.keyboard.press('F4');  // one more tick
  await page.waitForFunction((n) => window.Module.vantorel.ticks() === n + 1, held);
  await page.waitForTimeout(200);
  assert.equal(await ticks(), held + 1);

  // A screenshot goes into the page's files, showing what the canvas shows.
  await page.click('#buttons button[data-action="screenshot"]');
  const shot = page.locator('#file-list a', { hasText: /^vantorel-.*\.png$/ });
  await shot.waitFor();
  const name = await shot.textContent();
  const bytes = await page.evaluate((path) => Array.from(window.Module.FS.readFile(path)), '/files/' + name);
  assert.equal(differingPixels(readPng(Buffer.from(bytes)), await canvasPixels(page)), 0);

  // The mark rings the followed body on the canvas laid over the screen; the screen's
  // own pixels stay the program's.
  const overlayPixels = () => page.evaluate(() => {
    const data = document.getElementById('overlay').getContext('2d').getImageData(0, 0, 640, 480).data;
    let shown = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) shown++;
    return shown;
  });
  await page.click('#buttons button[data-action="mark"]');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 4) !== 0);
  await page.waitForFunction(() => {
    const data = document.getElementById('overlay').getContext('2d').getImageData(0, 0, 640, 480).data;
    for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return true;
    return false;
  });
  assert.equal(differingPixels(readPng(Buffer.from(bytes)), await canvasPixels(page)), 0);
  await page.focus('#screen');
  await page.keyboard.press('F9');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 4) === 0);
  await page.waitForTimeout(100);
  assert.equal(await overlayPixels(), 0);

  // The projector palette colours the canvas, not the program's screen: a screenshot
  // then has the projector's colours (and says so in its name), and the canvas shows
  // exactly those; off again, the canvas is the first screenshot once more.
  await page.click('#buttons button[data-action="projector"]');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 32) !== 0);
  await page.click('#buttons button[data-action="screenshot"]');
  const projected = page.locator('#file-list a', { hasText: /^vantorel-.*-projector\.png$/ });
  await projected.waitFor();
  const projectedBytes = await page.evaluate((path) => Array.from(window.Module.FS.readFile(path)),
    '/files/' + await projected.textContent());
  const projectedPng = readPng(Buffer.from(projectedBytes));
  assert.ok(differingPixels(projectedPng, readPng(Buffer.from(bytes))) > 0);
  await page.waitForFunction(() => new Promise((done) => requestAnimationFrame(() => done(true))));
  assert.equal(differingPixels(projectedPng, await canvasPixels(page)), 0);
  await page.click('#buttons button[data-action="projector"]');
  await page.waitForFunction(() => (window.Module.vantorel.panels() & 32) === 0);
  await page.waitForFunction(() => new Promise((done) => requestAnimationFrame(() => done(true))));
  assert.equal(differingPixels(readPng(Buffer.from(bytes)), await canvasPixels(page)), 0);

  // Full screen takes the frame a window presents, the strip under the screen with its
  // tick, time and energy, on one canvas enlarged by whole pixels with black bars, and
  // gives the page back as it was when the browser leaves it (Esc: the buttons are not
  // shown meanwhile).
  const layout = () => page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    };
    return {
      full: document.fullscreenElement ? document.fullscreenElement.id : null,
      screen: box('screen'), frame: box('full-frame'), ratio: window.devicePixelRatio,
      window: [window.innerWidth, window.innerHeight],
    };
  });
  const before = await layout();
  await page.click('#buttons button[data-action="full-screen"]');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await frames();
  await page.waitForFunction(() => document.getElementById('full-frame').height === 528);
  await frames();
  const full = await layout();
  assert.equal(full.full, 'full-box', JSON.stringify(full));
  const factor = full.frame[2] * full.ratio / 640;
  assert.equal(factor, Math.floor(factor), JSON.stringify(full));
  assert.equal(full.frame[3] * full.ratio, 528 * factor);
  assert.ok(full.frame[2] <= full.window[0] && full.frame[3] <= full.window[1], JSON.stringify(full));
  assert.ok((full.frame[2] + 640 / full.ratio) > full.window[0] || (full.frame[3] + 528 / full.ratio) > full.window[1],
    'a larger whole factor would have fitted: ' + JSON.stringify(full));
  // The frame is the screen as the program drew it (paused, nothing changes), then the
  // strip's rows: its ground and its text.
  const seen = await page.evaluate(() => {
    const frame = document.getElementById('full-frame').getContext('2d').getImageData(0, 0, 640, 528).data;
    const screen = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let differing = 0;
    for (let i = 0; i < screen.length; i++) if (frame[i] !== screen[i]) differing++;
    let ground = 0, text = 0;
    for (let i = 640 * 480 * 4; i < frame.length; i += 4) {
      const rgb = (frame[i] << 16) | (frame[i + 1] << 8) | frame[i + 2];
      if (rgb === 0x1C2430) ground++;
      else if (rgb === 0xF0F0F0) text++;
    }
    return { differing, ground, text };
  });
  assert.equal(seen.differing, 0, JSON.stringify(seen));
  assert.ok(seen.text > 500 && seen.ground + seen.text === 640 * 48, JSON.stringify(seen));
  // Keys reach the program in full screen too: one more tick.
  await page.keyboard.press('F4');
  await page.waitForFunction((n) => window.Module.vantorel.ticks() === n + 2, held);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
  await frames();
  assert.deepEqual((await layout()).screen, before.screen);

  await page.keyboard.press('Pause');  // resume
  await page.waitForFunction((n) => window.Module.vantorel.ticks() > n + 5, held + 2);
  assert.deepEqual(problems, []);
});

test('opened straight from the disk, the page says it needs a web server', async (t) => {
  const context = await openBrowser(t);
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(webBuild, 'page', 'index.html')).href);
  assert.match(await page.textContent('#message'), /must come from a web server/);
  assert.equal(await page.evaluate(() => typeof window.Module), 'undefined');
});

test('seed and tick cap from the page address reach the program', async (t) => {
  const dir = temporaryDir(t);
  const generate = 'type N\ntype c\ntype 5\ntype\n';
  await runNative(dir, generate + `state ${join(dir, 'generated.csv')}\n`, 11);
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=11&tps=20');
  await play(page, generate + 'state /tmp/generated.csv\n');
  assert.equal(await readPageFile(page, '/tmp/generated.csv'), readFileSync(join(dir, 'generated.csv'), 'latin1'));

  await page.evaluate(() => { window.Module.vantorel.play('type E\ntype n\ntype\ntype\n'); });
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);
  const ticks = await page.evaluate(() => new Promise((done) => {
    const first = window.Module.vantorel.ticks();
    setTimeout(() => done(window.Module.vantorel.ticks() - first), 2000);
  }));
  // 20 ticks a second for two seconds; uncapped it would be thousands.
  assert.ok(ticks >= 10 && ticks <= 60, `${ticks} ticks in 2 s`);
  assert.deepEqual(problems, []);
});

test('an address with a mistyped setting says which, and the program is not started', async (t) => {
  const context = await openBrowser(t);
  const page = await context.newPage();
  const problems = pageErrors(page);
  const address = await pageAddress();
  const cases = [
    ['tps=0', 'tps'], ['tps=-1', 'tps'], ['tps=nan', 'tps'], ['tps=', 'tps'], ['tps=1e400', 'tps'],
    ['seed=abc', 'seed'], ['seed=<script>alert(1)</script>', 'seed'], ['seed=--version', 'seed'], ['seed=-1', 'seed'],
    ['seed=18446744073709551616', 'seed'], ['seed=', 'seed'], ['tps=5&tps=6', 'tps'], ['seed=7&tps=0x10', 'tps'],
  ];
  for (const [query, name] of cases) {
    await page.goto(address + '?' + query);
    await page.waitForSelector('#ended', { state: 'visible' });
    const text = await page.textContent('#ended-text');
    assert.match(text, /^The program was not started\. /, query);
    assert.ok(text.includes('The address gives ' + name + '='), `${query}: ${text}`);
    assert.match(text, query === 'tps=5&tps=6' ? /tps="5" and tps="6", but it may be given only once/ :
      name === 'seed' ? /seed must be a whole number from 0 to 18446744073709551615/ :
        /tps \(the pace, in ticks per second\) must be a number of at least 0\.001/, query);
  }
  // The button starts the page without the refused setting, keeping the others.
  await page.click('#again');
  await startedProgram(page);
  assert.equal(new URL(page.url()).search, '?seed=7');
  assert.deepEqual(problems, []);
});

test('a program that ends at once shows its own message and the ended notice', async (t) => {
  const context = await openBrowser(t);
  const page = await context.newPage();
  const problems = pageErrors(page);
  await page.addInitScript(() => { window.vantorelTestArguments = ['--tps', '0']; });
  await page.goto(await pageAddress());
  await page.waitForSelector('#ended', { state: 'visible' });
  assert.equal(await page.evaluate(() => window.vantorelEnded), 2);
  assert.match(await page.textContent('#ended-text'),
    /^The program has ended \(status 2\)\. vantorel: --tps: 0 is not a number of ticks per second/);
  assert.deepEqual(problems, []);
});

test('an address cannot name a transcript: a stored file of that name stays as it was', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  await play(page, typedSystem + 'type S\ntype mine.sys\ntype 1\ntype\n');
  const mine = await readPageFile(page, '/files/mine.sys');
  await page.goto((await pageAddress()) + '?seed=7&transcript=mine.sys');
  await startedProgram(page);
  const message = await page.textContent('#message');
  // The program runs on and stores what it writes; mine.sys is untouched.
  await play(page, 'type N\ntype c\ntype 3\ntype\ntype S\ntype other.sys\ntype 1\ntype\n');
  await page.click('#buttons button[data-action="status"]');
  await page.reload();
  await startedProgram(page);
  assert.equal(await readPageFile(page, '/files/mine.sys'), mine);
  assert.match(message, /An address sets only seed, tps and preset; left out: "transcript"/);
  assert.deepEqual(problems, []);
});

test('a control of the page ends a long wait for the tick cap at once', async (t) => {
  const context = await openBrowser(t);
  // One tick in 1,000 s: after the first, the program waits for the next.
  const { page, problems } = await openProgram(context, 'seed=7&tps=0.001');
  await page.evaluate(() => { window.Module.vantorel.play('type N\ntype c\ntype 5\ntype\ntype E\ntype n\ntype\ntype\n'); });
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);
  // Faster, up to no cap: every press ends the wait, and the ticks come at the new rate.
  for (let i = 0; i < 12; i++) await page.click('#buttons button[data-action="faster"]');
  await page.waitForFunction(() => /no cap/.test(document.getElementById('strip').textContent));
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 50, null, { timeout: 10000 });
  assert.deepEqual(problems, []);
});
