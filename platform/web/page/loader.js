// The game's loader: starts the wasm (compiled while it streams) and the start pack at once,
// shows their progress until the title is drawn, puts the packs' files into the game's file
// system, and then brings the other packs one at a time, first the one the game asks for
// (Module.bobblepipLoader.arriving), whose progress shows on a small bar while it comes. A failed download before the title shows an error with a
// retry; a failed one later is tried again a few times, and when the game next asks for it.
'use strict';

(function () {
  const view = document.getElementById('loading');
  const fill = view.querySelector('.loading-fill');
  const failure = view.querySelector('.loading-failure');
  const retry = view.querySelector('.loading-retry');
  // The share of the bar the bytes fill; the rest is the game's own start (pictures, fonts).
  const BYTES_SHARE = 0.92;
  // A later pack that failed is tried again a few times, then when the game next asks for it.
  const LATER_RETRY_MS = 5000;
  const LATER_ATTEMPTS = 3;
  // Packs the game asked for may come side by side; the others come one at a time.
  const MOST_AT_ONCE = 3;

  const packs = new Map();  // name -> {entry, state: 'waiting' | 'fetching' | 'failed' | 'here', asked}
  const packOfFile = new Map();
  const progress = {received: 0, total: 0};
  // After the title: what the game asked for and waits on (a room opened before its pack came).
  const asked = {received: 0, total: 0, inFlight: 0};
  const askedView = document.getElementById('fetching');
  const askedFill = askedView.querySelector('.loading-fill');
  let manifest = null;
  let fileSystemReady = false;
  let titleShown = false;
  let inFlight = 0;
  const tryAgain = [];  // what failed before the title, tried again when the player taps retry
  // The failure's words in the player's language, in language number order (0 Japanese,
  // 1 English, 2 simplified Chinese, 3 traditional Chinese, 4 Korean): the game is not running
  // yet to give them.
  const FAILURE_TEXTS = [
    {code: 'ja', message: 'ゲームを読み込めませんでした。接続を確かめて、もう一度お試しください。', retry: 'もう一度'},
    {code: 'en', message: 'The game could not load. Check your connection and try again.', retry: 'Try again'},
    {code: 'zh-Hans', message: '游戏无法加载。请检查网络连接后重试。', retry: '重试'},
    {code: 'zh-Hant', message: '遊戲無法載入。請檢查網路連線後重試。', retry: '重試'},
    {code: 'ko', message: '게임을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요.', retry: '다시 시도'},
  ];

  function savedLanguage() {
    try {
      const item = localStorage.getItem('bobblepip.save.LANGUAGE');  // "<type>|i|<number>"
      return FAILURE_TEXTS[item ? Number(item.split('|')[2]) : NaN];
    } catch (error) {
      return undefined;
    }
  }

  function byCode(code) {
    code = (code || '').toLowerCase();
    if (code.startsWith('zh')) return FAILURE_TEXTS[/hant|tw|hk|mo/.test(code) ? 3 : 2];
    return FAILURE_TEXTS.find((texts) => code.startsWith(texts.code));
  }

  function failureTexts() {
    return byCode(new URLSearchParams(location.search).get('lang')) || savedLanguage() ||
      byCode((navigator.languages || [navigator.language])[0]) || FAILURE_TEXTS[1];
  }

  function showProgress(extra) {
    const share = progress.total ? Math.min(1, progress.received / progress.total) * BYTES_SHARE : 0;
    fill.style.width = (100 * Math.min(1, share + (extra || 0))).toFixed(1) + '%';
  }

  function showFailure(again) {
    tryAgain.push(again);
    const texts = failureTexts();
    view.setAttribute('lang', texts.code);
    failure.textContent = texts.message;
    retry.textContent = texts.retry;
    view.classList.add('failed');
    failure.hidden = false;
    retry.hidden = false;
  }

  retry.addEventListener('click', () => {
    view.classList.remove('failed');
    failure.hidden = true;
    retry.hidden = true;
    for (const again of tryAgain.splice(0)) again();
  });

  function showAsked() {
    askedView.hidden = asked.inFlight === 0;
    askedFill.style.width = (100 * (asked.total ? asked.received / asked.total : 0)).toFixed(1) + '%';
  }

  // The body of `response` whole, counting what arrives into `counted` (a progress) when given.
  async function readAll(response, expected, counted) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status);
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      if (counted) {
        counted.received += value.length;
        if (counted === progress) showProgress();
        else showAsked();
      }
    }
    if (length !== expected) throw new Error(response.url + ': ' + length + ' bytes, not ' + expected);
    if (chunks.length === 1) return chunks[0];
    const whole = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      whole.set(chunk, at);
      at += chunk.length;
    }
    return whole;
  }

  // The pack's files into the file system; each keeps a view of the pack's bytes, no copy.
  function unpack(pack, bytes) {
    for (const [path, offset, size] of pack.entry.files) {
      const slash = path.lastIndexOf('/');
      Module.FS_createPath('/', path.slice(1, slash), true, true);
      Module.FS_createDataFile(path.slice(0, slash), path.slice(slash + 1), bytes.subarray(offset, offset + size),
        true, true, true);
    }
    pack.state = 'here';
  }

  async function download(pack) {
    const counted = !titleShown ? progress : pack.asked ? asked : null;
    if (counted && !pack.counted) {
      counted.total += pack.entry.bytes;
      pack.counted = true;
    }
    if (counted === asked) {
      ++asked.inFlight;
      showAsked();
    }
    const before = counted ? counted.received : 0;
    try {
      return await readAll(await fetch(pack.entry.url), pack.entry.bytes, counted);
    } catch (error) {
      if (counted) counted.received = before;
      pack.counted = counted === progress && pack.counted;
      if (counted === asked) asked.total -= pack.entry.bytes;
      throw error;
    } finally {
      if (counted === asked && --asked.inFlight === 0) {
        asked.received = asked.total = 0;
        showAsked();
      }
    }
  }

  // --- Before the game runs: the manifest, the wasm and the start packs.

  function loadManifest() {
    return fetch('packs.json').then((response) => {
      if (!response.ok) throw new Error('packs.json: ' + response.status);
      return response.json();
    }).then((loaded) => {
      manifest = loaded;
      for (const entry of manifest.packs) {
        packs.set(entry.name, {entry: entry, state: 'waiting', asked: false, counted: false, failures: 0});
        for (const [path] of entry.files) packOfFile.set(path, entry.name);
      }
      progress.total += manifest.wasmBytes;
    });
  }

  let manifestArrives = loadManifest();

  function startPacks() {
    manifestArrives = manifestArrives.catch(loadManifest);
    return manifestArrives.then(() => Promise.all([...packs.values()].filter((pack) => pack.entry.when === 'start')
      .map((pack) => (pack.bytes ? Promise.resolve(pack.bytes) : download(pack)).then((bytes) => {
        pack.bytes = bytes;
        return pack;
      }))));
  }

  let startPacksArrive = startPacks();

  // A page served by a worker from its cache compiles from the response as it is, so the
  // browser can keep the compiled code with it; over the network the bytes are counted too.
  function wasmResponse() {
    return fetch('bobblepip.wasm').then(async (response) => {
      if (!response.ok) throw new Error('bobblepip.wasm: ' + response.status);
      await manifestArrives;
      if (navigator.serviceWorker && navigator.serviceWorker.controller) {
        progress.received += manifest.wasmBytes;
        return response;
      }
      const reader = response.body.getReader();
      const counted = new ReadableStream({
        async pull(controller) {
          const {done, value} = await reader.read();
          if (done) return controller.close();
          progress.received += value.length;
          showProgress();
          controller.enqueue(value);
        },
      });
      return new Response(counted, {headers: {'Content-Type': 'application/wasm'}});
    });
  }

  let wasmArrives = wasmResponse();

  function instantiate(imports, receive) {
    const before = progress.received;
    wasmArrives.then((response) => WebAssembly.instantiateStreaming(response, imports))
      .then((result) => receive(result.instance, result.module))
      .catch((error) => {
        console.warn('bobblepip: the game did not load', error);
        progress.received = before;
        showProgress();
        showFailure(() => {
          wasmArrives = wasmResponse();
          instantiate(imports, receive);
        });
      });
  }

  // The game runs once these are in its file system.
  function awaitStartPacks() {
    startPacksArrive.then((arrived) => {
      for (const pack of arrived) {
        unpack(pack, pack.bytes);
        delete pack.bytes;
      }
      fileSystemReady = true;
      Module.removeRunDependency('bobblepip-start-packs');
      fetchNext();
    }).catch((error) => {
      console.warn('bobblepip: the game\'s data did not load', error);
      showFailure(() => {
        startPacksArrive = startPacks();
        awaitStartPacks();
      });
    });
  }

  // Packs fetched before the service worker served the page: it keeps them once it does.
  const unkept = [];
  function keepForOffline(url) {
    const workers = navigator.serviceWorker;
    if (!workers) return;
    unkept.push(url);
    if (workers.controller) workers.controller.postMessage({keepPacks: unkept.splice(0)});
  }
  if (navigator.serviceWorker) navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (unkept.length) navigator.serviceWorker.controller.postMessage({keepPacks: unkept.splice(0)});
  });

  // --- Once the game runs: one pack at a time, the asked-for ones first.

  function nextPack() {
    const open = [...packs.values()].filter((pack) => pack.state === 'waiting');
    const asked = open.find((pack) => pack.asked);
    if (asked || !titleShown) return asked;
    for (const when of ['later', 'title', 'last']) {
      const found = open.find((pack) => pack.entry.when === when);
      if (found) return found;
    }
    return undefined;
  }

  function fetchNext() {
    if (!fileSystemReady) return;
    for (let pack = nextPack(); pack && inFlight < (pack.asked ? MOST_AT_ONCE : 1); pack = nextPack()) fetchPack(pack);
  }

  function fetchPack(pack) {
    pack.state = 'fetching';
    ++inFlight;
    download(pack).then((bytes) => {
      unpack(pack, bytes);
      keepForOffline(pack.entry.url);
      Module.ccall('bp_web_files_arrived', null, [], []);
    }).catch((error) => {
      console.warn('bobblepip: ' + pack.entry.url + ' did not load', error);
      pack.state = 'failed';
      pack.failedAt = performance.now();
      if (!titleShown) showFailure(() => {
        pack.state = 'waiting';
        fetchNext();
      });
      else if (++pack.failures < LATER_ATTEMPTS) setTimeout(() => {
        if (pack.state === 'failed') pack.state = 'waiting';
        fetchNext();
      }, LATER_RETRY_MS * pack.failures);
    }).finally(() => {
      --inFlight;
      fetchNext();
    });
  }

  // A game that aborts while it starts (its wasm cut off, say) can only be loaded again.
  Module.onAbort = () => {
    if (!titleShown) showFailure(() => location.reload());
  };

  Module.instantiateWasm = (imports, receive) => {
    instantiate(imports, receive);
    return {};
  };
  (Module.preRun = Module.preRun || []).push(() => {
    Module.addRunDependency('bobblepip-start-packs');
    awaitStartPacks();
  });

  Module.bobblepipLoader = {
    // Whether `path` is still on its way; if so and `ask`, its pack comes next.
    arriving(path, ask) {
      const name = packOfFile.get(path);
      const pack = name && packs.get(name);
      if (!pack || pack.state === 'here') return false;
      if (!ask) return true;
      pack.asked = true;
      // Asked for again after it failed: tried again, though not more often than the retries.
      if (pack.state === 'failed' && performance.now() - pack.failedAt > LATER_RETRY_MS) pack.state = 'waiting';
      if (pack.state === 'waiting') fetchNext();
      return true;
    },
    // The game drew its title: the bar fills and goes, and the rest comes in the background.
    titleShown() {
      if (titleShown) return;
      titleShown = true;
      showProgress(1);
      view.classList.add('done');
      view.addEventListener('transitionend', () => view.remove(), {once: true});
      setTimeout(() => view.remove(), 1000);
      fetchNext();
    },
    // What tests and benchmarks read: each pack's state.
    packStates() {
      return Object.fromEntries([...packs.values()].map((pack) => [pack.entry.name, pack.state]));
    },
  };
})();
