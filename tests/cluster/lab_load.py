#!/usr/bin/env python3
"""Clients that drive the service while faults run, and record every request and its answer.

Each client is one thread with its own player and keep-alive connection. It posts scores to
statistics of every aggregation, adds and subtracts currency, plays short verified games and
reads the leaderboard. Every write carries an Idempotency-Key; a write answered 503 (or not
answered) is sent again under the same key until it gets a final answer, so the record says for
each write whether it was applied. One JSON line per operation goes to the record file:

  {"kind": ..., "player": ..., "key": ..., "attempts": [[t0, t1, status], ...], "final": status,
   "answer": {...}, ...}

The run stops by itself after --seconds, or earlier when the --stop-file appears.
"""
import argparse
import http.client
import json
import os
import random
import subprocess
import threading
import time
import uuid

STATISTICS = {"max": "Mobile_Ranking", "sum": "Lab_Sum", "last": "Lab_Last"}
VERIFIED_STATISTIC = "Lab_Verified"
# Plain posts to the verified-only statistic are refused; their values are above any score a
# short verified game reaches, so one found stored would be a refused write applied.
REFUSED_VALUE_BASE = 2_000_000
# How long a write is retried under its key before it is recorded as unresolved.
RETRY_BUDGET_SECONDS = 60


class Recorder:
    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8")
        self._lock = threading.Lock()

    def write(self, entry):
        line = json.dumps(entry, separators=(",", ":"))
        with self._lock:
            self._file.write(line + "\n")

    def close(self):
        self._file.close()


class Connection:
    """One keep-alive HTTP connection, opened again after any failure."""

    def __init__(self, host, port, timeout):
        self._host, self._port, self._timeout = host, port, timeout
        self._conn = None

    def request(self, method, path, body=None, headers=None):
        """(status or None when no answer came, parsed body, Retry-After seconds)."""
        if self._conn is None:
            self._conn = http.client.HTTPConnection(self._host, self._port, timeout=self._timeout)
        data = json.dumps(body).encode() if body is not None else None
        all_headers = {"Content-Type": "application/json"} if data is not None else {}
        all_headers.update(headers or {})
        try:
            self._conn.request(method, path, body=data, headers=all_headers)
            answer = self._conn.getresponse()
            raw = answer.read()
            retry_after = answer.getheader("Retry-After")
            if answer.getheader("Connection", "").lower() == "close":
                self.reset()
        except (OSError, http.client.HTTPException):
            self.reset()
            return None, None, None
        try:
            parsed = json.loads(raw) if raw else None
        except ValueError:
            parsed = None
        return answer.status, parsed, float(retry_after) if retry_after else None

    def reset(self):
        if self._conn is not None:
            self._conn.close()
        self._conn = None


def error_code(parsed):
    if isinstance(parsed, dict) and isinstance(parsed.get("error"), dict):
        return parsed["error"].get("code")
    return None


def is_final(status, parsed):
    """A final answer says whether the write was applied; anything else is asked again."""
    if status is None or status >= 500:
        return False
    return not (status == 409 and error_code(parsed) == "in_progress")


class Client(threading.Thread):
    def __init__(self, index, args, recorder, stop_at):
        super().__init__(daemon=True)
        self.index, self.args, self.recorder, self.stop_at = index, args, recorder, stop_at
        self.random = random.Random(f"{args.run}-{index}")
        self.conn = Connection(args.host, args.port, args.timeout)
        self.custom_id = f"lab-{args.run}-{index}"
        self.player = None
        self.ticket = None
        self.sequence = 0

    def stopping(self):
        return time.time() >= self.stop_at or os.path.exists(self.args.stop_file)

    def run(self):
        try:
            self.log_in()
            while not self.stopping():
                self.step()
        except Exception as error:  # the thread's failure is part of the record
            self.recorder.write({"kind": "client_error", "client": self.index, "error": repr(error)})

    def log_in(self):
        while not self.stopping():
            status, parsed, retry_after = self.conn.request(
                "POST", "/v1/auth/custom-id", {"custom_id": self.custom_id, "create_account": True})
            if status == 200:
                self.player = parsed["player_id"]
                self.ticket = parsed["session_ticket"]
                self.recorder.write({"kind": "login", "client": self.index, "player": self.player,
                                     "custom_id": self.custom_id})
                return
            time.sleep(retry_after or 0.2)
        raise RuntimeError("no login before the run ended")

    def auth(self):
        return {"Authorization": f"Bearer {self.ticket}"}

    def step(self):
        choice = self.random.random()
        if choice < 0.45:
            self.post_score()
        elif choice < 0.50:
            self.post_refused_score()
        elif choice < 0.70:
            self.change_currency()
        elif choice < 0.75 and self.args.sim:
            self.verified_game()
        elif choice < 0.87:
            self.read("around", "/v1/leaderboards/Mobile_Ranking/around-me?max=11")
        else:
            self.read("top", "/v1/leaderboards/Mobile_Ranking?start=0&max=100")

    def write_until_final(self, entry, method, path, body):
        """Sends a write under one key until its answer is final; records every attempt."""
        self.sequence += 1
        key = f"{self.index}-{self.sequence}-{uuid.uuid4().hex[:8]}"
        entry.update({"player": self.player, "key": key, "attempts": []})
        give_up = time.time() + RETRY_BUDGET_SECONDS
        status = parsed = None
        while True:
            t0 = time.time()
            status, parsed, retry_after = self.conn.request(method, path, body, {**self.auth(), "Idempotency-Key": key})
            entry["attempts"].append([t0, time.time(), status])
            if is_final(status, parsed) or time.time() >= give_up:
                break
            time.sleep(min(retry_after or 0.2, 1.0))
        entry["final"] = status if is_final(status, parsed) else None
        entry["code"] = error_code(parsed)
        entry["answer"] = parsed if status == 200 else None
        self.recorder.write(entry)
        return entry

    def post_score(self):
        aggregation = self.random.choice(list(STATISTICS))
        value = self.random.randint(1, 1_000_000) if aggregation != "sum" else self.random.randint(1, 1000)
        statistic = STATISTICS[aggregation]
        self.write_until_final({"kind": "score", "statistic": statistic, "aggregation": aggregation, "value": value},
                               "POST", "/v1/players/me/statistics",
                               {"statistics": [{"name": statistic, "value": value}]})

    def post_refused_score(self):
        value = REFUSED_VALUE_BASE + self.random.randint(1, 1_000_000)
        self.write_until_final({"kind": "score", "statistic": VERIFIED_STATISTIC, "aggregation": "max", "value": value},
                               "POST", "/v1/players/me/statistics",
                               {"statistics": [{"name": VERIFIED_STATISTIC, "value": value}]})

    def change_currency(self):
        direction = "add" if self.random.random() < 0.6 else "subtract"
        amount = self.random.randint(1, 1000 if direction == "add" else 1500)
        self.write_until_final({"kind": "currency", "direction": direction, "amount": amount},
                               "POST", f"/v1/players/me/currency/GG/{direction}", {"amount": amount})

    def verified_game(self):
        status, parsed, _ = self.conn.request("POST", "/v1/games", {"statistic": VERIFIED_STATISTIC, "larger_start": False},
                                              self.auth())
        if status != 201:
            self.recorder.write({"kind": "game_issue", "player": self.player, "status": status})
            return
        played = subprocess.run([self.args.sim, "--games", "1", "--seed", parsed["seed"], "--transcript",
                                 "--move-cap", "3", "--policy", "greedy"], capture_output=True, check=True, text=True)
        game = json.loads(played.stdout)
        body = {"transcript": game["transcript"], "score": game["score"]}
        entry = {"kind": "verified", "statistic": VERIFIED_STATISTIC, "game_id": parsed["game_id"], "value": game["score"]}
        # The result may not come sooner than the moves' animations take: wait, the game stays open.
        while not self.stopping():
            done = self.write_until_final(dict(entry), "POST", f"/v1/games/{parsed['game_id']}/result", body)
            if done.get("code") != "played_too_fast":
                return
            time.sleep(0.3)

    def read(self, kind, path):
        t0 = time.time()
        status, parsed, _ = self.conn.request("GET", path, headers=self.auth())
        entry = {"kind": kind, "player": self.player, "t0": t0, "t1": time.time(), "status": status}
        if status == 200 and kind == "around":
            own = [e for e in parsed.get("entries", []) if e.get("player_id") == self.player]
            if own:
                entry["own_value"] = own[0]["value"]
                entry["own_position"] = own[0]["position"]
        self.recorder.write(entry)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True, help="http://HOST:PORT of the service")
    parser.add_argument("--record", required=True, help="JSON-lines file the clients append to")
    parser.add_argument("--clients", type=int, default=16)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--stop-file", default="/nonexistent")
    parser.add_argument("--timeout", type=float, default=15, help="seconds a request may take before it counts as unanswered")
    parser.add_argument("--sim", help="bobblepip-sim, to play verified games (none: no verified games)")
    parser.add_argument("--run", default=uuid.uuid4().hex[:8], help="run name, part of every custom ID")
    args = parser.parse_args()
    host_port = args.url.split("://", 1)[1].rstrip("/")
    args.host, port = host_port.rsplit(":", 1)
    args.port = int(port)
    recorder = Recorder(args.record)
    stop_at = time.time() + args.seconds
    clients = [Client(i, args, recorder, stop_at) for i in range(args.clients)]
    for client in clients:
        client.start()
    for client in clients:
        # A write still retrying at the end gets its budget, then the thread is left.
        client.join(timeout=max(0.0, stop_at - time.time()) + RETRY_BUDGET_SECONDS + 5)
    recorder.close()


if __name__ == "__main__":
    main()
