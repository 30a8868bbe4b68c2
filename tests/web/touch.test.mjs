// Typing on a touch device: the events an on-screen keyboard sends to the field "Type
// here" (beforeinput and input, a composition for a word, keyCode 229 key events that
// name no key, Enter as a key) reach the program as the typed dialogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openBrowser, openProgram, play, readPageFile, runNative, temporaryDir } from './support.mjs';

// Each answer of the dialogue, Enter after each; the "Space" button opens the menu.
const answers = ['N', 'e', '2', '5.97e24', '10', '320', '240', '0', '0', '7.35e22', '3', '420', '240', '.000266', '180',
  '1', 'E', 'y', '', ''];

test('what an on-screen keyboard types into the field is the typed dialogue', async (t) => {
  const dir = temporaryDir(t);
  const script = answers.map((answer) => answer ? `type ${answer}` : 'type').join('\n') + '\nwait 5\nkey space\n';
  const native = await runNative(dir, script + 'key ctrl-c\n');
  assert.equal(native.status, 130);

  const context = await openBrowser(t);
  const { page, problems } = await openProgram(context, 'seed=7&tps=1000',
    { args: ['--transcript', '/tmp/transcript.txt'] });
  // A tap on the screen brings the field, and with it the on-screen keyboard.
  await page.evaluate(() => document.getElementById('screen').dispatchEvent(new PointerEvent('pointerdown',
    { pointerType: 'touch', bubbles: true, cancelable: true })));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  for (const [n, answer] of answers.entries()) {
    await page.evaluate(({ text, word }) => {
      const field = document.getElementById('typing');
      const fire = (type, init) => field.dispatchEvent(new InputEvent(type, { bubbles: true, cancelable: true, ...init }));
      // What Android's keyboards send: a key event that names no key, then the text.
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true, cancelable: true }));
      if (word) {
        // A word in a composition: the field grows a letter at a time, with a mistake
        // taken back on the way, and the word is committed at its end.
        field.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
        let shown = '';
        for (const c of text + '#') {
          shown = c === '#' ? shown : shown + c;
          if (c === '#') {
            field.value = shown + 'x';
            fire('input', { inputType: 'insertCompositionText', data: shown + 'x', isComposing: true });
            field.value = shown;
            fire('input', { inputType: 'insertCompositionText', data: shown, isComposing: true });
          } else {
            fire('beforeinput', { inputType: 'insertCompositionText', data: shown, isComposing: true });
            field.value = shown;
            fire('input', { inputType: 'insertCompositionText', data: shown, isComposing: true });
          }
        }
        field.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: shown }));
      } else {
        // Letters one at a time, each an insertText.
        for (const c of text) {
          if (!fire('beforeinput', { inputType: 'insertText', data: c })) continue;
          field.value += c;
          fire('input', { inputType: 'insertText', data: c });
        }
      }
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    }, { text: answer, word: n % 2 === 1 });
  }
  await page.waitForFunction(() => window.Module.vantorel.ticks() >= 5);
  await page.click('#touch-bar button[data-key="space"]');
  await play(page, '');
  assert.match(await page.evaluate(() => window.Module.vantorel.screenText()), /\(r\/c\/n\/z\/v\/a\/t\/f\/l\/s\/i\)/);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  await page.evaluate(() => window.Module.vantorel.play('key ctrl-c'));
  assert.equal(await page.evaluate(() => window.vantorelEnded), 130);
  // The transcripts differ only in the screen clears of the ticks run before the space
  // bar (the page runs on while the test clicks): the dialogue is the same.
  const transcript = await readPageFile(page, '/tmp/transcript.txt');
  const dialogue = (text) => text.replace(/\f/g, '').split('\n').filter((line) => !/^\s*$/.test(line));
  assert.deepEqual(dialogue(transcript), dialogue(native.transcript));
  assert.deepEqual(problems, []);
});
