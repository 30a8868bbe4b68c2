// The page on the screens a class has: at each size the screen and the classroom
// buttons are wholly in view without scrolling, nothing is wider than the window, and
// the screen is at least 640 x 480 wherever the width leaves room for it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, openProgram } from './support.mjs';

const viewports = [
  [1920, 1080], [1366, 768], [1280, 720], [768, 1024], [683, 657], [412, 915],
];

test('the screen and the buttons fit every viewport, and nothing overflows its width', async (t) => {
  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7');
  await page.waitForSelector('#buttons button');
  for (const [width, height] of viewports) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const seen = await page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
      };
      return {
        window: [window.innerWidth, window.innerHeight],
        scrolled: [window.scrollX, window.scrollY],
        pageWidth: document.documentElement.scrollWidth,
        screen: box(document.getElementById('screen')),
        overlay: box(document.getElementById('overlay')),
        buttons: Array.from(document.querySelectorAll('#buttons button')).map((b) => ({ name: b.dataset.action, ...box(b) })),
        widest: Math.max(...Array.from(document.querySelectorAll('body *')).map((e) => e.getBoundingClientRect().right)),
      };
    });
    const where = `${width} x ${height}: ${JSON.stringify(seen.screen)}`;
    const inView = (r) => r.left >= 0 && r.top >= 0 && r.right <= width + 0.5 && r.bottom <= height + 0.5;
    assert.deepEqual(seen.scrolled, [0, 0], where);
    assert.ok(inView(seen.screen), 'screen in view at ' + where);
    assert.deepEqual(seen.overlay, seen.screen, where);
    for (const button of seen.buttons) assert.ok(inView(button), `${button.name} in view at ${where}`);
    assert.ok(seen.pageWidth <= width, `page ${seen.pageWidth} px wide at ${where}`);
    assert.ok(seen.widest <= width + 0.5, `something reaches ${seen.widest} px at ${where}`);
    // At least 1x wherever the window is wide enough for 640 pixels and the margins.
    if (width >= 664) assert.ok(seen.screen.width >= 640, where);
    else assert.ok(seen.screen.width >= width - 24 - 1, where);
    t.diagnostic(`${width} x ${height}: screen ${seen.screen.width.toFixed(0)} px wide`);
  }
  assert.deepEqual(problems, []);
});
