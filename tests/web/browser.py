"""A headless Chromium driven over the DevTools protocol (Debian's chromium and
python3-websockets), with a phone's viewport and touch: what the web tests and benchmarks
share. Nothing here downloads a browser."""
import asyncio
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request

import websockets

PHONE = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}
# The game lays its controls out in a 720 x 1280 design area in the middle of the canvas, which
# takes the phone's taller shape; the tab bar keeps to the canvas's bottom edge, this far below.
BOTTOM_SHIFT = (PHONE['height'] * 720 / PHONE['width'] - 1280) / 2


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    """bobblepip-server serving a web root on a loopback port, with a database of its own."""

    def __init__(self, binary, web_root, port=None, data_dir=None):
        self.binary, self.web_root = binary, web_root
        self.port = port or free_port()
        self.data_dir = data_dir or tempfile.mkdtemp(prefix='bobblepip-web-server-')
        self.process = None

    @property
    def url(self):
        return 'http://127.0.0.1:%d' % self.port

    def start(self):
        env = dict(os.environ, BOBBLEPIP_SECRET='web-test-secret-' + 'x' * 32)
        # Every browser context is a new player from 127.0.0.1: the rate limits are off.
        settings = os.path.join(self.data_dir, 'settings.json')
        with open(settings, 'w') as out:
            json.dump({'rate_limit': {'accounts_per_client_per_minute': 0, 'per_client_per_minute': 0,
                                      'per_player_per_minute': 0}}, out)
        self.process = subprocess.Popen(
            [self.binary, '--listen', '127.0.0.1:%d' % self.port, '--data-dir', self.data_dir, '--config', settings,
             '--web-root', self.web_root], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen(self.url + '/healthz', timeout=1) as answer:
                    if answer.status == 200:
                        return self
            except OSError:
                time.sleep(0.05)
        raise RuntimeError('bobblepip-server did not start on ' + self.url)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def get_json(self, path, ticket=None):
        request = urllib.request.Request(self.url + path)
        if ticket:
            request.add_header('Authorization', 'Bearer ' + ticket)
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.loads(answer.read())

    def post_json(self, path, body):
        request = urllib.request.Request(self.url + path, data=json.dumps(body).encode(), method='POST',
                                         headers={'Content-Type': 'application/json'})
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.loads(answer.read())


class Browser:
    """One headless Chromium and one page of it, driven over the DevTools protocol."""

    def __init__(self, profile=None, autoplay=True):
        self.profile = profile or tempfile.mkdtemp(prefix='bobblepip-chromium-')
        self.autoplay = autoplay  # False: sound waits for a gesture, as on a phone
        self.process = None
        self.socket = None
        self.next_id = 0
        self.pending = {}
        self.events = []
        self.reader = None

    async def start(self):
        flags = ['--headless=new', '--remote-debugging-port=0', '--user-data-dir=' + self.profile,
                 '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--mute-audio',
                 '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                 '--disable-background-timer-throttling', '--window-size=390,844', 'about:blank']
        if self.autoplay:
            flags.insert(-1, '--autoplay-policy=no-user-gesture-required')
        if os.geteuid() == 0:
            flags.insert(0, '--no-sandbox')  # Chromium refuses to run its sandbox as root
        self.process = subprocess.Popen([shutil.which('chromium') or '/usr/bin/chromium'] + flags,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline:
                raise RuntimeError('chromium did not open its DevTools port')
            await asyncio.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port) as answer:
            page = next(t for t in json.loads(answer.read()) if t['type'] == 'page')
        self.socket = await websockets.connect(page['webSocketDebuggerUrl'], max_size=64 << 20)
        self.reader = asyncio.create_task(self._read())
        for domain in ('Page', 'Runtime', 'Network'):
            await self.send(domain + '.enable')
        await self.send('Emulation.setDeviceMetricsOverride', **PHONE)
        await self.send('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        return self

    async def _read(self):
        async for message in self.socket:
            data = json.loads(message)
            if 'id' in data and data['id'] in self.pending:
                self.pending.pop(data['id']).set_result(data)
            elif 'method' in data:
                self.events.append(data)

    async def send(self, method, **params):
        self.next_id += 1
        future = asyncio.get_running_loop().create_future()
        self.pending[self.next_id] = future
        await self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        answer = await asyncio.wait_for(future, 60)
        if 'error' in answer:
            raise RuntimeError('%s: %s' % (method, answer['error']))
        return answer.get('result', {})

    async def evaluate(self, expression):
        result = await self.send('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError('page script failed: %s' % result['exceptionDetails'])
        return result['result'].get('value')

    async def open(self, url):
        self.events.clear()
        await self.send('Page.navigate', url=url)

    async def wait_for(self, expression, timeout=30, interval=0.1):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = await self.evaluate(expression)
                if value:
                    return value
            except RuntimeError:
                pass
            await asyncio.sleep(interval)
        raise AssertionError('timed out waiting for: ' + expression)

    async def state(self):
        """What the game reports about itself (see app/web_main.cpp)."""
        return await self.evaluate('Module.bobblepipState ? JSON.parse(Module.bobblepipState()) : null')

    async def screenshot(self, path=None, canvas_box=None, scale=1):
        """The page as PNG bytes; `canvas_box` (x0, y0, x1, y1 in canvas units) crops it."""
        params = {'format': 'png'}
        if canvas_box:
            (x0, y0), (x1, y1) = self.page_point(*canvas_box[:2]), self.page_point(*canvas_box[2:])
            params['clip'] = {'x': x0, 'y': y0, 'width': x1 - x0, 'height': y1 - y0, 'scale': scale}
        data = base64.b64decode((await self.send('Page.captureScreenshot', **params))['data'])
        if path:
            with open(path, 'wb') as out:
                out.write(data)
        return data

    # Canvas coordinates (720 x 1280, the game's own) to page coordinates of the phone.
    def page_point(self, x, y):
        scale = min(PHONE['width'] / 720, PHONE['height'] / 1280)
        left = (PHONE['width'] - 720 * scale) / 2
        top = (PHONE['height'] - 1280 * scale) / 2
        return left + x * scale, top + y * scale

    async def touch(self, kind, points):
        await self.send('Input.dispatchTouchEvent', type=kind,
                        touchPoints=[{'x': x, 'y': y, 'id': 1} for x, y in points])

    async def tap(self, x, y):
        px, py = self.page_point(x, y)
        await self.touch('touchStart', [(px, py)])
        await asyncio.sleep(0.05)
        await self.touch('touchEnd', [])

    async def flick(self, x0, y0, x1, y1, steps=6):
        (ax, ay), (bx, by) = self.page_point(x0, y0), self.page_point(x1, y1)
        await self.touch('touchStart', [(ax, ay)])
        for i in range(1, steps + 1):
            await asyncio.sleep(0.016)
            await self.touch('touchMove', [(ax + (bx - ax) * i / steps, ay + (by - ay) * i / steps)])
        await self.touch('touchEnd', [])

    async def key(self, name, code):
        """A press and release of one key, e.g. ('ArrowLeft', 37)."""
        for kind in ('keyDown', 'keyUp'):
            await self.send('Input.dispatchKeyEvent', type=kind, key=name, code=name, windowsVirtualKeyCode=code,
                            nativeVirtualKeyCode=code)

    async def set_window_state(self, state):
        """'minimized' or 'normal': the browser's own window, so the page sees what a player's
        does (visibilitychange first, then no frames until it is shown again)."""
        window = await self.send('Browser.getWindowForTarget')
        await self.send('Browser.setWindowBounds', windowId=window['windowId'], bounds={'windowState': state})

    async def go_back(self):
        """The browser's own back (button or gesture): to the previous entry of the history."""
        history = await self.send('Page.getNavigationHistory')
        previous = history['entries'][history['currentIndex'] - 1]
        await self.send('Page.navigateToHistoryEntry', entryId=previous['id'])

    async def type_text(self, text):
        await self.send('Input.insertText', text=text)

    async def close(self):
        if self.reader:
            self.reader.cancel()
        if self.socket:
            await self.socket.close()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
