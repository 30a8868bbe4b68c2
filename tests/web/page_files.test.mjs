// The page's stored folder in headless chromium: files kept one at a time, whichever
// pages of one browser store them; saves refused outside the folder or when the
// storage is full, with the old file kept and nothing hidden left behind; recordings
// kept while they run and bounded; opened files kept under names that can be typed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  desktopThenPage, fixtures as fixturesDir, listedNames, openBrowser, openBrowserWithQuota, openProgram, pageAddress,
  pageErrors, play, readPageFile, screenText, startedProgram, storedKeys, typedSystem,
} from './support.mjs';

const generated = (count) => `type N\ntype c\ntype ${count}\ntype\n`;
// The main menu's Save, up to its answer ("SAVED." or the failure), which waits for Enter.
const save = (name) => `type S\ntype ${name}\ntype 1\n`;

async function pageFile(page, name) {
  return readPageFile(page, '/files/' + name);
}

test('two pages of one browser keep each other\'s files; one name saved by both is the later save\'s', async (t) => {
  const context = await openBrowser(t);
  const a = await openProgram(context, 'seed=7');
  // B is opened before A saves, so B's own view of the folder never had A's file.
  const b = await openProgram(context, 'seed=8', { newPage: true });

  await play(a.page, typedSystem + save('homework.sys'));
  assert.match(await screenText(a.page), /^SAVED\.$/m);
  await play(a.page, 'type\n');
  const homework = await pageFile(a.page, 'homework.sys');

  // B saves a file of its own and presses a control; a page opened then finds both.
  await play(b.page, generated(3) + save('other.sys') + 'type\n');
  await b.page.click('#buttons button[data-action="status"]');
  const other = await pageFile(b.page, 'other.sys');
  const c = await openProgram(context, '', { newPage: true });
  assert.deepEqual(await listedNames(c.page), ['homework.sys', 'other.sys']);
  assert.equal(await pageFile(c.page, 'homework.sys'), homework);
  await c.page.close();
  // B was told of A's file.
  await b.page.locator('#file-list a', { hasText: 'homework.sys' }).waitFor();

  // Both save one name: A first, then B.
  await play(a.page, save('same.sys') + 'type\n');
  await play(b.page, save('same.sys') + 'type\n');
  const fromB = await pageFile(b.page, 'same.sys');
  assert.notEqual(fromB, await readPageFile(a.page, '/files/homework.sys'));
  // A reads B's version of it; nothing else of A's changes.
  await a.page.waitForFunction((text) =>
    window.Module.FS.readFile('/files/same.sys', { encoding: 'utf8' }) === text, fromB);
  assert.equal(await pageFile(a.page, 'homework.sys'), homework);

  // A page opened now finds every file as it was last saved.
  const d = await openProgram(context, '', { newPage: true });
  assert.deepEqual(await listedNames(d.page), ['homework.sys', 'other.sys', 'same.sys']);
  assert.equal(await pageFile(d.page, 'homework.sys'), homework);
  assert.equal(await pageFile(d.page, 'other.sys'), other);
  assert.equal(await pageFile(d.page, 'same.sys'), fromB);
  for (const { problems } of [a, b, c, d]) assert.deepEqual(problems, []);
});

test('a save outside the page\'s folder is refused in plain words and nothing is listed', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  await play(page, typedSystem);
  for (const path of ['/x.sys', '../y.sys', '/tmp/z.sys', '/files/../w.sys', 'sub/v.sys']) {
    await play(page, save(path));
    const text = await screenText(page);
    assert.doesNotMatch(text, /^SAVED\.$/m, path);
    assert.match(text, /^The page keeps files only in its own folder: give a plain name like orbit\.sys$/m, path);
    await play(page, 'type\n');
  }
  // Inside the folder, however written, a save is kept.
  for (const path of ['/files/kept.sys', './also.sys']) {
    await play(page, save(path));
    assert.match(await screenText(page), /^SAVED\.$/m, path);
    await play(page, 'type\n');
  }
  await page.reload();
  await startedProgram(page);
  assert.deepEqual(await listedNames(page), ['also.sys', 'kept.sys']);
  assert.deepEqual(problems, []);
});

test('a save into full storage fails with its reason, keeps the old file and leaves nothing hidden', { timeout: 120000 },
  async (t) => {
    // Room for half a megabyte, set before anything is stored (chromium's storage
    // reads the quota once, at its first write).
    const { page, setQuota } = await openBrowserWithQuota(t);
    await setQuota(512 * 1024);
    const problems = pageErrors(page);
    await page.goto((await pageAddress()) + '?seed=7');
    await startedProgram(page);
    // A small file of that name, then a system of 20,000 bodies (1.7 MB) saved over it.
    const old = readFileSync(join(fixturesDir, 'systems', 'generated-12.sys'), 'latin1');
    await openFiles(page, [{ name: 'big.sys', bytes: old }]);
    await page.locator('#file-list a', { hasText: 'big.sys' }).waitFor();
    await play(page, generated(20000));
    const answered = await Promise.race([
      play(page, save('big.sys')).then(() => true),
      new Promise((done) => setTimeout(() => done(false), 60000)),
    ]);
    assert.ok(answered, 'the save never came back');
    const text = await screenText(page);
    assert.doesNotMatch(text, /^SAVED\.$/m);
    assert.match(text, /^Quota exceeded$/m);
    await play(page, 'type\n');
    assert.match(await screenText(page), /X\] Exit\n\?/);  // the menu again, the system still there
    assert.equal(await pageFile(page, 'big.sys'), old);
    const hidden = () => page.evaluate(() => window.Module.FS.readdir('/files').filter((n) => n.startsWith('.vantorel')));
    assert.deepEqual(await hidden(), []);
    assert.deepEqual((await storedKeys(page)).filter((key) => key.includes('.vantorel-save-')), []);

    await page.reload();
    await startedProgram(page);
    assert.deepEqual(await listedNames(page), ['big.sys']);
    assert.equal(await pageFile(page, 'big.sys'), old);
    assert.deepEqual(await hidden(), []);
    assert.deepEqual(problems, []);
  });

// Files as a browser hands them to the page's "Open system file...": [{name, bytes}],
// where a name may hold any character.
function openFiles(page, files) {
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, bytes } of list) transfer.items.add(new File([bytes], name));
    const input = document.getElementById('open');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }, files);
}

// Starts a recording of `count` generated bodies, every tick, uncapped.
async function startRecording(page, count) {
  await page.evaluate((script) => { window.Module.vantorel.play(script); }, generated(count) + 'type E\ntype n\ntype\ntype\n');
  await page.waitForFunction(() => window.Module.vantorel.ticks() > 0);
  await page.click('#buttons button[data-action="record"]');
  await page.waitForFunction(() => /Recording to/.test(window.Module.vantorel.stripText()));
}

function csvRows(text) {
  const lines = text.split('\n');
  assert.equal(lines.pop(), '', 'the file ends with a whole row');
  const header = lines.shift();
  const columns = header.split(',').length;
  for (const line of lines) assert.equal(line.split(',').length, columns, line);
  return lines.length;
}

test('a recording is kept while it runs: a reload keeps its rows', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&tps=100');
  await startRecording(page, 20);
  const recordedRows = () => page.evaluate(() => {
    const match = /(\d+) rows/.exec(window.Module.vantorel.stripText());
    return match ? Number(match[1]) : 0;
  });
  await page.waitForFunction(() => { const m = /(\d+) rows/.exec(window.Module.vantorel.stripText()); return m && Number(m[1]) >= 2000; });
  const before = await recordedRows();
  await page.waitForTimeout(1000);  // rows reach the storage a quarter of a second after they are written
  await page.reload();
  await startedProgram(page);
  const names = (await listedNames(page)).filter((name) => /^vantorel-.*\.csv$/.test(name));
  assert.equal(names.length, 1, JSON.stringify(names));
  const rows = csvRows(await pageFile(page, names[0]));
  assert.ok(rows >= before, `${rows} rows kept of at least ${before} recorded`);
  assert.equal(rows % 20, 0, 'whole ticks');
  assert.deepEqual(problems, []);
});

test('a recording ends with a notice at 64 MiB, and what it holds is kept', { timeout: 300000 }, async (t) => {
  const limit = 64 * 1024 * 1024;
  const bodies = 20;  // the most bytes a second: about 5 MB, uncapped
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&tps=max');
  const started = Date.now();
  await startRecording(page, bodies);
  // The notice is cut at the strip's width.
  await page.waitForFunction(() => /Recording ended, it reached the limit of 64 MiB/.test(
    window.Module.vantorel.stripText()), null, { timeout: 240000, polling: 100 });
  t.diagnostic(`64 MiB recorded in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  const name = (await listedNames(page)).find((n) => /^vantorel-.*\.csv$/.test(n));
  const text = await pageFile(page, name);
  assert.ok(text.length >= limit && text.length < limit + bodies * 200, `${text.length} bytes`);
  const rows = csvRows(text);
  assert.equal(rows % bodies, 0);
  // It grows no more, and a reload gives the same bytes.
  await page.waitForTimeout(600);
  assert.equal(await page.evaluate((n) => window.Module.FS.stat('/files/' + n).size, name), text.length);
  await page.reload();
  await startedProgram(page);
  assert.equal(await pageFile(page, name), text);
  assert.deepEqual(problems, []);
});

test('files opened into the page are kept under names the Load prompt takes', async (t) => {
  const system = join(fixturesDir, 'systems', 'generated-12.sys');
  const { dir, page, problems } = await desktopThenPage(t,
    (dir) => `type L\ntype ${system}\ntype\nstate ${join(dir, 'loaded.csv')}\n`, { query: '' });
  const expected = readFileSync(join(dir, 'loaded.csv'), 'latin1');
  const long = 'x'.repeat(300) + '.sys';
  const cases = [
    { opened: 'Übung-é.sys', kept: 'Ubung-e.sys' },
    { opened: 'two\nlines.sys', kept: 'two_lines.sys' },
    { opened: 'a,b "c".sys', kept: 'a_b _c_.sys' },
    { opened: '  spaced.sys ', kept: 'spaced.sys' },
    { opened: long, kept: 'x'.repeat(251) + '.sys' },
    { opened: '.hidden.sys', kept: '.hidden.sys' },
    { opened: '.vantorel-save-Ab12cd', kept: '_vantorel-save-Ab12cd' },
  ];
  const bytes = readFileSync(system, 'latin1');
  const open = (names) => openFiles(page, names.map((name) => ({ name, bytes })));

  for (const { opened, kept } of cases) {
    await open([opened]);
    await page.waitForFunction((name) => document.getElementById('message').textContent.includes(name), kept);
    const message = await page.textContent('#message');
    assert.ok(message.includes('type ' + kept + ' at the Load prompt'), message);
    await play(page, `type L\ntype ${kept}\ntype\nstate /tmp/loaded.csv\n`);
    assert.equal(await readPageFile(page, '/tmp/loaded.csv'), expected, kept);
  }
  assert.deepEqual((await listedNames(page)).sort(), cases.map((c) => c.kept).sort());

  for (const [opened, reason] of [['a/b.sys', /is a path/], ['..', /names a folder/], ['', /without a name/]]) {
    await open([opened]);
    await page.waitForFunction(() => /^Not opened/.test(document.getElementById('message').textContent));
    assert.match(await page.textContent('#message'), reason, JSON.stringify(opened));
    await page.evaluate(() => { document.getElementById('message').textContent = ''; });
  }
  assert.equal((await listedNames(page)).length, cases.length);
  await page.reload();
  await startedProgram(page);
  assert.deepEqual((await listedNames(page)).sort(), cases.map((c) => c.kept).sort());
  assert.deepEqual(problems, []);
});
