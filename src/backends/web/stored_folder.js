// The page's stored folder: the folder /files of the program's file system, kept in
// the browser's IndexedDB one file at a time.
//
// The program starts in /files, so a plain name such as orbit.sys is a file of the
// folder; it is the one folder the page keeps (saves anywhere else are refused, see
// web_platform.cpp). At start every stored file is copied into the folder, and from
// then on:
//   - a file is stored when this page changed it, and only then: a Save, whose rename
//     onto its name waits for the store (a failed store fails the Save and leaves the
//     old file, see storeRename); a file opened into the page (openFile); and
//     whatever else the program wrote into the folder (screenshots, recordings),
//     stored after every control and every quarter of a second (storeChanged);
//   - a store writes that one file and touches nothing else: it never removes a
//     stored file, nor writes one this page did not change. When two pages store one
//     name, the later store wins, whole; only the page's Delete button removes a
//     stored file (remove), and the other pages then let it go too;
//   - after a store, the other pages of this browser are told (a BroadcastChannel)
//     and read that file again, unless they have changes of their own to it that are
//     not stored yet (their store comes later and wins) or have it open for writing.
// Nothing the program removes is removed from the storage, and a Save's temporary is
// never stored.
//
// IndexedDB holds, in the database "/files" and its object store "FILE_DATA" (as the
// page's earlier builds made them through emscripten's IDBFS, whose files are read
// as they are):
//   "/files/NAME"        {timestamp, mode, size, blocks, stamp}: the file's head
//   ["/files/NAME", i]   Uint8Array: its i-th block of blockSize bytes, the last shorter
// An earlier build's head holds the whole file as `contents` instead. Every store is
// one transaction, so a file is replaced whole or not at all. Blocks let a recording,
// which only grows, store only its last block and the new ones: a store rewrites the
// blocks from the first byte this page changed when the stored file is still the one
// this page last stored or read (the same stamp), else the whole file.
//
// Which bytes changed is learnt from the file system's own write and truncate, which
// every write of the program goes through: each file's node keeps the lowest offset
// changed since it was last stored (node.changedFrom).

var VantorelStoredFolderLibrary = {
  $StoredFolder__deps: ['$FS', '$MEMFS'],
  $StoredFolder__postset: 'Module["storedFolder"] = StoredFolder; addOnPreRun(StoredFolder.open);',
  $StoredFolder: {
    folder: '/files',
    databaseName: '/files',
    databaseVersion: 21,
    storeName: 'FILE_DATA',
    blockSize: 1024 * 1024,
    // How often what the program wrote into the folder is stored, in milliseconds.
    storeInterval: 250,
    db: null,
    channel: null,
    // This page's mark in the stamps it writes (set at start: the values here are
    // written into the build as they stand).
    pageId: '',
    stamps: 0,
    // For each name: the node whose bytes the storage holds as far as this page
    // knows, and the stamp of that store (absent for an earlier build's file).
    known: {},
    // Stores run one at a time, in order: the last one's promise.
    queue: null,
    scanWaiting: false,
    // The temporary a Save is renaming, while its store runs: never listed.
    renaming: null,

    // The names of the program's Save temporaries (".vantorel-save-" and six letters
    // or digits): never stored unless a user's own file of that name was opened.
    isTemporaryName: function(name) { return /^\.vantorel-save-[A-Za-z0-9]{6}$/.test(name); },

    // Makes the folder, fills it from the storage and starts keeping it; the program
    // starts once the stored files are in.
    open: function() {
      StoredFolder.pageId = Math.random().toString(36).slice(2) + Date.now().toString(36);
      FS.mkdir(StoredFolder.folder);
      FS.chdir(StoredFolder.folder);
      StoredFolder.trackChanges();
      addRunDependency('stored files');
      StoredFolder.openDatabase().then(StoredFolder.loadAll).catch(function(error) {
        StoredFolder.db = null;
        StoredFolder.told('The browser keeps no files for this page (' + StoredFolder.describe(error) +
                          '): a Save fails, and screenshots and recordings last only until the page is closed.');
      }).then(function() {
        if (typeof BroadcastChannel != 'undefined') {
          StoredFolder.channel = new BroadcastChannel('vantorel-files');
          StoredFolder.channel.onmessage = function(event) { StoredFolder.refresh(event.data); };
        }
        setInterval(StoredFolder.storeChanged, StoredFolder.storeInterval);
        // A page put in the background gets its timers slowed down: what it wrote is
        // stored as it goes.
        if (typeof document != 'undefined') {
          document.addEventListener('visibilitychange', function() {
            if (document.hidden) StoredFolder.storeChanged();
          });
        }
        removeRunDependency('stored files');
      });
    },

    told: function(text) {
      if (Module['onFilesMessage']) Module['onFilesMessage'](text);
      else err(text);
    },

    changed: function() {
      if (Module['onFilesChanged']) Module['onFilesChanged']();
    },

    describe: function(error) {
      if (!error) return 'the browser gave no reason';
      if (error.name === 'QuotaExceededError') return 'quota exceeded: the browser\'s storage for this page is full';
      return error.message || error.name || String(error);
    },

    // Marks in each node the lowest byte offset written or cut since its last store.
    trackChanges: function() {
      var write = FS.write;
      var truncate = FS.truncate;
      function mark(node, from) {
        if (node.changedFrom === undefined || from < node.changedFrom) node.changedFrom = from;
        node.storeFailed = false;
      }
      FS.write = function(stream, buffer, offset, length, position) {
        var seeking = typeof position != 'undefined';
        var written = write.apply(FS, arguments);
        mark(stream.node, seeking ? position : stream.position - written);
        return written;
      };
      FS.truncate = function(path, length) {
        var node = typeof path == 'string' ? FS.lookupPath(path, { follow: true }).node : path;
        var before = node.usedBytes || 0;
        var result = truncate.apply(FS, arguments);
        mark(node, Math.min(before, length));
        return result;
      };
    },

    openDatabase: function() {
      return new Promise(function(resolve, reject) {
        if (typeof indexedDB == 'undefined') throw new Error('this browser has no IndexedDB');
        var request = indexedDB.open(StoredFolder.databaseName, StoredFolder.databaseVersion);
        request.onupgradeneeded = function() {
          var db = request.result;
          var store = db.objectStoreNames.contains(StoredFolder.storeName)
            ? request.transaction.objectStore(StoredFolder.storeName)
            : db.createObjectStore(StoredFolder.storeName);
          if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
        };
        request.onsuccess = function() {
          StoredFolder.db = request.result;
          // A later build asking for a newer database gets it; this page stores no more.
          StoredFolder.db.onversionchange = function() {
            StoredFolder.db.close();
            StoredFolder.db = null;
          };
          resolve();
        };
        request.onerror = function() { reject(request.error); };
      });
    },

    // The name of a stored file's key, or null for keys that are no file of the folder
    // (IDBFS's record of the folder itself).
    nameOfKey: function(key) {
      var prefix = StoredFolder.folder + '/';
      if (typeof key != 'string' || key.indexOf(prefix) !== 0) return null;
      var name = key.slice(prefix.length);
      return name && name.indexOf('/') < 0 ? name : null;
    },

    // A file's bytes from its head and its blocks; null when a block is missing.
    bytesOf: function(head, blocks) {
      if (head.contents) return head.contents;
      if (typeof head.blocks != 'number') return null;
      var bytes = new Uint8Array(head.size);
      for (var i = 0; i < head.blocks; i++) {
        var block = blocks[i];
        if (!block) return null;
        bytes.set(block, i * StoredFolder.blockSize);
      }
      return bytes;
    },

    // Puts a stored file into the folder as this page's known copy of it.
    install: function(name, head, bytes) {
      var path = StoredFolder.folder + '/' + name;
      // The file takes the bytes as they are, without a copy: nothing else holds them.
      FS.writeFile(path, bytes, { canOwn: true });
      var node = FS.lookupPath(path).node;
      if (head.mode) node.mode = (node.mode & ~4095) | (head.mode & 4095);
      node.changedFrom = undefined;
      node.storeFailed = false;
      StoredFolder.known[name] = { node: node, stamp: head.stamp };
    },

    loadAll: function() {
      return new Promise(function(resolve, reject) {
        var heads = {};
        var blocks = {};
        var transaction = StoredFolder.db.transaction([StoredFolder.storeName], 'readonly');
        var cursor = transaction.objectStore(StoredFolder.storeName).openCursor();
        cursor.onsuccess = function() {
          var at = cursor.result;
          if (!at) return;
          var key = at.key;
          if (Array.isArray(key)) {
            var owner = StoredFolder.nameOfKey(key[0]);
            if (owner !== null) (blocks[owner] = blocks[owner] || [])[key[1]] = at.value;
          } else {
            var name = StoredFolder.nameOfKey(key);
            if (name !== null && at.value && !FS.isDir(at.value.mode || 0)) heads[name] = at.value;
          }
          at.continue();
        };
        transaction.oncomplete = function() {
          var broken = [];
          Object.keys(heads).forEach(function(name) {
            var bytes = StoredFolder.bytesOf(heads[name], blocks[name] || []);
            if (bytes) StoredFolder.install(name, heads[name], bytes);
            else broken.push(name);
          });
          if (broken.length) StoredFolder.told('Stored but incomplete, so left out: ' + broken.join(', '));
          resolve();
        };
        transaction.onabort = function() { reject(transaction.error); };
      });
    },

    // Another page stored `message.name`: this page reads it again, unless it has
    // changes of its own to it or has it open for writing.
    refresh: function(message) {
      var name = message && typeof message.name == 'string' ?
        StoredFolder.nameOfKey(StoredFolder.folder + '/' + message.name) : null;
      if (name === null || !StoredFolder.db) return;
      if (message.removed) {
        StoredFolder.forget(name);
        return;
      }
      StoredFolder.enqueue(function() {
        var node = StoredFolder.nodeOf(name);
        if (node && (StoredFolder.hasOwnChanges(name, node) || StoredFolder.openForWriting(node))) return;
        return new Promise(function(resolve) {
          var key = StoredFolder.folder + '/' + name;
          var transaction = StoredFolder.db.transaction([StoredFolder.storeName], 'readonly');
          var store = transaction.objectStore(StoredFolder.storeName);
          var head = store.get(key);
          var blocks = store.getAll(IDBKeyRange.bound([key, 0], [key, Infinity]));
          transaction.oncomplete = function() {
            var bytes = head.result && StoredFolder.bytesOf(head.result, blocks.result);
            if (bytes) {
              StoredFolder.install(name, head.result, bytes);
              StoredFolder.changed();
            }
            resolve();
          };
          transaction.onabort = function() { resolve(); };
        });
      });
    },

    // Removes the folder's file `name` from the page and from the storage (the page's
    // Delete button): resolves with null, or with the reason it failed (the file stays).
    remove: function(name) {
      return StoredFolder.enqueue(function() {
        return new Promise(function(resolve) {
          if (!StoredFolder.db) {
            resolve('the browser keeps no files for this page');
            return;
          }
          var key = StoredFolder.folder + '/' + name;
          var transaction;
          try {
            transaction = StoredFolder.db.transaction([StoredFolder.storeName], 'readwrite');
            var store = transaction.objectStore(StoredFolder.storeName);
            store.delete(key);
            store.delete(IDBKeyRange.bound([key, 0], [key, Infinity]));
          } catch (error) {
            resolve(StoredFolder.describe(error));
            return;
          }
          transaction.oncomplete = function() {
            try {
              FS.unlink(key);
            } catch (e) {
              // already gone from this page
            }
            delete StoredFolder.known[name];
            if (StoredFolder.channel) StoredFolder.channel.postMessage({ name: name, removed: true });
            StoredFolder.changed();
            resolve(null);
          };
          transaction.onabort = function() { resolve(StoredFolder.describe(transaction.error)); };
        });
      });
    },

    // Another page removed `name`: this page lets it go, unless it has changes of its
    // own to it or has it open for writing (its next store keeps it).
    forget: function(name) {
      StoredFolder.enqueue(function() {
        var node = StoredFolder.nodeOf(name);
        if (!node || StoredFolder.hasOwnChanges(name, node) || StoredFolder.openForWriting(node)) return;
        FS.unlink(StoredFolder.folder + '/' + name);
        delete StoredFolder.known[name];
        StoredFolder.changed();
      });
    },

    // The node of the folder's regular file `name` (or of the file at an absolute
    // path), else null.
    nodeOf: function(name) {
      try {
        var node = FS.lookupPath(name.charAt(0) === '/' ? name : StoredFolder.folder + '/' + name).node;
        return FS.isFile(node.mode) ? node : null;
      } catch (e) {
        return null;
      }
    },

    // Whether the folder's file `name` (its node) holds bytes this page has not stored.
    hasOwnChanges: function(name, node) {
      var known = StoredFolder.known[name];
      return !known || known.node !== node || node.changedFrom !== undefined;
    },

    openForWriting: function(node) {
      return FS.streams.some(function(stream) {
        return stream && stream.node === node && (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
      });
    },

    enqueue: function(task) {
      var run = (StoredFolder.queue || Promise.resolve()).then(task);
      StoredFolder.queue = run.catch(function() {});
      return run;
    },

    // Stores the folder's file `name` (held by `node`) under `name`: resolves with
    // null, or with the failure {quota, reason}. Its bytes are taken at once.
    store: function(name, node) {
      if (!StoredFolder.db) return Promise.resolve({ quota: false, reason: 'the browser keeps no files for this page' });
      var key = StoredFolder.folder + '/' + name;
      var size = node.usedBytes || 0;
      var contents = MEMFS.getFileDataAsTypedArray(node);
      var blockSize = StoredFolder.blockSize;
      var blocks = Math.ceil(size / blockSize);
      var known = StoredFolder.known[name];
      var changedFrom = node.changedFrom;
      var first = known && known.node === node && changedFrom !== undefined && known.stamp
        ? Math.min(Math.floor(changedFrom / blockSize), blocks) : 0;
      var copies = [];
      for (var i = first; i < blocks; i++) copies.push(contents.slice(i * blockSize, Math.min(size, (i + 1) * blockSize)));
      var stamp = StoredFolder.pageId + '.' + (++StoredFolder.stamps);
      var head = { timestamp: new Date(node.timestamp), mode: node.mode, size: size, blocks: blocks, stamp: stamp };
      node.changedFrom = undefined;  // later writes mark it again
      function failed(reason, quota) {
        node.changedFrom = node.changedFrom === undefined ? first * blockSize : Math.min(node.changedFrom, first * blockSize);
        node.storeFailed = true;
        return { quota: quota, reason: reason };
      }
      return new Promise(function(resolve) {
        var stale = false;
        var transaction;
        try {
          transaction = StoredFolder.db.transaction([StoredFolder.storeName], 'readwrite');
          var store = transaction.objectStore(StoredFolder.storeName);
          var write = function() {
            for (var i = 0; i < copies.length; i++) store.put(copies[i], [key, first + i]);
            store.delete(IDBKeyRange.bound([key, blocks], [key, Infinity]));
            store.put(head, key);
          };
          if (first === 0) {
            write();
          } else {
            // Only the changed blocks, onto the very file this page stored last.
            var stored = store.get(key);
            stored.onsuccess = function() {
              if (stored.result && stored.result.stamp === known.stamp && stored.result.blocks >= first) {
                write();
              } else {
                stale = true;
                transaction.abort();
              }
            };
          }
        } catch (error) {
          if (transaction) {
            try { transaction.abort(); } catch (e) { /* already finished */ }
          }
          resolve(failed(StoredFolder.describe(error), error.name === 'QuotaExceededError'));
          return;
        }
        transaction.oncomplete = function() {
          StoredFolder.known[name] = { node: node, stamp: stamp };
          if (StoredFolder.channel) StoredFolder.channel.postMessage({ name: name, stamp: stamp });
          resolve(null);
        };
        transaction.onabort = function() {
          if (stale) {
            // Another page replaced the file: the next store writes all of it.
            delete StoredFolder.known[name];
            node.changedFrom = 0;
            resolve(null);
            return;
          }
          var error = transaction.error;
          resolve(failed(StoredFolder.describe(error), !!error && error.name === 'QuotaExceededError'));
        };
      });
    },

    // Stores every file of the folder that this page changed and has not stored yet.
    // A file whose store failed is tried again once it is written to again.
    storeChanged: function() {
      if (StoredFolder.scanWaiting) return StoredFolder.queue || Promise.resolve();
      StoredFolder.scanWaiting = true;
      return StoredFolder.enqueue(function() {
        StoredFolder.scanWaiting = false;
        var names;
        try {
          names = FS.readdir(StoredFolder.folder);
        } catch (e) {
          return;
        }
        var stored = false;
        var next = Promise.resolve();
        names.forEach(function(name) {
          if (name === '.' || name === '..') return;
          next = next.then(function() {
            var node = StoredFolder.nodeOf(name);
            if (!node || node.storeFailed || !StoredFolder.hasOwnChanges(name, node)) return;
            if (!StoredFolder.known[name] && StoredFolder.isTemporaryName(name)) return;
            return StoredFolder.store(name, node).then(function(failure) {
              if (!failure) stored = true;
              else StoredFolder.told('The browser did not keep ' + name + ' (' + failure.reason + '): it lasts only ' +
                                     'until the page is closed.');
            });
          });
        });
        return next.then(function() { if (stored) StoredFolder.changed(); });
      });
    },

    // A Save's last step: stores the finished temporary `from` under the name of
    // `to`, then renames it there. Resolves with 0, or the errno of the failure (the
    // temporary and the old file are left as they were).
    storeRename: function(from, to) {
      return StoredFolder.enqueue(function() {
        var name = StoredFolder.nameOfKey(to);
        var node = StoredFolder.nodeOf(from);
        if (name === null || !node) return {{{ cDefine('EINVAL') }}};
        StoredFolder.renaming = from;
        // A new file to the storage: all of it.
        delete node.changedFrom;
        var known = StoredFolder.known[name];
        if (known && known.node !== node) delete StoredFolder.known[name];
        return StoredFolder.store(name, node).then(function(failure) {
          StoredFolder.renaming = null;
          if (failure) return failure.quota ? {{{ cDefine('EDQUOT') }}} : {{{ cDefine('EIO') }}};
          try {
            FS.rename(from, to);
          } catch (error) {
            return error.errno || {{{ cDefine('EIO') }}};
          }
          StoredFolder.changed();
          return 0;
        });
      });
    },

    // Copies a file the user opened into the folder under `name` and stores it.
    // Resolves with null, or the reason it was not kept.
    openFile: function(name, bytes) {
      var path = StoredFolder.folder + '/' + name;
      FS.writeFile(path, bytes);
      return StoredFolder.enqueue(function() {
        var node = StoredFolder.nodeOf(name);
        if (!node) return 'it could not be written';
        delete StoredFolder.known[name];
        return StoredFolder.store(name, node).then(function(failure) { return failure ? failure.reason : null; });
      });
    },

    // The folder's files for the page's list: [{name, size}], sorted by name; the
    // temporary of a Save in progress is left out.
    list: function() {
      var files = [];
      var names;
      try {
        names = FS.readdir(StoredFolder.folder);
      } catch (e) {
        return files;
      }
      names.sort().forEach(function(name) {
        var node = StoredFolder.nodeOf(name);
        if (!node || StoredFolder.folder + '/' + name === StoredFolder.renaming) return;
        if (!StoredFolder.known[name] && StoredFolder.isTemporaryName(name)) return;
        files.push({ name: name, size: node.usedBytes || 0 });
      });
      return files;
    },

    // The name under which a file opened into the page is kept: one the Load prompt
    // takes as typed (printable ASCII, at most 255 characters, no comma or double
    // quote, no space at either end). Accented letters lose their accents, every
    // other character outside that set becomes "_", spaces at the ends go, and a name
    // longer than 255 characters is shortened before its extension; a name a Save's
    // temporary could have gets "_" for its leading dot. Returns {name}, or
    // {refusal} for a name that is a path (holds "/"), "." or "..", or empty.
    typableName: function(original) {
      if (original === '' || original === '.' || original === '..') {
        return { refusal: original === '' ? 'a file without a name cannot be kept' :
          '"' + original + '" names a folder, not a file' };
      }
      if (original.indexOf('/') >= 0) {
        return { refusal: '"' + original + '" is a path: only a file\'s own name can be kept' };
      }
      var name = original.normalize('NFD').replace(/[\u0300-\u036f]/g, '')
        .replace(/[^\x20-\x7e]|[",]/g, '_').replace(/^ +| +$/g, '');
      var limit = 255;
      if (name.length > limit) {
        var dot = name.lastIndexOf('.');
        var extension = dot > 0 && name.length - dot <= 16 ? name.slice(dot) : '';
        name = name.slice(0, limit - extension.length) + extension;
      }
      if (name === '' || name === '.' || name === '..') name = name.replace(/^\.*/, '') || 'file';
      if (StoredFolder.isTemporaryName(name)) name = '_' + name.slice(1);
      return { name: name };
    },
  },
};

autoAddDeps(VantorelStoredFolderLibrary, '$StoredFolder');
mergeInto(LibraryManager.library, VantorelStoredFolderLibrary);
