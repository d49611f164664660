#!/usr/bin/python3
"""The web build in headless Chromium on a phone's viewport with touch, served with the API by
bobblepip-server --web-root on a loopback port: naming by tap and typing, flicks, a seeded
game to its end and a reload, the score on the server and in the leaderboard, screenshots in
every language, a hidden page, refused storage, the server going away, a slow network (the
loading view, the title before the rest, a part asked for first) and a failed load tried again.

    web_game_test.py SERVER_BINARY WEB_ROOT SCREENSHOT_DIR
"""
import asyncio
import io
import json
import os
import socket
import sys
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Server  # noqa: E402

CASE_SECONDS = 120
# A whole game on the server's seed takes as long as that game lasts.
PLAY_TO_THE_END_SECONDS = 200
LONG_CASE_SECONDS = 320
LANGUAGES = ['ja', 'en', 'zh-Hans', 'zh-Hant', 'ko']
NAME_SUFFIX = '\u3000\u3000'

# Where the game draws its controls, in its own 720 x 1280 canvas (see the views' layouts).
NAME_FIELD = (360, 590)
NAME_OK = (360, 710)
START_PLAY = (360, 840)
START_RANKING = (360, 970)
START_BOOK = (360, 1075)
HOW_TO_PLAY_CLOSE = (360, 830)
BOARD_CENTRE = (360, 560)
BOARD_AREA = (100, 380, 620, 1000)
PUZZLE_TAB = (360 - 1.5 * 170, 1201)
PET_TAB = (360 - 0.5 * 170, 1201)
SETTINGS_TAB = (360 + 0.5 * 170, 1201)


def png_pixels(data):
    """Decodes the screenshots Chromium makes (8-bit RGB or RGBA, not interlaced)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, chunks, width = 8, [], 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], 'big')
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = int.from_bytes(body[:4], 'big'), int.from_bytes(body[4:8], 'big'), body[8], body[9]
            channels = {2: 3, 6: 4}[colour]
        elif kind == b'IDAT':
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + best) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def share_changed(before, after):
    """Share of pixels that differ between two screenshots of one size."""
    w, h, c, a = png_pixels(before)
    _, _, _, b = png_pixels(after)
    changed = 0
    for y in range(h):
        for x in range(w):
            pa, pb = a[y][x * c:x * c + 3], b[y][x * c:x * c + 3]
            changed += any(abs(p - q) > 24 for p, q in zip(pa, pb))
    return changed / (w * h)


class Context:
    def __init__(self, server_binary, web_root, shots):
        self.server_binary, self.web_root, self.shots = server_binary, web_root, shots
        self.server = None

    def start_server(self, data_dir=None, port=None):
        self.server = Server(self.server_binary, self.web_root, port=port, data_dir=data_dir).start()
        return self.server


async def game_ready(browser, timeout=40):
    await browser.wait_for('window.Module && Module.bobblepipState && JSON.parse(Module.bobblepipState()).titleShownAt > 0',
                           timeout)


async def settle(browser, timeout=20):
    """Until the login has answered and the waiting view has gone (it keeps taps while it goes)."""
    await browser.wait_for('(s => s.backendPending == 0 && !s.waitingOnScreen)(JSON.parse(Module.bobblepipState()))',
                           timeout)


async def name_player(browser, name):
    await browser.tap(*NAME_FIELD)
    await browser.wait_for('document.activeElement && document.activeElement.id == "text-entry"', 5)
    await browser.type_text(name)
    await asyncio.sleep(0.2)
    await browser.tap(*NAME_OK)
    await browser.wait_for('!JSON.parse(Module.bobblepipState()).nameEntryShown', 10)
    await asyncio.sleep(1.2)  # the title page slides in


async def start_puzzle(browser):
    await browser.tap(*START_PLAY)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).gameStarted', 10)
    await asyncio.sleep(1.0)
    await browser.tap(*HOW_TO_PLAY_CLOSE)
    await asyncio.sleep(0.8)


async def case_name_and_flicks(ctx, browser):
    """A first name by tapping and typing; each flick changes the board once and the score rises;
    the game, issued by the server, played on to its end with the arrow keys (moves reserved
    before others finish) arrives verified on the leaderboard with the score it ended on."""
    await browser.open(ctx.server.url + '/?seed=11&lang=en')
    await game_ready(browser)
    await settle(browser)
    assert (await browser.state())['nameEntryShown'], 'a first run asks for a name'
    await name_player(browser, 'Pipすし')
    assert (await browser.state())['userName'] == 'Pipすし' + NAME_SUFFIX
    await start_puzzle(browser)
    scores = []
    for i in range(12):
        before = await browser.screenshot(canvas_box=BOARD_AREA, scale=0.5)
        turn = (await browser.state())['turnDegrees']
        x, y = BOARD_CENTRE
        if i % 2:
            await browser.flick(x + 150, y, x - 150, y)
        else:
            await browser.flick(x - 150, y, x + 150, y)
        await asyncio.sleep(1.2)
        state = await browser.state()
        assert abs(state['turnDegrees'] - turn) == 90, 'one flick turns the board once, touch and mouse together ' \
            '(%d -> %d degrees)' % (turn, state['turnDegrees'])
        after = await browser.screenshot(canvas_box=BOARD_AREA, scale=0.5)
        assert share_changed(before, after) > 0.02, 'flick %d changed nothing on the board' % i
        scores.append(state['score'])
        if state['ended']:
            break  # the server's seed gave a short game
    await browser.screenshot(os.path.join(ctx.shots, 'puzzle.png'))
    assert scores[-1] > 0 and scores == sorted(scores), 'the score rose: %s' % scores

    game_id = (await browser.state())['verifiedGame']
    assert game_id, 'the server issued the game'
    # Played on until it ends, bounded in time: the server's seed is random, so is the game's length.
    deadline = time.monotonic() + PLAY_TO_THE_END_SECONDS
    presses = 0
    while not state['ended'] and time.monotonic() < deadline:
        await browser.key(*(('ArrowLeft', 37) if presses % 2 else ('ArrowRight', 39)))
        await asyncio.sleep(0.06)
        presses += 1
        if presses % 10 == 0:
            state = await browser.state()
    state = await browser.state()
    assert state['ended'], 'the game ended'
    await browser.wait_for('JSON.parse(Module.bobblepipState()).backendPending == 0', 20)
    ticket = ctx.server.post_json('/v1/auth/custom-id', {'custom_id': 'webtestverifier', 'create_account': True})['session_ticket']
    entries = ctx.server.get_json('/v1/leaderboards/Mobile_Ranking?start=0&max=100', ticket)['entries']
    mine = [e for e in entries if e['display_name'] == 'Pipすし' + NAME_SUFFIX]
    assert mine and mine[0]['value'] == state['score'] and mine[0]['verified'] and mine[0]['game_id'] == game_id, \
        'the score %d arrived verified as game %s: %s' % (state['score'], game_id, entries)
    replay = ctx.server.get_json('/v1/games/%s/replay' % game_id, ticket)
    assert replay['score'] == state['score'] and replay['transcript'].startswith('1:b'), replay


async def case_seeded_game_survives_reload(ctx, browser):
    """A seeded game played to its end; after a reload the best score and the reached sushi stay,
    the server has the score and the leaderboard view shows it."""
    await browser.open(ctx.server.url + '/?seed=5&lang=en&demo=1')
    await game_ready(browser)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).ended', 90, interval=0.5)
    state = await browser.state()
    best = state['highScore']
    assert best > 0 and best == state['score'], state
    reached = await browser.evaluate('localStorage.getItem("bobblepip.save.getNigiri_")')
    assert reached and '|t|' in reached and '31' in reached.split('|')[2], 'reached sushi are saved: %s' % reached
    await browser.wait_for('JSON.parse(Module.bobblepipState()).backendPending == 0', 20)

    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    state = await browser.state()
    assert state['highScore'] == best, 'best score after the reload: %s' % state
    assert await browser.evaluate('localStorage.getItem("bobblepip.save.getNigiri_")') == reached

    # The server ranks it, and the game's own leaderboard view lists it.
    ticket = ctx.server.post_json('/v1/auth/custom-id', {'custom_id': 'webtestreader', 'create_account': True})['session_ticket']
    entries = ctx.server.get_json('/v1/leaderboards/Mobile_Ranking?start=0&max=100', ticket)['entries']
    assert any(e['value'] == best for e in entries), 'the score reached the server: %s' % entries
    if state['nameEntryShown']:
        await name_player(browser, 'Reload')
    await browser.tap(*START_RANKING)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).rankingRows.length > 0', 15)
    rows = (await browser.state())['rankingRows']
    assert any(str(format(best, ',')) in row['points'] for row in rows), 'the leaderboard view shows %d: %s' % (best, rows)
    await asyncio.sleep(0.8)
    await browser.screenshot(os.path.join(ctx.shots, 'leaderboard.png'))


async def case_screenshots(ctx, browser):
    """The title in every language, the pet room and the book, for a look."""
    for language in LANGUAGES:
        await browser.open(ctx.server.url + '/?lang=' + language)
        await game_ready(browser)
        await settle(browser)
        await asyncio.sleep(0.8)
        await browser.screenshot(os.path.join(ctx.shots, 'title-%s.png' % language))
    # Characters outside the shipped fonts (a rare hanzi, one beyond the BMP) keep their place.
    rare = '토끼龘𠮷'
    await name_player(browser, rare)
    assert (await browser.state())['userName'] == rare + NAME_SUFFIX
    await browser.tap(*SETTINGS_TAB)
    await asyncio.sleep(1.2)
    await browser.screenshot(os.path.join(ctx.shots, 'settings-rare-name.png'))
    await browser.tap(*PUZZLE_TAB)
    await asyncio.sleep(1.2)
    await browser.tap(*START_BOOK)
    await asyncio.sleep(1.0)
    assert (await browser.state())['listNodes'] > 0, 'the book lists its entries'
    await browser.screenshot(os.path.join(ctx.shots, 'book.png'))
    await browser.open(ctx.server.url + '/?lang=ja')
    await game_ready(browser)
    await settle(browser)
    await asyncio.sleep(1.0)
    await browser.tap(*PET_TAB)
    await asyncio.sleep(1.2)
    state = await browser.state()
    assert state['titlePage'] == 1, state
    await browser.screenshot(os.path.join(ctx.shots, 'pet-room.png'))


async def case_hidden_page(ctx, browser):
    """A hidden page runs no steps; shown again it goes on without jumping by the hidden time,
    and the answer that arrived meanwhile is delivered."""
    await browser.open(ctx.server.url + '/?seed=3&lang=en&demo=1')
    await game_ready(browser)
    await asyncio.sleep(1.0)
    await browser.evaluate('''(() => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
        document.dispatchEvent(new Event('visibilitychange'));
        return true; })()''')
    await asyncio.sleep(0.3)
    before = await browser.state()
    await asyncio.sleep(3.0)
    hidden = await browser.state()
    assert hidden['steps'] == before['steps'], 'no steps while hidden: %s -> %s' % (before['steps'], hidden['steps'])
    await browser.evaluate('''(() => {
        delete document.hidden; delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
        return true; })()''')
    await asyncio.sleep(1.0)
    shown = await browser.state()
    assert shown['steps'] > hidden['steps'], 'steps again once shown'
    # The hidden 3 s would show as one step at the 1 s cap; a starved frame under load may be long.
    assert shown['longestStep'] < 1.0, 'no step of the hidden time: %s' % shown['longestStep']
    assert shown['backendPending'] == 0 and shown['loggedIn'], shown


async def case_refused_storage(ctx, browser):
    """Storage the browser refuses: a clear notice, the game plays on, nothing half written."""
    await browser.send('Page.addScriptToEvaluateOnNewDocument', source='''
        Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };''')
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).waitingText.includes("refused to save")', 15)
    assert await browser.evaluate('localStorage.length') == 0
    await settle(browser)
    await name_player(browser, 'NoSave')
    await browser.tap(*START_PLAY)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).gameStarted', 10)


async def case_server_gone(ctx, browser):
    """The server turned off after the first visit: the page starts from the service worker, the
    login fails, the game plays offline and the leaderboard shows the offline notice."""
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    await browser.wait_for('navigator.serviceWorker.controller !== null || '
                           'navigator.serviceWorker.ready.then(() => true)', 20)
    await asyncio.sleep(1.0)
    ctx.server.stop()
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).loginFailed', 30)
    await settle(browser)
    state = await browser.state()
    if state['nameEntryShown']:
        await name_player(browser, 'Offline')
    await browser.tap(*START_RANKING)
    await browser.wait_for('(s => s.waitingShown && s.waitingText.length > 0)(JSON.parse(Module.bobblepipState()))', 5,
                           interval=0.05)
    notice = (await browser.state())['waitingText']
    await browser.screenshot(os.path.join(ctx.shots, 'offline-notice.png'))
    assert 'Loading' not in notice, notice
    await asyncio.sleep(1.0)  # the notice goes after half a second
    await browser.tap(360, 1150)  # the leaderboard's close button
    await asyncio.sleep(1.0)
    await browser.tap(*START_PLAY)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).gameStarted', 10)


async def case_silent_server(ctx, browser):
    """?server= names a service that takes the connection and never answers: the login ends in
    the ten-second time-out, exactly once, and the game plays offline."""
    silent = socket.socket()
    silent.bind(('127.0.0.1', 0))
    silent.listen(16)
    try:
        started = time.monotonic()
        await browser.open(ctx.server.url + '/?lang=en&server=http://127.0.0.1:%d' % silent.getsockname()[1])
        await game_ready(browser)
        await browser.wait_for('JSON.parse(Module.bobblepipState()).loginFailed', 20, interval=0.2)
        waited = time.monotonic() - started
        state = await browser.state()
        assert 9 <= waited <= 15, 'the login waited %.1f s' % waited
        assert state['backendPending'] == 0 and not state['waitingShown'], state
    finally:
        silent.close()


class HeldPacks:
    """Lets the packs the title needs through and holds the others (in the order the page asks
    for them) until released, through the DevTools protocol's request interception."""

    def __init__(self, browser):
        self.browser, self.order, self.held, self.releasing = browser, [], {}, False
        self.task = None

    @staticmethod
    def for_the_title(name):
        return name.startswith(('bobblepip-start.', 'bobblepip-lang-', 'bobblepip-font-'))

    async def start(self):
        await self.browser.send('Fetch.enable', patterns=[{'urlPattern': '*bobblepip-*.data'}])
        self.task = asyncio.create_task(self._watch())

    async def _watch(self):
        seen = 0
        while True:
            events = self.browser.events
            seen = min(seen, len(events))  # a navigation empties the list
            while seen < len(events):
                event = events[seen]
                seen += 1
                if event['method'] != 'Fetch.requestPaused':
                    continue
                name = event['params']['request']['url'].rsplit('/', 1)[1]
                self.order.append(name)
                if self.releasing or self.for_the_title(name):
                    await self.browser.send('Fetch.continueRequest', requestId=event['params']['requestId'])
                else:
                    self.held[name] = event['params']['requestId']
            await asyncio.sleep(0.02)

    async def release(self, name=None):
        """One held pack, or (without a name) every pack from now on."""
        if name is None:
            self.releasing = True
        for held in [name] if name else list(self.held):
            await self.browser.send('Fetch.continueRequest', requestId=self.held.pop(held))

    def stop(self):
        self.task.cancel()


async def case_slow_network(ctx, browser):
    """On a slow network the loading view shows its progress; the title comes while the
    background packs are still on their way; the pet room, opened before its pack, brings that
    pack at once (before the next in line) and draws it once it is in."""
    await browser.send('Network.setBypassServiceWorker', bypass=True)
    await browser.send('Network.emulateNetworkConditions', offline=False, latency=150,
                       downloadThroughput=500_000, uploadThroughput=100_000)
    packs = HeldPacks(browser)
    await packs.start()
    try:
        await browser.open(ctx.server.url + '/?lang=ja')
        await browser.wait_for('(f => f && parseFloat(f.style.width) > 10)(document.querySelector(".loading-fill"))',
                               30, interval=0.05)
        await browser.screenshot(os.path.join(ctx.shots, 'loading.png'))
        await game_ready(browser, 60)
        states = await browser.evaluate('Module.bobblepipLoader.packStates()')
        assert states['start'] == states['lang-ja'] == states['font-jp'] == 'here', states
        assert states['puzzle'] == 'fetching' and states['pet'] == 'waiting', 'the title came before the rest: %s' % states
        await browser.wait_for('!document.getElementById("loading")', 5)
        await settle(browser)
        await name_player(browser, 'Slow')
        await browser.screenshot(os.path.join(ctx.shots, 'title-before-the-rest.png'))

        await browser.tap(*PET_TAB)
        await asyncio.sleep(1.2)
        assert (await browser.state())['titlePage'] == 1
        before = await browser.screenshot(scale=0.5, canvas_box=(0, 0, 720, 1100))
        # Asked for, it comes beside the background pack on its way, before the next in line.
        await browser.wait_for('Module.bobblepipLoader.packStates().pet == "fetching"', 5, interval=0.05)
        assert 'bobblepip-sounds.data' not in packs.order, packs.order
        assert await browser.evaluate('!document.getElementById("fetching").hidden'), 'a bar shows what the room waits on'
        await browser.screenshot(os.path.join(ctx.shots, 'pet-room-waiting-for-its-pack.png'))
        await packs.release()
        await browser.wait_for('Module.bobblepipLoader.packStates().pet == "here"', 60, interval=0.05)
        await browser.wait_for('document.getElementById("fetching").hidden', 5)
        await asyncio.sleep(0.5)
        after = await browser.screenshot(scale=0.5, canvas_box=(0, 0, 720, 1100))
        assert share_changed(before, after) > 0.05, 'the pet room drew its pictures once they arrived'
        await browser.screenshot(os.path.join(ctx.shots, 'pet-room-after-its-pack.png'))
    finally:
        packs.stop()


async def case_loading_fails_and_is_tried_again(ctx, browser):
    """A pack the title needs does not arrive: the loading view says so and offers a retry, which
    brings the title once the network is back."""
    await browser.send('Network.setBypassServiceWorker', bypass=True)
    await browser.send('Network.setBlockedURLs', urls=['*bobblepip-start.data'])
    await browser.open(ctx.server.url + '/?lang=en')
    await browser.wait_for('!document.querySelector(".loading-retry").hidden', 30)
    await browser.screenshot(os.path.join(ctx.shots, 'loading-failed.png'))
    assert not (await browser.evaluate('!!(window.Module && Module.calledRun)')), 'the game waits for its data'
    await browser.send('Network.setBlockedURLs', urls=[])
    box = await browser.evaluate('(r => [r.x + r.width / 2, r.y + r.height / 2])('
                                 'document.querySelector(".loading-retry").getBoundingClientRect())')
    await browser.send('Input.dispatchMouseEvent', type='mousePressed', x=box[0], y=box[1], button='left', clickCount=1)
    await browser.send('Input.dispatchMouseEvent', type='mouseReleased', x=box[0], y=box[1], button='left', clickCount=1)
    await game_ready(browser)
    await settle(browser)


LONG_CASES = [case_name_and_flicks]
CASES = [case_name_and_flicks, case_seeded_game_survives_reload, case_screenshots, case_hidden_page,
         case_refused_storage, case_silent_server, case_server_gone, case_slow_network,
         case_loading_fails_and_is_tried_again]


async def run_case(ctx, case):
    ctx.start_server()
    browser = await Browser().start()
    try:
        await asyncio.wait_for(case(ctx, browser), LONG_CASE_SECONDS if case in LONG_CASES else CASE_SECONDS)
    finally:
        await browser.close()
        ctx.server.stop()


def main():
    server_binary, web_root, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    ctx = Context(server_binary, web_root, shots)
    only = sys.argv[4:]
    passed = failed = 0
    for case in CASES:
        if only and case.__name__ not in only:
            continue
        started = time.monotonic()
        try:
            asyncio.run(run_case(ctx, case))
            passed += 1
            print('PASS %s (%.1f s)' % (case.__name__, time.monotonic() - started), flush=True)
        except Exception:  # noqa: BLE001 - every failure is reported and counted
            failed += 1
            print('FAIL %s (%.1f s)' % (case.__name__, time.monotonic() - started), flush=True)
            traceback.print_exc()
    print('%d passed, %d failed' % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
