// Offline use: the service worker (sw.js) keeps the page's folder in the browser after
// the first visit. Browsers allow it only for pages from https or from this machine;
// a page from a plain http server goes on without it, quietly.
'use strict';

(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline use: ' + error.message));
})();
