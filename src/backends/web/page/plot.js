// The live plot under the screen: the energy E and its drift dE/E0 against the
// physical time since entering the simulation or its last Reset, from the strip's own
// sums (a few times a second). A new entry or a Reset (the time goes back) starts the
// plot again; the figures of its last point are written beside it as text.
'use strict';

(function () {
  const canvas = document.getElementById('plot');
  const words = document.getElementById('plot-figures');
  const context = canvas.getContext('2d');
  const most = 2000;  // points kept; beyond, every other one goes
  let points = [];
  let lastTick = null;
  let running = false;

  function shown(value) {
    return value === null ? 'n/a' : value.toExponential(3).replace('e', 'E').replace(/E([+-])(\d)$/, 'E$10$2');
  }

  function span(values) {
    let low = Math.min(...values);
    let high = Math.max(...values);
    if (!(high > low)) {
      const pad = Math.abs(low) * 1e-6 || 1e-12;
      low -= pad;
      high += pad;
    }
    return [low, high];
  }

  function panel(top, height, name, unit, pick) {
    const left = 84, right = canvas.width - 8;
    context.strokeStyle = '#505050';
    context.strokeRect(left, top, right - left, height);
    context.fillStyle = '#c0c0c0';
    context.font = '12px monospace';
    context.fillText(name + (unit ? ' (' + unit + ')' : ''), left + 6, top + 14);
    const usable = points.filter((p) => pick(p) !== null);
    if (usable.length === 0) return;
    const [low, high] = span(usable.map(pick));
    const [start, end] = span(points.map((p) => p.time));
    context.fillText(shown(high), 2, top + 10);
    context.fillText(shown(low), 2, top + height);
    const x = (t) => left + (t - start) / (end - start) * (right - left);
    const y = (v) => top + height - (v - low) / (high - low) * height;
    context.strokeStyle = name === 'E' ? '#55ffff' : '#ffff55';
    context.beginPath();
    usable.forEach((p, i) => (i ? context.lineTo(x(p.time), y(pick(p))) : context.moveTo(x(p.time), y(pick(p)))));
    context.stroke();
  }

  function draw() {
    context.fillStyle = '#101010';
    context.fillRect(0, 0, canvas.width, canvas.height);
    const half = (canvas.height - 30) / 2;
    panel(4, half, 'E', 'J', (p) => p.energy);
    panel(8 + half, half, 'dE/E0', '', (p) => p.drift);
    context.fillStyle = '#c0c0c0';
    if (points.length) {
      const last = points[points.length - 1];
      context.fillText('t ' + shown(points[0].time) + ' s', 84, canvas.height - 6);
      const end = 't ' + shown(last.time) + ' s';
      context.fillText(end, canvas.width - 8 - context.measureText(end).width, canvas.height - 6);
      words.textContent = 'At t ' + shown(last.time) + ' s: E ' + shown(last.energy) + ' J, dE/E0 ' +
        shown(last.drift) + ', ' + points.length + ' points since entering or the last Reset.';
    } else {
      context.fillText('E and dE/E0 appear here once a simulation runs.', 84, canvas.height - 6);
      words.textContent = 'No simulation is running.';
    }
  }

  function sample() {
    const web = window.Module && window.Module.vantorel;
    if (!web || !web.listening) return;
    const f = web.figures();
    if (!f.simulation) {
      running = false;
      return;
    }
    const last = points[points.length - 1];
    // A new entry, or a Reset: the clock starts again.
    if (!running || (last && f.time !== null && f.time < last.time) || (lastTick !== null && f.tick < lastTick)) {
      points = [];
    }
    running = true;
    lastTick = f.tick;
    if (f.time === null || (last && points.length && f.time === last.time)) return;
    points.push({ time: f.time, energy: f.energy, drift: f.drift });
    if (points.length > most) points = points.filter((_, i) => i % 2 === 0 || i === points.length - 1);
    draw();
  }

  draw();
  setInterval(sample, 250);
  window.vantorelPlot = { points: () => points.slice() };
})();
