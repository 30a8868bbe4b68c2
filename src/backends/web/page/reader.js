// The page for a screen reader: what the console shows (the text the transcript holds:
// the program's lines and the answers as typed, without the echo of each key) goes
// into a polite live region as it comes, a cleared screen starting it afresh; and the
// strip's figures are written out with their names, for reading at will.
'use strict';

(function () {
  const log = document.getElementById('reader');
  const figures = document.getElementById('figures-text');
  const kept = 60;  // lines the region keeps
  let open = null;  // the last line, still being written

  function add(text) {
    if (!open) {
      open = document.createElement('p');
      log.appendChild(open);
    }
    open.textContent += text;
  }

  function take(text) {
    const cleared = text.lastIndexOf('\f');
    if (cleared >= 0) {
      log.textContent = '';
      open = null;
      text = text.slice(cleared + 1);
    }
    const lines = text.replace(/\a/g, '').split('\n');
    lines.forEach((line, i) => {
      if (line) add(line);
      if (i < lines.length - 1) {
        if (!open) add('');
        open = null;
      }
    });
    while (log.childElementCount > kept) log.removeChild(log.firstElementChild);
  }

  function number(value, unit) {
    if (value === null || value === undefined) return 'not available';
    return value.toPrecision(4) + (unit ? ' ' + unit : '');
  }

  function describe(f) {
    if (!f.simulation) return 'No simulation is running.';
    return 'Tick ' + f.tick + '. Time since entering or the last Reset: ' + number(f.time, 'seconds') +
      '. Total energy E: ' + number(f.energy, 'joules') + '. Energy drift dE/E0: ' + number(f.drift) +
      '. Momentum: ' + number(f.momentum, 'kilogram metres per second') + '. Angular momentum: ' +
      number(f.angularMomentum, 'kilogram square metres per second') + '. Ticks per second: ' +
      number(f.ticksPerSecond) + '.';
  }

  let polls = 0;
  setInterval(() => {
    const web = window.Module && window.Module.vantorel;
    if (!web || !web.listening) return;
    const text = web.spoken();
    if (text) take(text);
    if (++polls % 4 === 0) {
      const words = describe(web.figures());
      if (figures.textContent !== words) figures.textContent = words;
    }
  }, 250);
})();
