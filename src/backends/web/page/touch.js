// Typing without a keyboard: the field "Type here" beside the buttons brings up a touch
// device's on-screen keyboard (a tap on the screen focuses it there), and what is typed
// into it goes to the program as it is typed. On-screen keyboards send few key events
// (Android's say keyCode 229 for every key) and change the field's text instead, often
// through a composition, so the field's text is followed: what it gains is typed, what
// it loses is taken back with Backspace. Enter, Backspace on an empty field and a real
// keyboard's keys come as key events and go the way the screen's keys go. Space, Enter
// and Backspace buttons are there for when no keyboard is up (Space opens the run-time
// menu).
'use strict';

(function () {
  const field = document.getElementById('typing');
  const screen = document.getElementById('screen');
  let sent = '';  // the field's text the program has been given
  let composing = false;

  function web() { return window.Module && window.Module.vantorel; }

  function send(kind, text) {
    const program = web();
    if (!program) return;
    program.key(program.table().keyKinds[kind], text ? text.charCodeAt(0) : 0);
  }

  // The characters the program takes: printable ASCII (a curly quote or an accented
  // letter an on-screen keyboard puts in is left out).
  function printable(text) {
    return Array.from(text).filter((c) => c.charCodeAt(0) >= 32 && c.charCodeAt(0) <= 126).join('');
  }

  function follow() {
    const now = printable(field.value);
    let same = 0;
    while (same < now.length && same < sent.length && now[same] === sent[same]) same++;
    for (let i = sent.length; i > same; i--) send('backspace');
    for (const c of now.slice(same)) send('character', c);
    sent = now;
  }

  function empty() {
    field.value = '';
    sent = '';
  }

  field.addEventListener('compositionstart', () => { composing = true; });
  field.addEventListener('compositionend', () => {
    composing = false;
    follow();
    empty();
  });
  field.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      follow();
      empty();
      send('enter');
    }
  });
  field.addEventListener('input', () => {
    follow();
    // Outside a composition the field starts empty again, so it never fills up.
    if (!composing) empty();
  });
  field.addEventListener('keydown', (event) => {
    const program = web();
    if (!program || event.isComposing || composing || event.keyCode === 229) return;
    if (event.key === 'Backspace' && field.value !== '') return;  // the input event takes it back
    if (event.key === 'Enter') {
      follow();
      empty();
    }
    program.onKeyDown(event);
  });

  for (const button of document.querySelectorAll('#touch-bar button[data-key]')) {
    // The field keeps the focus, so an on-screen keyboard stays up.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      const key = button.dataset.key;
      if (key === 'space') send('character', ' ');
      else send(key);
    });
  }

  // A tap on the screen brings up the on-screen keyboard.
  screen.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' || event.pointerType === 'pen') {
      event.preventDefault();
      field.focus();
    }
  });
})();
