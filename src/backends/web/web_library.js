// The browser side of the web backend: the canvas, the keyboard and the program's
// waits; the files' storage is stored_folder.js. The page (page/page.js) sets
// Module.canvas before the program starts and may set Module.onAttach (the program
// has started and Module.vantorel is there), Module.onIdle, Module.onControl (a
// control's key was pressed: true when the page did it itself), Module.overlay,
// Module.fullFrame and those of the stored folder (Module.onFilesChanged,
// Module.onFilesMessage).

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

    // The composed frame (screen, overlays and strip, as a window presents it) on the
    // canvas Module.fullFrame while the page shows it in full screen.
    presentComposed: function() {
      var canvas = Module['fullFrame'];
      if (!canvas || document.fullscreenElement !== canvas.parentElement) return;
      var pointer = Module['_vantorel_web_composed']();
      if (!pointer) return;
      var height = Module['_vantorel_web_composed_height']();
      if (canvas.height !== height) {
        canvas.height = height;
        if (Module['onFullFrameResized']) Module['onFullFrameResized']();
      }
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, 640 * height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, 640, height), 0, 0);
    },

    onFrame: function() {
      if (!VantorelWeb.listening) return;
      VantorelWeb.frames++;
      VantorelWeb.present();
      VantorelWeb.presentOverlay();
      VantorelWeb.presentComposed();
      requestAnimationFrame(VantorelWeb.onFrame);
    },

    // The program's table of the page's keys and controls (page_controls.h): the key
    // kinds it takes, the bits of its panels, and every control with its label and keys.
    tableCache: null,
    table: function() {
      if (!VantorelWeb.tableCache) {
        VantorelWeb.tableCache = JSON.parse(UTF8ToString(Module['_vantorel_web_actions']()));
      }
      return VantorelWeb.tableCache;
    },

    // The control a key press is bound to, or null. "Alt+p" matches Alt with the key
    // that types p, or with the key in p's place when Alt makes it type something else
    // (Option on a Mac); other names are KeyboardEvent.key names pressed alone.
    controlOf: function(event) {
      if (event.ctrlKey || event.metaKey) return null;
      var key = event.key;
      var typed = key.length === 1 && key.charCodeAt(0) < 127 ? key.toLowerCase() : null;
      if (!typed && event.code) {
        var code = event.code;
        if (/^Key[A-Z]$/.test(code)) typed = code.charAt(3).toLowerCase();
        else if (/^Digit[0-9]$/.test(code)) typed = code.charAt(5);
        else typed = { Comma: ',', Period: '.', Slash: '/', Semicolon: ';', Minus: '-', Equal: '=' }[code] || null;
      }
      var controls = VantorelWeb.table().controls;
      for (var i = 0; i < controls.length; i++) {
        var keys = controls[i].keys;
        for (var j = 0; j < keys.length; j++) {
          var name = keys[j];
          if (name.indexOf('Alt+') === 0 ? event.altKey && typed === name.slice(4) : !event.altKey && key === name) {
            return controls[i].name;
          }
        }
      }
      return null;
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

    // Every control: {name, label, functionKey, panel, keys, keyNames}.
    actions: function() { return VantorelWeb.table().controls; },
    // The bytes a Save would write for the system in memory ('' when there is none).
    systemBytes: function() { return UTF8ToString(Module['_vantorel_web_system']()); },
    // The strip's figures, summed now: {simulation, tick, time, energy, drift, ...}.
    figures: function() { return JSON.parse(UTF8ToString(Module['_vantorel_web_figures']())); },
    spoken: function() { return UTF8ToString(Module['_vantorel_web_spoken']()); },
    unsaved: function() { return Module['_vantorel_web_unsaved']() !== 0; },
    stripText: function() { return UTF8ToString(Module['_vantorel_web_strip']()); },
    panels: function() { return Module['_vantorel_web_panels'](); },

    // Printable characters, Space, Enter, Backspace and Ctrl+C go to the program, the
    // control keys to the controls; every other key stays with the browser.
    onKeyDown: function(event) {
      var control = VantorelWeb.controlOf(event);
      if (control) {
        event.preventDefault();
        // The page may do a control itself (the browser's full screen).
        if (!(Module['onControl'] && Module['onControl'](control))) VantorelWeb.action(control);
        return;
      }
      var kinds = VantorelWeb.table().keyKinds;
      var kind = -1, code = 0, key = event.key;
      var ctrl = event.ctrlKey && !event.altKey;  // AltGr arrives as Ctrl+Alt
      if (key === 'Enter') kind = kinds.enter;
      else if (key === 'Backspace') kind = kinds.backspace;
      else if (ctrl && (key === 'c' || key === 'C')) kind = kinds.ctrlC;
      else if (key.length === 1 && !ctrl && !event.metaKey) {
        code = key.charCodeAt(0);
        if (code >= 32 && code <= 126) kind = kinds.character;
      }
      if (kind < 0) return;
      event.preventDefault();
      VantorelWeb.keyTime = event.timeStamp;
      VantorelWeb.keyFrame = VantorelWeb.frames;
      VantorelWeb.key(kind, code);
    },

    // Hands one key of the table's kinds to the program.
    key: function(kind, code) {
      Module['_vantorel_web_key'](kind, code || 0);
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
    if (Module['fullFrame']) Module['fullFrame'].addEventListener('keydown', VantorelWeb.onKeyDown);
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
    if (Module['fullFrame']) Module['fullFrame'].removeEventListener('keydown', VantorelWeb.onKeyDown);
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
