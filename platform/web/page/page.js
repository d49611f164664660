// The page around the game: hands the canvas to the game, keeps the browser's own gestures
// out of it, feeds the hidden text field to the game and registers the service worker that
// lets the game start offline.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const textEntry = document.getElementById('text-entry');

  for (const type of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart'])
    document.addEventListener(type, (event) => event.preventDefault());
  // Double-tap zoom and pinch: the game takes every touch on the canvas.
  document.addEventListener('touchmove', (event) => event.preventDefault(), {passive: false});

  // Phone keyboards and input methods type into the field; the game takes what was typed.
  textEntry.addEventListener('input', (event) => {
    if (event.isComposing) return;
    if (textEntry.value) Module.ccall('bp_web_typed', null, ['string'], [textEntry.value]);
    textEntry.value = '';
  });
  // While an input method composes, the game shows the text being composed (underlined).
  textEntry.addEventListener('compositionupdate', (event) => {
    Module.ccall('bp_web_composing', null, ['string'], [event.data || '']);
  });
  textEntry.addEventListener('compositionend', () => {
    Module.ccall('bp_web_composing', null, ['string'], ['']);
    if (textEntry.value) Module.ccall('bp_web_typed', null, ['string'], [textEntry.value]);
    textEntry.value = '';
  });
  textEntry.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'deleteContentBackward' && !textEntry.value) Module.ccall('bp_web_key', null, ['number'], [0]);
    if (event.inputType === 'insertLineBreak') Module.ccall('bp_web_key', null, ['number'], [1]);
  });

  // The browser's back closes what the game has open (a popup, a page) before it leaves the
  // game: one history entry of our own stands in front of the page's. Browsers skip entries
  // made without a gesture, so it is made at the first touch or key.
  // A reload keeps the entry the page made before it.
  let gameRunning = false, backGuarded = !!(history.state && history.state.bobblepipBack);
  const guardBack = () => {
    if (backGuarded || !gameRunning) return;
    history.pushState({bobblepipBack: true}, '');
    backGuarded = true;
  };
  for (const type of ['touchend', 'mouseup', 'keyup'])
    document.addEventListener(type, guardBack, {capture: true, passive: true});
  window.addEventListener('popstate', () => {
    if (!backGuarded) return;
    backGuarded = false;
    if (Module.ccall('bp_web_back', 'number', [], [])) guardBack();
    else history.back();
  });

  window.Module = {
    canvas: canvas,
    bobblepipTextEntry(on) {
      if (on) textEntry.focus({preventScroll: true});
      else textEntry.blur();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // What the game reports about itself, for tests and benchmarks.
    bobblepipState: () => Module.ccall('bp_web_state', 'string', [], []),
    onRuntimeInitialized() {
      gameRunning = true;
    },
  };

  if ('serviceWorker' in navigator && window.isSecureContext)
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js')
      .catch((error) => console.warn('bobblepip: no offline start', error)));
})();
