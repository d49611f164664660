#!/usr/bin/python3
"""The web build in headless Chromium on a phone's viewport with touch, served with the API by
bobblepip-server --web-root on a loopback port: naming by tap and typing, flicks, a seeded
game to its end and a reload, the score on the server and in the leaderboard, screenshots in
every language, a hidden page, refused storage, the server going away, a slow network (the
loading view, the title before the rest, a part asked for first) and a failed load tried again.

    web_game_test.py SERVER_BINARY WEB_ROOT SCREENSHOT_DIR
"""
import asyncio
import http.server
import io
import json
import os
import socket
import sys
import threading
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import BOTTOM_SHIFT, PHONE, Browser, Server  # noqa: E402

CASE_SECONDS = 120
# A whole game on the server's seed takes as long as that game lasts: every move takes the board's
# own time (the service refuses faster play), so a long game on an unlucky seed plays for minutes.
PLAY_TO_THE_END_SECONDS = 540
LONG_CASE_SECONDS = 660
LANGUAGES = ['ja', 'en', 'zh-Hans', 'zh-Hant', 'ko']
NAME_SUFFIX = '\u3000\u3000'

# Where the game draws its controls, in its own 720 x 1280 design area (see the views' layouts).
NAME_FIELD = (360, 590)
NAME_OK = (360, 710)
START_PLAY = (360, 840)
START_RANKING = (360, 970)
START_BOOK = (360, 1075)
HOW_TO_PLAY_CLOSE = (360, 830)
BOARD_CENTRE = (360, 560)
BOARD_AREA = (100, 380, 620, 1000)
PUZZLE_TAB = (360 - 1.5 * 170, 1201 + BOTTOM_SHIFT)
PET_TAB = (360 - 0.5 * 170, 1201 + BOTTOM_SHIFT)
SETTINGS_TAB = (360 + 0.5 * 170, 1201 + BOTTOM_SHIFT)
VIBRATION_TOGGLE = (360 + 165, 640 - 300)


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


class RecordingService:
    """A stranger's service on another loopback port: lets any page call it (CORS), keeps every
    request it receives and refuses them all, as a service that only collects would."""

    def __init__(self):
        received = self.received = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def cors(self):
                self.send_header('Access-Control-Allow-Origin', '*')
                self.send_header('Access-Control-Allow-Headers', '*')
                self.send_header('Access-Control-Allow-Methods', 'GET, POST, PUT, DELETE')

            def do_OPTIONS(self):
                self.send_response(204)
                self.cors()
                self.end_headers()

            def answer(self):
                length = int(self.headers.get('Content-Length') or 0)
                received.append((self.command, self.path, self.rfile.read(length).decode('utf-8', 'replace')))
                body = b'{"error":{"code":"service_unavailable","message":"no"}}'
                self.send_response(503)
                self.cors()
                self.send_header('Content-Type', 'application/json')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = do_POST = do_PUT = do_DELETE = answer

        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d' % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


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


async def play_to_the_end(browser):
    """Turns the board with the arrow keys until the game ends, bounded in time: the server's
    seed is random, so is the game's length. Returns the state at the end."""
    deadline = time.monotonic() + PLAY_TO_THE_END_SECONDS
    presses = 0
    state = await browser.state()
    while not state['ended'] and time.monotonic() < deadline:
        await browser.key(*(('ArrowLeft', 37) if presses % 2 else ('ArrowRight', 39)))
        await asyncio.sleep(0.06)
        presses += 1
        if presses % 10 == 0:
            state = await browser.state()
    state = await browser.state()
    assert state['ended'], 'the game ended'
    return state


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
    state = await play_to_the_end(browser)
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


async def case_turned_phone_keeps_the_game(ctx, browser):
    """Turning the phone mid-game lays the game out on the new shape at once and asks, sideways, to
    be turned upright; the board and the score are what they were, and turned back the game plays on."""
    await browser.open(ctx.server.url + '/?seed=7&lang=en')
    await game_ready(browser)
    await settle(browser)
    await name_player(browser, 'Turner')
    await start_puzzle(browser)
    x, y = BOARD_CENTRE
    for i in range(3):
        await browser.flick(x - 150, y, x + 150, y) if i % 2 else await browser.flick(x + 150, y, x - 150, y)
        await asyncio.sleep(1.2)
    before = await browser.state()
    board_before = await browser.screenshot(canvas_box=BOARD_AREA, scale=0.5)
    portrait = before['canvas']
    assert portrait['height'] > 1280 and portrait['width'] == 720, 'a tall phone gets a tall canvas: %s' % portrait
    for width, height in ((844, 390), (PHONE['width'], PHONE['height'])):
        await browser.send('Emulation.setDeviceMetricsOverride', **dict(PHONE, width=width, height=height))
        await asyncio.sleep(0.5)
        state = await browser.state()
        canvas = state['canvas']
        assert abs(canvas['width'] / canvas['height'] - width / height) < 0.01, \
            'the canvas takes the %dx%d shape: %s' % (width, height, canvas)
        assert state['score'] == before['score'] and state['turnDegrees'] == before['turnDegrees'], (before, state)
        assert state['turnUpright'] == (width > height), 'sideways asks to turn upright: %s' % state
        if width > height:
            await browser.screenshot(os.path.join(ctx.shots, 'turned-phone.png'))
    await asyncio.sleep(0.5)
    board_after = await browser.screenshot(canvas_box=BOARD_AREA, scale=0.5)
    assert share_changed(board_before, board_after) < 0.01, 'the board is as it was'
    await browser.flick(x + 150, y, x - 150, y)
    await asyncio.sleep(1.2)
    assert (await browser.state())['turnDegrees'] != before['turnDegrees'], 'the game plays on'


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
    """The browser's window minimised 50 ms after a flick, for three seconds: no steps and no sound
    while hidden; shown again, the sound plays on and the flick's animation goes on from where it
    stood, since hidden time is never animation time (nor is the idle wait before the flick)."""
    await browser.open(ctx.server.url + '/?seed=3&lang=en')
    await game_ready(browser)
    await settle(browser)
    await name_player(browser, 'Hide')
    await start_puzzle(browser)
    x, y = BOARD_CENTRE
    for attempt in range(3):
        await asyncio.sleep(1.5)  # idle, as a player thinks
        await browser.flick(x - 150, y, x + 150, y)
        await asyncio.sleep(0.05)
        await browser.set_window_state('minimized')
        before = await browser.state()
        assert await browser.evaluate('document.visibilityState') == 'hidden'
        await asyncio.sleep(3.0)
        hidden = await browser.state()
        sound_hidden = await browser.evaluate('Module.bobblepipAudio.context.state')
        await browser.set_window_state('normal')
        shown = await browser.state()
        if before['animating']:
            break  # a slow machine finished the move before the window went: once more
    assert before['animating'], 'the window went while the flick was moving the board'
    assert hidden['steps'] - before['steps'] <= 1, 'no steps while hidden: %s -> %s' % (before['steps'], hidden['steps'])
    assert sound_hidden == 'suspended', 'the sound pauses while hidden: %s' % sound_hidden
    await browser.wait_for('Module.bobblepipAudio.context.state == "running"', 5)
    assert shown['animating'], 'the move goes on after the window comes back, not ended by the hidden time'
    await browser.wait_for('!JSON.parse(Module.bobblepipState()).animating', 5, interval=0.05)
    after = await browser.state()
    assert after['steps'] > hidden['steps'], 'steps again once shown'
    assert after['longestStep'] < 0.5, 'no step of the hidden or idle time: %s s' % after['longestStep']
    assert after['backendPending'] == 0 and after['loggedIn'], after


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
    login fails and the player is told once that the game is offline; the game plays on a local
    seed and the leaderboard shows the offline notice."""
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
    await browser.wait_for('JSON.parse(Module.bobblepipState()).waitingText == "You\'re offline"', 5, interval=0.05)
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
    assert not (await browser.state())['verifiedGame'], 'offline, the game plays on a local seed'


async def case_result_sent_after_the_server_is_back(ctx, browser):
    """A verified game whose result cannot be sent at its end (the server went away during it)
    is kept in the browser's storage and reaches the leaderboard, verified, once the server is
    back and the page is opened again."""
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    await name_player(browser, 'Later')
    await start_puzzle(browser)
    game_id = (await browser.state())['verifiedGame']
    assert game_id, 'the server issued the game'
    await browser.wait_for('navigator.serviceWorker.controller !== null || '
                           'navigator.serviceWorker.ready.then(() => true)', 20)
    gone = ctx.server
    gone.stop()
    state = await play_to_the_end(browser)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).backendPending == 0', 20)
    kept = await browser.evaluate('localStorage.getItem("bobblepip.save.unsentResultGameId")')
    assert kept and kept.endswith(game_id.encode().hex()), 'the result waits in the save: %s' % kept

    ctx.start_server(data_dir=gone.data_dir, port=gone.port)
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).backendPending == 0', 20)
    ticket = ctx.server.post_json('/v1/auth/custom-id', {'custom_id': 'webtestverifier', 'create_account': True})['session_ticket']
    entries = ctx.server.get_json('/v1/leaderboards/Mobile_Ranking?start=0&max=100', ticket)['entries']
    mine = [e for e in entries if e['display_name'] == 'Later' + NAME_SUFFIX]
    assert mine and mine[0]['value'] == state['score'] and mine[0]['verified'] and mine[0]['game_id'] == game_id, \
        'the score %d arrived verified as game %s: %s' % (state['score'], game_id, entries)


async def case_silent_server(ctx, browser):
    """?server= names a service that takes the connection and never answers: the login ends in
    the ten-second time-out, exactly once, and the game plays offline after a brief notice."""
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
        assert state['backendPending'] == 0 and state['waitingText'] == "You're offline", 'told once: %s' % state
        await browser.wait_for('!JSON.parse(Module.bobblepipState()).waitingShown', 3, interval=0.1)
    finally:
        silent.close()


async def case_other_server_gets_no_account(ctx, browser):
    """A link with ?server= of another service: that service never sees the custom ID kept for the
    page's own service (it gets a fresh account of its own), and the own save is left as it was."""
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    assert (await browser.state())['loggedIn']
    own_id = bytes.fromhex(await browser.evaluate('localStorage.getItem("bobblepip.pref.CUSTOM_ID_SAVE_KEY")')).decode()
    assert len(own_id) == 32, own_id
    stranger = RecordingService()
    try:
        for server in (stranger.url, stranger.url + '/'):
            await browser.open(ctx.server.url + '/?lang=en&server=' + server)
            await game_ready(browser)
            await browser.wait_for('JSON.parse(Module.bobblepipState()).loginFailed', 20)
        logins = [json.loads(body) for method, path, body in stranger.received if path == '/v1/auth/custom-id']
        assert logins, 'the page logged in at the other service: %s' % stranger.received
        assert not any(own_id in body for _, _, body in stranger.received), \
            'the own custom ID went to another service: %s' % stranger.received
        assert all(login['create_account'] for login in logins), logins
    finally:
        stranger.close()
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    assert bytes.fromhex(await browser.evaluate('localStorage.getItem("bobblepip.pref.CUSTOM_ID_SAVE_KEY")')).decode() == own_id
    assert (await browser.state())['loggedIn']


async def case_phone_page(ctx, browser):
    """The page as a phone's browser treats it: installable (its manifest, icons and service
    worker pass the browser's own check), and drags, pinches, wheels and long presses neither
    scroll, zoom nor select anything."""
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    await browser.wait_for('navigator.serviceWorker.ready.then(() => true)', 20)
    manifest = await browser.send('Page.getAppManifest')
    assert not manifest.get('errors'), manifest
    parsed = json.loads(manifest['data'])
    assert parsed['name'] == 'Bobblepip' and parsed['display'] == 'standalone', parsed
    for icon in parsed['icons']:
        size = int(icon['sizes'].split('x')[0])
        head = await browser.evaluate('fetch("%s").then(r => r.arrayBuffer()).then(b => Array.from(new Uint8Array(b, 0, 24)))'
                                      % icon['src'])
        assert bytes(head[:8]) == b'\x89PNG\r\n\x1a\n' and int.from_bytes(bytes(head[16:20]), 'big') == size, icon
    errors = (await browser.send('Page.getInstallabilityErrors'))['installabilityErrors']
    assert not errors, 'the browser would not offer to install the page: %s' % errors

    px, py = browser.page_point(*BOARD_CENTRE)
    await browser.touch('touchStart', [(px, py)])
    for i in range(1, 8):
        await browser.touch('touchMove', [(px, py - 60 * i)])
    await browser.touch('touchEnd', [])
    await browser.send('Input.dispatchMouseEvent', type='mouseWheel', x=px, y=py, deltaX=0, deltaY=800)
    await browser.send('Input.synthesizePinchGesture', x=px, y=py, scaleFactor=2.5, gestureSourceType='touch')
    await browser.send('Input.synthesizeTapGesture', x=px, y=py, duration=1200, tapCount=1, gestureSourceType='touch')
    await asyncio.sleep(0.3)
    page = await browser.evaluate(
        '({scrollX: window.scrollX, scrollY: window.scrollY, zoom: visualViewport.scale,'
        ' top: document.scrollingElement.scrollTop, selected: String(window.getSelection()),'
        ' menuRefused: !document.dispatchEvent(new MouseEvent("contextmenu", {bubbles: true, cancelable: true}))})')
    assert page == {'scrollX': 0, 'scrollY': 0, 'zoom': 1, 'top': 0, 'selected': '', 'menuRefused': True}, page


async def case_name_while_composing(ctx, browser):
    """A phone keyboard's input method: the name field shows the text being composed, underlined,
    and takes the text once it is committed."""
    await browser.open(ctx.server.url + '/?lang=ko')
    await game_ready(browser)
    await settle(browser)
    await browser.tap(*NAME_FIELD)
    await browser.wait_for('document.activeElement && document.activeElement.id == "text-entry"', 5)
    await browser.send('Input.imeSetComposition', text='토', selectionStart=1, selectionEnd=1)
    await browser.send('Input.imeSetComposition', text='토끼', selectionStart=2, selectionEnd=2)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).nameFieldShows == "<u>토끼</u>|"', 5, interval=0.05)
    await asyncio.sleep(0.3)
    await browser.screenshot(os.path.join(ctx.shots, 'name-composing.png'), canvas_box=(100, 500, 620, 680), scale=2)
    await browser.type_text('토끼')
    await browser.wait_for('JSON.parse(Module.bobblepipState()).nameFieldShows == "토끼|"', 5, interval=0.05)
    await browser.tap(*NAME_OK)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).userName == "토끼\u3000\u3000"', 10)


async def case_back_closes_before_leaving(ctx, browser):
    """The browser's back closes what the game has open, one at a time (the book, then a title
    page other than the first), and only then leaves the game."""
    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    await name_player(browser, 'Back')
    await browser.evaluate('window.samePage = true')
    await browser.tap(*START_BOOK)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).listNodes > 0', 5)
    await asyncio.sleep(0.5)
    await browser.go_back()
    await browser.wait_for('JSON.parse(Module.bobblepipState()).listNodes == 0', 5)
    await browser.tap(*SETTINGS_TAB)
    await browser.wait_for('JSON.parse(Module.bobblepipState()).titlePage == 2', 5)
    await asyncio.sleep(0.5)
    await browser.go_back()
    await browser.wait_for('JSON.parse(Module.bobblepipState()).titlePage == 0', 5)
    assert await browser.evaluate('window.samePage === true'), 'the game stayed while back closed its views'
    await asyncio.sleep(0.5)
    await browser.go_back()
    await browser.wait_for('location.href == "about:blank"', 10)


async def case_vibration(ctx, browser):
    """Merges are felt through navigator.vibrate (a stub records them); the settings page turns
    it off, and then nothing vibrates."""
    await browser.send('Page.addScriptToEvaluateOnNewDocument', source='''
        window.vibrations = [];
        navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };''')

    async def flicks_felt(count):
        await browser.open(ctx.server.url + '/?seed=21&lang=en&demo=board')
        await browser.wait_for('(s => s.gameStarted && !s.animating)(JSON.parse(Module.bobblepipState()))', 30)
        x, y = BOARD_CENTRE
        for i in range(count):
            if (await browser.state())['ended']:
                break
            await browser.flick(x + 150 * (1 if i % 2 else -1), y, x - 150 * (1 if i % 2 else -1), y)
            await browser.wait_for('!JSON.parse(Module.bobblepipState()).animating', 10, interval=0.05)
        return await browser.evaluate('window.vibrations')

    felt = await flicks_felt(6)
    assert felt and all(isinstance(ms, int) and 0 < ms <= 200 for ms in felt), 'merges vibrate: %s' % felt

    await browser.open(ctx.server.url + '/?lang=en')
    await game_ready(browser)
    await settle(browser)
    if (await browser.state())['nameEntryShown']:
        await name_player(browser, 'Buzz')
    await browser.tap(*SETTINGS_TAB)
    await asyncio.sleep(1.2)
    await browser.screenshot(os.path.join(ctx.shots, 'settings-vibration-on.png'))
    await browser.tap(*VIBRATION_TOGGLE)
    await browser.wait_for('localStorage.getItem("bobblepip.save.vibration") == "bool|i|0"', 5)
    await asyncio.sleep(0.3)
    await browser.screenshot(os.path.join(ctx.shots, 'settings-vibration-off.png'))
    assert await flicks_felt(6) == [], 'nothing vibrates once it is turned off'


async def case_sound_starts_at_the_first_touch(ctx, _):
    """As on a phone, the browser holds sound back until a gesture: the first touch starts it."""
    browser = await Browser(autoplay=False).start()
    try:
        await browser.open(ctx.server.url + '/?lang=en')
        await game_ready(browser)
        await settle(browser)
        assert await browser.evaluate('Module.bobblepipAudio.context.state') == 'suspended'
        await browser.tap(360, 300)
        await browser.wait_for('Module.bobblepipAudio.context.state == "running"', 5)
    finally:
        await browser.close()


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
    """A pack the title needs does not arrive: the loading view says so, in the page's language,
    and offers a retry, which brings the title once the network is back."""
    await browser.send('Network.setBypassServiceWorker', bypass=True)
    await browser.send('Network.setBlockedURLs', urls=['*bobblepip-start.data'])
    await browser.open(ctx.server.url + '/?lang=ja')
    await browser.wait_for('!document.querySelector(".loading-retry").hidden', 30)
    text = await browser.evaluate('document.getElementById("loading").innerText')
    assert 'ゲームを読み込めませんでした' in text, text
    await browser.screenshot(os.path.join(ctx.shots, 'loading-failed.png'))
    assert not (await browser.evaluate('!!(window.Module && Module.calledRun)')), 'the game waits for its data'
    await browser.send('Network.setBlockedURLs', urls=[])
    box = await browser.evaluate('(r => [r.x + r.width / 2, r.y + r.height / 2])('
                                 'document.querySelector(".loading-retry").getBoundingClientRect())')
    await browser.send('Input.dispatchMouseEvent', type='mousePressed', x=box[0], y=box[1], button='left', clickCount=1)
    await browser.send('Input.dispatchMouseEvent', type='mouseReleased', x=box[0], y=box[1], button='left', clickCount=1)
    await game_ready(browser)
    await settle(browser)


LONG_CASES = [case_name_and_flicks, case_result_sent_after_the_server_is_back]
CASES = [case_name_and_flicks, case_seeded_game_survives_reload, case_turned_phone_keeps_the_game, case_screenshots,
         case_hidden_page, case_refused_storage, case_silent_server, case_other_server_gets_no_account,
         case_phone_page, case_name_while_composing, case_back_closes_before_leaving, case_vibration,
         case_sound_starts_at_the_first_touch, case_server_gone, case_result_sent_after_the_server_is_back,
         case_slow_network, case_loading_fails_and_is_tried_again]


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
