// Sharing a system by a link: "Share link" makes an address whose fragment carries the
// bytes a Save would write for the system in memory (the main menu's Save; during a
// simulation the run-time Save's at the current scale), deflated and in base64url. The
// fragment never reaches a server. Opening such a link starts the program with that
// system loaded as the start-up FILE argument loads a file; a damaged or cut link
// says so and loads nothing.
'use strict';

(function () {
  const marker = '#system=';
  // Longer links are cut by mail programs and learning platforms.
  const longestLink = 8000;
  // A system file of more bytes is no system a link could have made.
  const largestSystem = 1 << 20;
  const button = document.getElementById('share-button');
  const field = document.getElementById('share-link');
  const message = document.getElementById('share-message');

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('it holds characters no link makes');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  async function through(bytes, transform) {
    const stream = new Blob([bytes]).stream().pipeThrough(transform);
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function shareLink(bytes) {
    return through(bytes, new CompressionStream('deflate')).then((packed) =>
      location.origin + location.pathname + marker + toBase64Url(packed));
  }

  // The system a link carries, or an Error saying why there is none.
  async function systemOf(fragment) {
    const packed = fromBase64Url(fragment);
    let bytes;
    try {
      bytes = await through(packed, new DecompressionStream('deflate'));
    } catch (error) {
      throw new Error('it is cut short or changed');
    }
    if (bytes.length === 0 || bytes.length > largestSystem) throw new Error('it carries no system');
    for (const byte of bytes) {
      if (!(byte === 9 || byte === 10 || byte === 13 || (byte >= 32 && byte < 127))) {
        throw new Error('it carries something other than a system file');
      }
    }
    return bytes;
  }

  button.addEventListener('click', async () => {
    const web = window.Module && window.Module.vantorel;
    field.hidden = true;
    if (!web) {
      message.textContent = 'The program is still loading.';
      return;
    }
    const text = web.systemBytes();
    if (!text) {
      message.textContent = 'There is no system to share: make one with N or load one first (a system with a ' +
        'value no file can hold cannot be shared either).';
      return;
    }
    const link = await shareLink(Uint8Array.from(text, (c) => c.charCodeAt(0)));
    if (link.length > longestLink) {
      message.textContent = 'This system makes a link of ' + link.length + ' characters, more than the ' +
        longestLink + ' a link can be trusted to carry: save it and share the file instead.';
      return;
    }
    field.value = link;
    field.hidden = false;
    field.select();
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (error) {
      // No clipboard for this page: the link is in the field to copy by hand.
    }
    message.textContent = (copied ? 'The link is copied. ' : 'Copy the link above. ') + 'Whoever opens it gets ' +
      'this system loaded as it is now.';
  });

  function tell(text) {
    const note = document.getElementById('start-note');
    note.textContent = text;
    note.hidden = false;
  }

  // The program's arguments for a share link (null without one): the system written to
  // /shared/system.sys in the page's memory, never into the stored files.
  async function startArguments(Module) {
    if (!location.hash.startsWith(marker)) return null;
    let bytes;
    try {
      bytes = await systemOf(location.hash.slice(marker.length));
    } catch (error) {
      tell('This share link is damaged (' + error.message + '): nothing was loaded. Ask for the link again.');
      return [];
    }
    const FS = Module.FS;
    if (!FS.analyzePath('/shared').exists) FS.mkdir('/shared');
    FS.writeFile('/shared/system.sys', bytes);
    tell('A shared system: after LOADED, press Enter.');
    return ['/shared/system.sys'];
  }

  // A share link pasted into this page's address bar changes only the fragment: the
  // page starts again to load it.
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith(marker)) location.reload();
  });

  window.vantorelStartParts = window.vantorelStartParts || [];
  window.vantorelStartParts.push(startArguments);
  window.vantorelShare = { shareLink, systemOf };
})();
