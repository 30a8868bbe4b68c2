// The page around the program: starts it with the settings from the address
// (?seed=7&tps=30, checked first), keeps the screen scaled by whole pixels, lists the
// files of the page's stored folder (stored_folder.js keeps them in the browser's
// storage), opens files into it, and says when the program has ended and why.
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

  if (location.protocol === 'file:') {
    say('This page must come from a web server: browsers do not run WebAssembly from a file opened ' +
        'straight from the disk. Run tools/serve-web.sh (or any web server) in the build folder and ' +
        'open the address it prints.');
    document.getElementById('files').hidden = true;
    return;
  }

  const screenBox = document.getElementById('screen-box');
  const controls = document.getElementById('controls');

  // The screen's 640 x 480 pixels, enlarged by the largest whole number of device
  // pixels that fits the window beside the controls, or the whole display in full
  // screen.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    let width = window.innerWidth;
    let height = window.innerHeight;
    if (document.fullscreenElement !== screenBox) {
      width -= 40 + (controls.hidden ? 0 : controls.offsetWidth + 12);
      height -= 200;
    }
    const room = Math.min(width * ratio / 640, height * ratio / 480);
    const factor = Math.max(1, Math.floor(room));
    for (const layer of [canvas, overlay]) {
      layer.style.width = (640 * factor / ratio) + 'px';
      layer.style.height = (480 * factor / ratio) + 'px';
    }
  }
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', () => {
    fitScreen();
    canvas.focus();
  });
  fitScreen();

  // The browser's own full screen for the screen and its overlay; Esc leaves it (the
  // buttons are hidden meanwhile).
  function fullScreen() {
    if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().catch((error) => say('The browser refused full screen: ' + error.message));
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
      problem: (value) => /^\+?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/.test(value) &&
        Number.isFinite(Number(value)) && Number(value) >= 0.001 ? null :
        'tps (the pace, in ticks per second) must be a number of at least 0.001',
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
      } else {
        args.push(setting.option, values[0]);
      }
    }
    // Tests start the program with options of their own (a transcript): a hook of
    // the page's script, never of its address.
    if (Array.isArray(window.vantorelTestArguments)) args.push(...window.vantorelTestArguments.map(String));
    return { args, refused, ignored };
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
      item.append(' (' + file.size + ' bytes)');
      fileList.appendChild(item);
    }
  }

  // The classroom controls beside the screen, one button each from the program's own
  // table, with the key the page takes for it where there is one.
  function showControls() {
    const web = Module.vantorel;
    const keyOf = {};
    for (const [key, name] of Object.entries(web.controlKeys)) keyOf[name] = key;
    const buttons = document.getElementById('buttons');
    const reference = document.getElementById('key-reference');
    const pressed = {};
    for (const action of web.actions()) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.action = action.name;
      button.textContent = action.label;
      if (keyOf[action.name]) {
        const key = document.createElement('kbd');
        key.textContent = keyOf[action.name];
        button.appendChild(key);
      }
      button.addEventListener('click', () => {
        // The browser's own full screen; the program's action only explains itself.
        if (action.name === 'full-screen') fullScreen();
        else web.action(action.name);
        canvas.focus();
      });
      buttons.appendChild(button);
      if (action.name === 'pause' || action.name === 'status' || action.name === 'help' || action.name === 'mark') {
        pressed[action.name] = button;
      }
      const term = document.createElement('dt');
      term.textContent = action.label;
      const detail = document.createElement('dd');
      detail.textContent = keyOf[action.name] ? 'key ' + keyOf[action.name] : 'button only';
      reference.append(term, detail);
    }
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
      reference.hidden = (panels & 2) === 0;
      const bits = { status: 1, help: 2, mark: 4, pause: 8 };
      for (const [name, bit] of Object.entries(bits)) pressed[name].setAttribute('aria-pressed', String((panels & bit) !== 0));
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
    say('An address sets only ' + Object.keys(addressSettings).join(' and ') + '; left out: ' +
        start.ignored.map(shown).join(', ') + '.');
  }

  window.Module = {
    canvas: canvas,
    overlay: overlay,
    print: (text) => console.log(text),
    printErr: (text) => { errors.push(text); console.warn(text); },
    onFilesChanged: listFiles,
    onFilesMessage: say,
    // The program has started: its controls can be shown.
    onAttach: showControls,
    onRuntimeInitialized: () => {
      listFiles();
      canvas.focus();
      const run = runMain(start.args);
      window.vantorelEnded = run;
      run.then(showEnd, (error) => {
        errors.push(String(error));
        showEnd(-1);
      });
    },
  };

  const script = document.createElement('script');
  script.src = 'vantorel.js';
  script.onerror = () => say('vantorel.js is missing: build the page with tools/build-web.sh.');
  document.body.appendChild(script);
})();
