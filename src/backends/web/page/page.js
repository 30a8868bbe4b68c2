// The page around the program: starts it with the settings from the address
// (?seed=7&tps=30, or tps=max for no cap; checked first), keeps the screen scaled by
// whole pixels, lists the files of the page's stored folder (stored_folder.js keeps
// them in the browser's storage), opens files into it, and says when the program has
// ended and why.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const overlay = document.getElementById('overlay');
  const message = document.getElementById('message');
  const fileList = document.getElementById('file-list');
  const openInput = document.getElementById('open');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const filesDir = '/files';
  const errors = [];

  function say(text) { message.textContent = text; }
  // A message holds until the next action starts: a click on the page, or Enter typed
  // into the program (the answer it was about has been given).
  document.addEventListener('click', () => say(''), true);
  document.addEventListener('keydown', (event) => { if (event.key === 'Enter') say(''); }, true);
  // A reload or a close asks first when the system in memory has changed since its last
  // Save or Load (a running simulation changes it).
  window.addEventListener('beforeunload', (event) => {
    const web = window.Module && window.Module.vantorel;
    if (!web || !web.listening || !web.unsaved()) return;
    event.preventDefault();
    event.returnValue = '';
  });

  if (location.protocol === 'file:') {
    say('This page must come from a web server: browsers do not run WebAssembly from a file opened ' +
        'straight from the disk. Run tools/serve-web.sh (or any web server) in the build folder and ' +
        'open the address it prints.');
    document.getElementById('files').hidden = true;
    return;
  }

  const controls = document.getElementById('controls');

  // The screen's 640 x 480 pixels scaled to the room they have: the window's width
  // (less the side column where it stands beside the screen) and its height (less the
  // strip under the screen, and the controls where they wrap under it), in fractional
  // steps, pixelated above 1x and smoothed below, where it shrinks; never wider than
  // the room.
  const wide = window.matchMedia('(min-width: 900px) and (min-aspect-ratio: 4/3)');
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const side = document.getElementById('side');
    const stacked = !wide.matches;
    const width = document.documentElement.clientWidth - 24 - (stacked ? 0 : side.offsetWidth + 12);
    // Beside the screen, its strip's three rows under it; the buttons' rows where they
    // are under the screen instead (the strip comes after them).
    let height = window.innerHeight - 24;
    if (!stacked) height -= 56;
    else if (!controls.hidden) height -= controls.offsetHeight + 8;
    let factor = Math.min(width / 640, Math.max(height, 240) / 480);
    // Whole device pixels wide, never wider than the room.
    factor = Math.max(1, Math.floor(640 * factor * ratio)) / ratio / 640;
    for (const layer of [canvas, overlay]) {
      layer.style.width = (640 * factor) + 'px';
      layer.style.height = (480 * factor) + 'px';
      layer.style.imageRendering = factor * ratio >= 1 ? 'pixelated' : 'auto';
    }
  }
  // Full screen shows the frame a window presents (the screen, its overlays and the
  // strip) on one canvas, enlarged by the largest whole number of device pixels that
  // fits the display, with black bars around it.
  const fullBox = document.getElementById('full-box');
  const fullFrame = document.getElementById('full-frame');
  function fitFullFrame() {
    if (document.fullscreenElement !== fullBox) return;
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / fullFrame.width, window.innerHeight * ratio / fullFrame.height);
    const factor = Math.max(1, Math.floor(room)) / ratio;
    fullFrame.style.width = (fullFrame.width * factor) + 'px';
    fullFrame.style.height = (fullFrame.height * factor) + 'px';
  }
  window.addEventListener('resize', () => {
    fitScreen();
    fitFullFrame();
  });
  wide.addEventListener('change', fitScreen);
  document.addEventListener('fullscreenchange', () => {
    fitScreen();
    fitFullFrame();
    (document.fullscreenElement === fullBox ? fullFrame : canvas).focus();
  });
  fitScreen();

  // The browser's own full screen for the composed frame; Esc leaves it (the buttons
  // are hidden meanwhile, the keys work on).
  function fullScreen() {
    if (fullBox.requestFullscreen) {
      fullBox.requestFullscreen().catch((error) => say('The browser refused full screen: ' + error.message));
    } else {
      say('This browser has no full screen for pages.');
    }
  }
  canvas.addEventListener('mousedown', () => canvas.focus());

  // What an address may set: only what a user would choose, each an entry here with
  // its option and its check. Each is checked before the program starts, so a
  // mistyped link gets a message naming it rather than a program that cannot start;
  // the program's other options (a transcript, a script) never come from an address,
  // since a link could then overwrite a stored file.
  const largestSeed = 18446744073709551615n;
  const addressSettings = {
    seed: {
      option: '--seed',
      problem: (value) => /^[0-9]+$/.test(value) && BigInt(value) <= largestSeed ? null :
        'seed must be a whole number from 0 to ' + largestSeed,
    },
    tps: {
      option: '--tps',
      problem: (value) => value === 'max' || (/^\+?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/.test(value) &&
        Number.isFinite(Number(value)) && Number(value) >= 0.001) ? null :
        'tps (the pace, in ticks per second) must be a number of at least 0.001, or max for no cap',
    },
    // A lesson, by its name in the presets' index: lessons.js starts the program with
    // it (and says so when there is no lesson of that name).
    preset: {
      option: null,
      problem: (value) => /^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(value) ? null :
        'preset must be the name of a lesson, such as circular-orbit',
    },
  };

  function shown(value) {
    return JSON.stringify(value.length > 40 ? value.slice(0, 40) + '...' : value);
  }

  // The program's arguments from the address: {args, refused, ignored}, each
  // refusal and each ignored name a sentence.
  function programArguments() {
    const query = new URLSearchParams(location.search);
    const args = [];
    const refused = [];
    const ignored = [];
    for (const name of new Set(query.keys())) {
      const setting = Object.prototype.hasOwnProperty.call(addressSettings, name) ? addressSettings[name] : null;
      if (!setting) {
        ignored.push(name);
        continue;
      }
      const values = query.getAll(name);
      const problem = values.length > 1 ? 'it may be given only once' : setting.problem(values[0]);
      if (problem) {
        refused.push({ name, text: 'The address gives ' + name + '=' + values.map(shown).join(' and ' + name + '=') +
          ', but ' + problem + '.' });
      } else if (setting.option) {
        args.push(setting.option, values[0]);
      }
    }
    // Tests start the program with options of their own (a transcript): a hook of
    // the page's script, never of its address.
    if (Array.isArray(window.vantorelTestArguments)) args.push(...window.vantorelTestArguments.map(String));
    return { args, refused, ignored };
  }

  // A file's delete button: the file goes from the page and from the browser's storage.
  function deleteButton(name) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'delete';
    button.textContent = 'Delete';
    button.setAttribute('aria-label', 'Delete ' + name);
    button.addEventListener('click', async () => {
      if (!window.confirm('Delete ' + name + ' from this page?')) return;
      try {
        const problem = await Module.storedFolder.remove(name);
        if (problem) throw new Error(problem);
        say('Deleted ' + name + '.');
      } catch (error) {
        say('The browser did not delete ' + name + ': ' + error.message);
      }
      listFiles();
    });
    return button;
  }

  function listFiles() {
    if (!window.Module || !Module.storedFolder) return;
    const FS = Module.FS;
    fileList.textContent = '';
    for (const file of Module.storedFolder.list()) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = file.name;
      link.download = file.name;
      link.href = '#';
      link.addEventListener('click', () => {
        const bytes = FS.readFile(filesDir + '/' + file.name);
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      });
      item.appendChild(link);
      item.append(' (' + file.size + ' bytes) ');
      item.appendChild(deleteButton(file.name));
      fileList.appendChild(item);
    }
  }

  // The controls the page does itself: the browser's own full screen (the program's
  // action only explains itself).
  function pageControl(name) {
    if (name !== 'full-screen') return false;
    fullScreen();
    return true;
  }

  // The classroom controls beside the screen, one button each from the program's own
  // table, with the keys the page takes for it; the help text and the key reference
  // name the same keys.
  function showControls() {
    const web = Module.vantorel;
    const table = web.table();
    const buttons = document.getElementById('buttons');
    const reference = document.getElementById('key-reference');
    const pressed = {};
    const said = [];
    for (const action of table.controls) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.action = action.name;
      button.textContent = action.label;
      const shortcut = (key) => key.replace(/^Alt\+(.)$/, (_, c) => 'Alt+' + c.toUpperCase());
      button.setAttribute('aria-keyshortcuts', action.keys.map(shortcut).join(' '));
      const key = document.createElement('kbd');
      key.textContent = action.keyNames[0];
      button.appendChild(key);
      button.addEventListener('click', () => {
        if (!pageControl(action.name)) web.action(action.name);
        canvas.focus();
      });
      buttons.appendChild(button);
      if (action.panel) pressed[action.name] = { button, bit: action.panel };
      const term = document.createElement('dt');
      term.textContent = action.label;
      const detail = document.createElement('dd');
      detail.textContent = action.keyNames.join(' or ');
      reference.append(term, detail);
      said.push(action.keyNames.join(' or ') + ' ' + action.label);
    }
    document.getElementById('help-keys').textContent = 'The controls beside the screen also answer to keys: ' +
      said.join(', ') + '.';
    controls.hidden = false;
    fitScreen();

    const strip = document.getElementById('strip');
    const refresh = setInterval(() => {
      if (!web.listening) {
        clearInterval(refresh);
        return;
      }
      const text = web.stripText();
      strip.hidden = text === '';
      if (strip.textContent !== text) strip.textContent = text;
      const panels = web.panels();
      reference.hidden = (panels & table.panels.help) === 0;
      for (const { button, bit } of Object.values(pressed)) button.setAttribute('aria-pressed', String((panels & bit) !== 0));
    }, 250);
  }

  // Each file opened goes into the stored folder under a name the Load prompt takes
  // (StoredFolder.typableName says which); the message names it.
  openInput.addEventListener('change', async () => {
    if (!Module.vantorel) {
      openInput.value = '';
      say('The program is still loading: open the file again in a moment.');
      return;
    }
    const notes = [];
    for (const file of openInput.files) {
      const naming = Module.storedFolder.typableName(file.name);
      if (naming.refusal) {
        notes.push('Not opened: ' + naming.refusal + '.');
        continue;
      }
      const problem = await Module.storedFolder.openFile(naming.name, new Uint8Array(await file.arrayBuffer()));
      const as = naming.name === file.name ? naming.name : file.name + ' as ' + naming.name;
      if (problem) notes.push('Opened ' + as + ', but the browser did not keep it (' + problem + ').');
      else notes.push('Opened ' + as + ': type ' + naming.name + ' at the Load prompt.');
    }
    openInput.value = '';
    listFiles();
    if (notes.length) say(notes.join(' '));
    canvas.focus();
  });

  let againAddress = null;
  document.getElementById('again').addEventListener('click', () => {
    if (againAddress) location.assign(againAddress);
    else location.reload();
  });

  function showEnd(status) {
    let text = 'The program has ended';
    if (status !== 0) text += ' (status ' + status + ')';
    text += '.';
    if (errors.length) text += ' ' + errors.join(' ');
    endedText.textContent = text;
    ended.hidden = false;
    document.getElementById('again').focus();
    // What the program wrote last (a recording's final rows) is stored too.
    Module.storedFolder.storeChanged().then(listFiles);
    listFiles();
  }

  // What the page's parts add to the program's arguments before it starts (a shared
  // system from the address's fragment, a lesson from ?preset=): the first part that
  // has something to say says it.
  function startAdditions() {
    const parts = window.vantorelStartParts || [];
    return parts.reduce((chain, part) => chain.then((args) => args || part(Module)), Promise.resolve(null))
      .then((args) => args || []);
  }

  // Runs main with the arguments; resolves with its exit status once it returns,
  // however often it waited for the page in between.
  function runMain(args) {
    const all = ['vantorel'].concat(args);
    const argv = Module._malloc(4 * (all.length + 1));
    all.forEach((text, i) => {
      const size = Module.lengthBytesUTF8(text) + 1;
      const pointer = Module._malloc(size);
      Module.stringToUTF8(text, pointer, size);
      Module.HEAP32[(argv >> 2) + i] = pointer;
    });
    Module.HEAP32[(argv >> 2) + all.length] = 0;
    return Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [all.length, argv], { async: true }));
  }

  const start = programArguments();
  if (start.refused.length) {
    // Nothing runs on settings the user did not mean; the button starts the page
    // without the refused ones.
    const query = new URLSearchParams(location.search);
    for (const refusal of start.refused) query.delete(refusal.name);
    const rest = query.toString();
    againAddress = location.pathname + (rest ? '?' + rest : '');
    endedText.textContent = 'The program was not started. ' + start.refused.map((refusal) => refusal.text).join(' ');
    document.getElementById('again').textContent = 'Start without ' + (start.refused.length > 1 ? 'them' : 'it');
    ended.hidden = false;
    document.getElementById('files').hidden = true;
    return;
  }
  if (start.ignored.length) {
    const names = Object.keys(addressSettings);
    say('An address sets only ' + names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1] + '; left out: ' +
        start.ignored.map(shown).join(', ') + '.');
  }

  window.Module = {
    canvas: canvas,
    overlay: overlay,
    fullFrame: fullFrame,
    onFullFrameResized: fitFullFrame,
    print: (text) => console.log(text),
    printErr: (text) => { errors.push(text); console.warn(text); },
    onFilesChanged: listFiles,
    onControl: pageControl,
    onFilesMessage: say,
    // The program has started: its controls can be shown.
    onAttach: showControls,
    onRuntimeInitialized: () => {
      listFiles();
      canvas.focus();
      const run = startAdditions().then((extra) => runMain(start.args.concat(extra)));
      window.vantorelEnded = run;
      run.then(showEnd, (error) => {
        errors.push(String(error));
        showEnd(-1);
      });
    },
  };

  // The program built with WebAssembly SIMD where the browser validates a module using
  // one of its instructions (f64x2.promote_low_f32x4 of a splat), else the one without:
  // the same results, bit for bit, either way.
  const simd = typeof WebAssembly === 'object' && WebAssembly.validate(new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 95, 11]));
  const script = document.createElement('script');
  script.src = simd ? 'vantorel-simd.js' : 'vantorel.js';
  script.onerror = () => say(script.src.slice(script.src.lastIndexOf('/') + 1) +
    ' is missing: build the page with tools/build-web.sh.');
  document.body.appendChild(script);
})();
