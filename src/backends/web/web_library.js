// The browser side of the web backend: the canvas, the keyboard and the program's
// waits; the files' storage is stored_folder.js. The page (page/page.js) sets
// Module.canvas before the program starts and may set Module.onAttach (the program
// has started and Module.vantorel is there), Module.onIdle and those of the stored
// folder (Module.onFilesChanged, Module.onFilesMessage).

var VantorelWebLibrary = {
  $VantorelWeb__deps: ['malloc', 'free', '$FS', '$StoredFolder'],
  $VantorelWeb: {
    wakeProgram: null,   // resumes the program while it waits for input
    listening: false,
    frames: 0,           // animation frames seen since the program started
    // When the last key was typed and when the program last came to wait for one
    // (performance.now() times and frame counts), for the page's responsiveness check.
    keyTime: 0,
    keyFrame: 0,
    idleTime: 0,
    idleFrame: 0,
    audio: null,

    wake: function() {
      var wake = VantorelWeb.wakeProgram;
      VantorelWeb.wakeProgram = null;
      if (wake) wake();
    },

    // Shows the screen if it changed since it was last shown.
    present: function() {
      var pointer = Module['_vantorel_web_frame']();
      if (!pointer) return;
      var context = Module['canvas'].getContext('2d');
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * 480 * 4);
      context.putImageData(new ImageData(pixels, 640, 480), 0, 0);
    },

    // The overlays (mark, cursor) on the canvas Module.overlay laid over the screen, if
    // the page has one.
    presentOverlay: function() {
      var canvas = Module['overlay'];
      if (!canvas) return;
      var pointer = Module['_vantorel_web_overlay']();
      if (!pointer) return;
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * 480 * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, 640, 480), 0, 0);
    },

    onFrame: function() {
      if (!VantorelWeb.listening) return;
      VantorelWeb.frames++;
      VantorelWeb.present();
      VantorelWeb.presentOverlay();
      requestAnimationFrame(VantorelWeb.onFrame);
    },

    // The classroom controls on keys a browser leaves to its pages: the window's F2,
    // F4, F8 and F9, and keys in place of the ones browsers keep (F3 finds, F5 reloads,
    // F1, F6, F7 and F11 have their own uses too).
    controlKeys: {
      'F2': 'screenshot', 'F4': 'step', 'F8': 'record', 'F9': 'mark',
      'Pause': 'pause', 'PageDown': 'slower', 'PageUp': 'faster',
    },

    // Performs a control by name; a file it wrote (a screenshot) is then stored.
    action: function(name) {
      var size = lengthBytesUTF8(name) + 1;
      var text = _malloc(size);
      stringToUTF8(name, text, size);
      var done = Module['_vantorel_web_action'](text);
      _free(text);
      VantorelWeb.wake();
      StoredFolder.storeChanged();
      return done !== 0;
    },

    // Every control: {name, functionKey, label}, in the one table of the program.
    actions: function() {
      return UTF8ToString(Module['_vantorel_web_actions']()).trim().split('\n').map(function(line) {
        var cells = line.split('\t');
        return { name: cells[0], functionKey: Number(cells[1]), label: cells[2] };
      });
    },
    stripText: function() { return UTF8ToString(Module['_vantorel_web_strip']()); },
    panels: function() { return Module['_vantorel_web_panels'](); },

    // Printable characters, Space, Enter, Backspace and Ctrl+C go to the program, the
    // control keys to the controls; every other key stays with the browser.
    onKeyDown: function(event) {
      var kind = -1, code = 0, key = event.key;
      var control = VantorelWeb.controlKeys[key];
      if (control && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        VantorelWeb.action(control);
        return;
      }
      var ctrl = event.ctrlKey && !event.altKey;  // AltGr arrives as Ctrl+Alt
      if (key === 'Enter') kind = 1;
      else if (key === 'Backspace') kind = 2;
      else if (ctrl && (key === 'c' || key === 'C')) kind = 3;
      else if (key.length === 1 && !ctrl && !event.metaKey) {
        code = key.charCodeAt(0);
        if (code >= 32 && code <= 126) kind = 0;
      }
      if (kind < 0) return;
      event.preventDefault();
      VantorelWeb.keyTime = event.timeStamp;
      VantorelWeb.keyFrame = VantorelWeb.frames;
      Module['_vantorel_web_key'](kind, code);
      VantorelWeb.wake();
    },

    // The test hook: plays a key script (the headless script's format) and resolves,
    // with the screen shown, once the script is over and the program waits for a key
    // (or has ended).
    play: function(script) {
      // Not through ccall: while the program is suspended, ccall would take over the
      // promise that tells the page when main returns.
      var size = lengthBytesUTF8(script) + 1;
      var text = _malloc(size);
      stringToUTF8(script, text, size);
      var error = UTF8ToString(Module['_vantorel_web_play'](text));
      _free(text);
      if (error) return Promise.reject(new Error(error));
      var done = new Promise(function(resolve) { VantorelWeb.idleWaiters.push(resolve); });
      VantorelWeb.wake();
      return done;
    },
    idleWaiters: [],
    // The program waits for a key, or has ended: every script handed in is over.
    settle: function() {
      var waiters = VantorelWeb.idleWaiters;
      VantorelWeb.idleWaiters = [];
      waiters.forEach(function(resolve) { resolve(); });
      if (Module['onIdle']) Module['onIdle']();
    },

    screenText: function() { return UTF8ToString(Module['_vantorel_web_screen_text']()); },
    ticks: function() { return Module['_vantorel_web_ticks'](); },
  },

  vantorel_web_attach: function() {
    var canvas = Module['canvas'];
    canvas.width = 640;
    canvas.height = 480;
    if (Module['overlay']) {
      Module['overlay'].width = 640;
      Module['overlay'].height = 480;
    }
    canvas.addEventListener('keydown', VantorelWeb.onKeyDown);
    VantorelWeb.listening = true;
    Module['vantorel'] = VantorelWeb;
    requestAnimationFrame(VantorelWeb.onFrame);
    if (Module['onAttach']) Module['onAttach']();
  },

  vantorel_web_detach: function() {
    VantorelWeb.present();
    if (Module['overlay']) Module['overlay'].getContext('2d').clearRect(0, 0, 640, 480);
    VantorelWeb.listening = false;
    Module['canvas'].removeEventListener('keydown', VantorelWeb.onKeyDown);
    VantorelWeb.settle();
  },

  vantorel_web_wait_input: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      VantorelWeb.wakeProgram = wakeUp;
      // The program has run out of keys: the screen is final until the next one.
      VantorelWeb.present();
      VantorelWeb.idleFrame = VantorelWeb.frames;
      VantorelWeb.idleTime = performance.now();
      VantorelWeb.settle();
    });
  },

  // A message to this page's own port comes back after the events already queued,
  // without the clamping of setTimeout.
  vantorel_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() { wakeUp(); };
      channel.port2.postMessage(0);
    });
  },

  vantorel_web_sleep: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, milliseconds); });
  },

  // A Save's rename onto a file of the stored folder: 0 once the browser holds the
  // file and it is renamed, else the errno of the failure (nothing renamed).
  vantorel_web_store_rename__deps: ['$StoredFolder'],
  vantorel_web_store_rename: function(from, to) {
    return Asyncify.handleSleep(function(wakeUp) {
      StoredFolder.storeRename(UTF8ToString(from), UTF8ToString(to)).then(wakeUp, function() {
        wakeUp({{{ cDefine('EIO') }}});
      });
    });
  },

  vantorel_web_bell: function() {
    try {
      var AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!VantorelWeb.audio) VantorelWeb.audio = new AudioContext();
      var audio = VantorelWeb.audio;
      var tone = audio.createOscillator();
      var level = audio.createGain();
      tone.frequency.value = 800;
      level.gain.value = 0.1;
      tone.connect(level);
      level.connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (e) {
      // No sound in this browser: the bell is silent.
    }
  },
};

autoAddDeps(VantorelWebLibrary, '$VantorelWeb');
mergeInto(LibraryManager.library, VantorelWebLibrary);
