// The page around the program: starts it with the options from the address
// (?seed=7&tps=30), keeps the screen scaled by whole pixels, moves files in and out
// of the page's file system (kept in the browser's storage) and says when the
// program has ended.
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

  // --seed N, --tps N and --transcript PATH from the address.
  function programArguments() {
    const query = new URLSearchParams(location.search);
    const args = [];
    for (const name of ['seed', 'tps', 'transcript']) {
      if (query.has(name)) args.push('--' + name, query.get(name));
    }
    return args;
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
        if (Module.storedFolder && Module.storedFolder.remove) await Module.storedFolder.remove(name);
        else {
          Module.FS.unlink(filesDir + '/' + name);
          await syncFiles();
        }
        say('Deleted ' + name + '.');
      } catch (error) {
        say('The browser did not delete ' + name + ': ' + error.message);
      }
      listFiles();
    });
    return button;
  }

  function listFiles() {
    if (!window.Module || !Module.FS) return;
    const FS = Module.FS;
    fileList.textContent = '';
    const names = FS.readdir(filesDir).filter((name) => !name.startsWith('.') &&
      FS.isFile(FS.stat(filesDir + '/' + name).mode)).sort();
    for (const name of names) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = '#';
      link.addEventListener('click', () => {
        const bytes = FS.readFile(filesDir + '/' + name);
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      });
      item.appendChild(link);
      item.append(' (' + FS.stat(filesDir + '/' + name).size + ' bytes) ');
      item.appendChild(deleteButton(name));
      fileList.appendChild(item);
    }
  }

  function syncFiles() {
    return Module.vantorel.storeFiles().then((status) => {
      if (status !== 0) throw new Error('storage refused the write');
    });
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
      button.setAttribute('aria-keyshortcuts', action.keys.map((key) => key.replace(/^Alt\+(.)$/, (_, c) => 'Alt+' + c.toUpperCase())).join(' '));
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

  openInput.addEventListener('change', async () => {
    if (!Module.vantorel) {
      openInput.value = '';
      say('The program is still loading: open the file again in a moment.');
      return;
    }
    const copied = [];
    for (const file of openInput.files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile(filesDir + '/' + file.name, bytes);
      copied.push(file.name);
    }
    openInput.value = '';
    try {
      await syncFiles();
    } catch (error) {
      say('The browser did not keep the files: ' + error);
    }
    listFiles();
    if (copied.length) say('Opened ' + copied.join(', ') + ': type the name at the Load prompt.');
    canvas.focus();
  });

  document.getElementById('again').addEventListener('click', () => location.reload());

  function showEnd(status) {
    let text = 'The program has ended';
    if (status !== 0) text += ' (status ' + status + ')';
    text += '.';
    if (errors.length) text += ' ' + errors.join(' ');
    endedText.textContent = text;
    ended.hidden = false;
    document.getElementById('again').focus();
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

  window.Module = {
    canvas: canvas,
    overlay: overlay,
    fullFrame: fullFrame,
    onFullFrameResized: fitFullFrame,
    print: (text) => console.log(text),
    printErr: (text) => { errors.push(text); console.warn(text); },
    onFilesChanged: listFiles,
    onControl: pageControl,
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir(filesDir);
      FS.mount(FS.filesystems.IDBFS, {}, filesDir);
      Module.addRunDependency('stored files');
      FS.syncfs(true, (error) => {
        if (error) say('The files stored in this browser could not be read: ' + error);
        FS.chdir(filesDir);
        Module.removeRunDependency('stored files');
      });
    }],
    onRuntimeInitialized: () => {
      listFiles();
      canvas.focus();
      const run = startAdditions().then((extra) => {
        const running = runMain(programArguments().concat(extra));
        showControls();
        return running;
      });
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
