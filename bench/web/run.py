#!/usr/bin/python3
"""Web benchmark in headless Chromium (SwiftShader WebGL) on a phone's viewport, against
bobblepip-server --web-root on a loopback port: the first visit on a Fast 3G network (time to the
first drawn title frame, bytes before it and before the first puzzle's pack), the repeat visit
(time to the title, bytes over the wire), main-thread time per frame while real flicks turn a
nearly full 5 x 5 board, and the renderer's CPU while the title and the pet room stand idle.

    bench/web/run.py SERVER_BINARY WEB_ROOT [--out FILE]

Budgets: first visit on Fast 3G <= 10 s to the title, <= 2.5 MB before the first puzzle's pack
has arrived; repeat visit <= 1 s and <= 200 KB; <= 8 ms of main thread per frame; idle
renderer <= 1 % of a core over 10 s. Exits 1 when one is missed.
"""
import argparse
import asyncio
import json
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
from browser import BOTTOM_SHIFT, Browser, Server  # noqa: E402

IDLE_SECONDS = 10
WARM_UP_FLICKS = 3
MEASURED_FLICKS = 12
MAX_BOARDS = 6  # a board that ends early is followed by a fresh one, this many at most
PET_TAB = (360 - 0.5 * 170, 1201 + BOTTOM_SHIFT)
# A flick across the board's middle, in the game's 720 x 1280 canvas.
FLICK_FROM, FLICK_TO, BOARD_MIDDLE = 210, 510, 560
# DevTools' Fast 3G: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip.
FAST_3G = {'offline': False, 'latency': 150, 'downloadThroughput': 1_600_000 / 8, 'uploadThroughput': 750_000 / 8}
UNTHROTTLED = {'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1}


def transferred(events):
    """Bytes the network carried for the page (service-worker and cache answers excluded)."""
    local = {e['params']['requestId'] for e in events if e['method'] == 'Network.responseReceived' and (
        e['params']['response'].get('fromServiceWorker') or e['params']['response'].get('fromDiskCache'))}
    return sum(e['params']['encodedDataLength'] for e in events
               if e['method'] == 'Network.loadingFinished' and e['params']['requestId'] not in local)


def descendants(pid):
    parents = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open('/proc/%s/stat' % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(')', 1)[1].split()[1])
            except OSError:
                continue
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        children = [child for child, p in parents.items() if p == parent]
        found += children
        frontier += children
    return found


def renderer_cpu_seconds(browser_pid):
    """CPU seconds of the browser's renderer processes so far."""
    ticks = os.sysconf('SC_CLK_TCK')
    total = 0.0
    for pid in descendants(browser_pid):
        try:
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                if b'--type=renderer' not in f.read():
                    continue
            with open('/proc/%s/stat' % pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / ticks
        except OSError:
            continue
    return total


async def visit(browser, url):
    """Navigates and waits for the first drawn title frame; ms after navigation start."""
    await browser.open(url)
    await browser.wait_for('window.Module && Module.bobblepipState && JSON.parse(Module.bobblepipState()).titleShownAt > 0',
                           60, interval=0.05)
    return (await browser.state())['titleShownAt']


async def pack_states(browser):
    return await browser.evaluate('Module.bobblepipLoader.packStates()')


async def first_visit_on_fast_3g(browser, url, figures):
    """The title's time and bytes, and the bytes once the first puzzle's pack is in; then the
    rest unthrottled until every pack is in (and so in the service worker's cache). The page's
    requests bypass the worker meanwhile, so that the bytes it would fetch count as the page's."""
    await browser.send('Network.setBypassServiceWorker', bypass=True)
    await browser.send('Network.emulateNetworkConditions', **FAST_3G)
    figures['first_visit_fast_3g_ms'] = round(await visit(browser, url))
    figures['first_visit_bytes_before_title'] = transferred(browser.events)
    await browser.wait_for('Module.bobblepipLoader.packStates().puzzle == "here"', 60, interval=0.05)
    figures['first_visit_bytes_with_puzzle'] = transferred(browser.events)
    await browser.send('Network.emulateNetworkConditions', **UNTHROTTLED)
    await browser.wait_for('Object.values(Module.bobblepipLoader.packStates()).every(s => s == "here")', 60)
    await asyncio.sleep(3)  # the service worker keeps the packs fetched before it served the page
    figures['first_visit_bytes'] = transferred(browser.events)
    await browser.send('Network.setBypassServiceWorker', bypass=False)


async def idle_cpu(browser, seconds):
    state = await browser.state()
    cpu = renderer_cpu_seconds(browser.process.pid)
    started = time.monotonic()
    await asyncio.sleep(seconds)
    after = await browser.state()
    spent = renderer_cpu_seconds(browser.process.pid) - cpu
    wall = time.monotonic() - started
    return {'cpu_percent': round(100 * spent / wall, 2), 'frames_drawn': after['framesDrawn'] - state['framesDrawn'],
            'steps': after['steps'] - state['steps']}


async def flick_frames(browser, server):
    """Main-thread time of the frames that real flicks draw on a nearly full 5 x 5 board: each
    flick is a touch drag, and its frames are those drawn until the move has come to rest."""
    timed, flicks, page = [], 0, 0
    while flicks < MEASURED_FLICKS and page < MAX_BOARDS:
        await browser.open(server.url + '/?lang=en&seed=%d&demo=board' % (9 + page))
        page += 1
        await browser.wait_for('(s => s.gameStarted && !s.animating)(JSON.parse(Module.bobblepipState()))', 60)
        for turn in range(WARM_UP_FLICKS + MEASURED_FLICKS):
            state = await browser.state()
            if state['ended'] or flicks == MEASURED_FLICKS:
                break
            x0, x1 = (FLICK_FROM, FLICK_TO) if turn % 2 else (FLICK_TO, FLICK_FROM)
            await browser.flick(x0, BOARD_MIDDLE, x1, BOARD_MIDDLE)
            await browser.wait_for('!JSON.parse(Module.bobblepipState()).animating', 10, interval=0.05)
            after = await browser.state()
            drawn = after['framesDrawn'] - state['framesDrawn']
            # The first flicks load each piece's picture once; the flicks after them are the measure.
            turned = after['turnDegrees'] != state['turnDegrees']
            if turn >= WARM_UP_FLICKS and turned and drawn > 1:
                assert drawn <= len(after['drawingStepMs']), 'the game keeps the times of its latest 600 frames only'
                timed += after['drawingStepMs'][-drawn:]
                flicks += 1
    assert timed, 'no flick moved a board'
    return {'flicks': flicks, 'frames': len(timed), 'median': round(statistics.median(timed), 2),
            'p95': round(sorted(timed)[int(len(timed) * 0.95) - 1], 2), 'max': round(max(timed), 2)}


async def measure(server):
    figures = {}
    profile = tempfile.mkdtemp(prefix='bobblepip-bench-web-')
    browser = await Browser(profile=profile).start()
    try:
        await first_visit_on_fast_3g(browser, server.url + '/?lang=en', figures)
        await browser.wait_for('navigator.serviceWorker.controller !== null', 20)
        figures['repeat_visit_ms'] = round(await visit(browser, server.url + '/?lang=en'))
        await asyncio.sleep(1)
        figures['repeat_visit_bytes'] = transferred(browser.events)

        await browser.wait_for('JSON.parse(Module.bobblepipState()).backendPending == 0', 20)
        await asyncio.sleep(2)
        figures['idle_title'] = await idle_cpu(browser, IDLE_SECONDS)
        await browser.tap(*PET_TAB)
        await asyncio.sleep(2)
        figures['idle_pet_room'] = await idle_cpu(browser, IDLE_SECONDS)

        figures['full_board_frame_ms'] = await flick_frames(browser, server)
    finally:
        await browser.close()
    return figures


def verdicts(f):
    return {
        'first visit on Fast 3G: title within 10 s': f['first_visit_fast_3g_ms'] <= 10000,
        'first visit on Fast 3G: title and first puzzle within 2.5 MB': f['first_visit_bytes_with_puzzle'] <= 2.5e6,
        'repeat visit within 1 s': f['repeat_visit_ms'] <= 1000,
        'repeat visit within 200 KB': f['repeat_visit_bytes'] <= 200 * 1024,
        'full-board frame within 8 ms (p95)': f['full_board_frame_ms']['p95'] <= 8,
        'idle title within 1 % CPU': f['idle_title']['cpu_percent'] <= 1,
        'idle pet room within 1 % CPU': f['idle_pet_room']['cpu_percent'] <= 1,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('server')
    parser.add_argument('web_root')
    parser.add_argument('--out', default='build/bench-web.json')
    args = parser.parse_args()
    server = Server(args.server, args.web_root).start()
    try:
        figures = asyncio.run(measure(server))
    finally:
        server.stop()
    checks = verdicts(figures)
    figures['budgets'] = checks
    with open(args.out, 'w') as out:
        json.dump(figures, out, indent=2)
    print(json.dumps(figures, indent=2))
    sys.exit(0 if all(checks.values()) else 1)


if __name__ == '__main__':
    main()
