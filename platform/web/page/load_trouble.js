// When the game cannot load (its data or wasm did not arrive whole, the network went away), the
// player is told so, in the game's language, with a button that tries again, instead of the
// start screen standing for ever. Once the game runs, its own notices take over.
'use strict';

(function () {
  // In language number order (0 Japanese, 1 English, 2 simplified Chinese, 3 traditional Chinese, 4 Korean).
  const TEXTS = [
    {code: 'ja', message: 'ゲームを読み込めませんでした。接続を確かめて、もう一度お試しください。', retry: 'もう一度'},
    {code: 'en', message: 'The game could not load. Check your connection and try again.', retry: 'Try again'},
    {code: 'zh-Hans', message: '游戏无法加载。请检查网络连接后重试。', retry: '重试'},
    {code: 'zh-Hant', message: '遊戲無法載入。請檢查網路連線後重試。', retry: '重試'},
    {code: 'ko', message: '게임을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요.', retry: '다시 시도'},
  ];
  let running = false;

  function savedLanguage() {
    try {
      const item = localStorage.getItem('bobblepip.save.LANGUAGE');  // "<type>|i|<number>"
      const number = item ? Number(item.split('|')[2]) : NaN;
      return TEXTS[number];
    } catch (error) {
      return undefined;
    }
  }

  function byCode(code) {
    code = (code || '').toLowerCase();
    if (code.startsWith('zh')) return TEXTS[/hant|tw|hk|mo/.test(code) ? 3 : 2];
    return TEXTS.find((texts) => code.startsWith(texts.code));
  }

  function texts() {
    return byCode(new URLSearchParams(location.search).get('lang')) || savedLanguage() ||
      byCode((navigator.languages || [navigator.language])[0]) || TEXTS[1];
  }

  function show(reason) {
    if (running || document.getElementById('load-trouble')) return;
    console.warn('bobblepip: the game could not load:', reason);
    const chosen = texts();
    const panel = document.createElement('div');
    panel.id = 'load-trouble';
    panel.setAttribute('role', 'alertdialog');
    panel.setAttribute('lang', chosen.code);
    const message = document.createElement('p');
    message.textContent = chosen.message;
    const retry = document.createElement('button');
    retry.type = 'button';
    retry.textContent = chosen.retry;
    retry.addEventListener('click', () => location.reload());
    panel.append(message, retry);
    document.body.appendChild(panel);
  }

  const started = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    running = true;
    if (started) return started.apply(this, arguments);
  };
  Module.onAbort = (what) => show(what);
  // The loader throws from the download's own handlers; nothing else reports it.
  window.addEventListener('error', (event) => show(event.message));
  window.addEventListener('unhandledrejection', (event) => show(event.reason));
})();
