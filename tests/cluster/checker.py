#!/usr/bin/env python3
"""Checks what the lab's clients recorded against what the database and the service hold.

Asserts, per player of the record:
- every acknowledged write is present exactly once (the currency ledger holds each
  acknowledged change once; each statistic holds what its acknowledged posts make), and no
  write answered with a refusal (4xx) is present;
- a write answered 503 (or not answered) was sent again under its key until a final answer;
  the final answer is what counts, and one never resolved may be applied or not;
- every balance equals its ledger and the acknowledged changes;
- the service's places equal a recount of the stored values;
- no read of a player's own row showed less than a post acknowledged before the read began.

With --until TIME (seconds since the epoch) it checks a point-in-time restore instead: every
write acknowledged before TIME is there, none begun after it.

Exits 1 with one line per violation; prints the figures of the run as JSON either way.
"""
import argparse
import bisect
import collections
import csv
import io
import itertools
import json
import statistics
import subprocess
import sys
import time
import urllib.error
import urllib.request

STAT_NAMES = ("Mobile_Ranking", "Lab_Sum", "Lab_Last", "Lab_Verified")
# Writes never resolved by a retry: beyond this many per player the subset sums are bounded, not listed.
SUBSET_LIMIT = 14


def load_record(path):
    logins, writes, reads, faults = {}, [], [], []
    with open(path, encoding="utf-8") as record:
        for line in record:
            entry = json.loads(line)
            kind = entry["kind"]
            if kind == "login":
                logins[entry["player"]] = entry["custom_id"]
            elif kind in ("score", "currency", "verified"):
                writes.append(entry)
            elif kind in ("top", "around"):
                reads.append(entry)
            elif kind == "fault":
                faults.append(entry)
    return logins, writes, reads, faults


class Database:
    """The stored rows, read with psql through the lab (inside its namespaces)."""

    def __init__(self, lab, target):
        self.lab, self.target = lab, target

    def rows(self, sql):
        out = subprocess.run([self.lab, "psql", self.target, "-At", "-c", f"COPY ({sql}) TO STDOUT WITH CSV"],
                             capture_output=True, text=True, check=True).stdout
        return list(csv.reader(io.StringIO(out)))


def acknowledged(write):
    return write["final"] == 200


def refused(write):
    return write["final"] is not None and 400 <= write["final"] < 500


def unresolved(write):
    return write["final"] is None


def subset_sums(values):
    if len(values) > SUBSET_LIMIT:
        return None
    sums = set()
    for size in range(len(values) + 1):
        for chosen in itertools.combinations(values, size):
            sums.add(sum(chosen))
    return sums


class Checker:
    def __init__(self, logins, writes, reads, until=None):
        self.logins, self.writes, self.reads, self.until = logins, writes, reads, until
        self.violations = []
        self.by_player, self.reads_by_player = {}, {}
        for write in writes:
            self.by_player.setdefault(write["player"], []).append(write)
        for read in reads:
            self.reads_by_player.setdefault(read["player"], []).append(read)

    def fail(self, text):
        self.violations.append(text)

    def writes_of(self, player, kind, statistic=None):
        return [w for w in self.by_player.get(player, []) if w["kind"] in kind
                and (statistic is None or w.get("statistic") == statistic)]

    def split(self, writes):
        """(must be present, may be present) under the point in time, if any."""
        if self.until is None:
            return [w for w in writes if acknowledged(w)], [w for w in writes if unresolved(w)]
        must = [w for w in writes if acknowledged(w) and w["attempts"][-1][1] < self.until]
        chosen = {id(w) for w in must}
        maybe = [w for w in writes if (acknowledged(w) or unresolved(w)) and w["attempts"][0][0] < self.until
                 and id(w) not in chosen]
        return must, maybe

    def check_currency(self, player, ledger, balance):
        writes = self.writes_of(player, ("currency",))
        must, maybe = self.split(writes)
        signed = lambda w: w["amount"] if w["direction"] == "add" else -w["amount"]
        remaining = collections.Counter(ledger)
        remaining.subtract(signed(w) for w in must)
        optional = collections.Counter(signed(w) for w in maybe)
        for change, count in remaining.items():
            if count < 0:
                self.fail(f"{player}: acknowledged currency change {change:+d} is missing from the ledger {-count} time(s)")
            elif count > optional[change]:
                self.fail(f"{player}: ledger change {change:+d} matches no write that may be applied "
                          "(applied twice, or a refused write applied)")
        if balance != sum(ledger):
            self.fail(f"{player}: balance {balance} differs from its ledger's sum {sum(ledger)}")

    def check_statistic(self, player, statistic, stored):
        kinds = ("verified",) if statistic == "Lab_Verified" else ("score",)
        writes = self.writes_of(player, kinds + ("score",), statistic)
        for write in writes:
            if refused(write) and write["kind"] == "score" and statistic == "Lab_Verified" and stored == write["value"]:
                self.fail(f"{player}: refused post of {write['value']} to {statistic} is stored")
        writes = [w for w in writes if w["kind"] in kinds]
        must, maybe = self.split(writes)
        aggregation = writes[0]["aggregation"] if writes and "aggregation" in writes[0] else "max"
        if statistic == "Mobile_Ranking" or statistic == "Lab_Verified":
            base = max((w["value"] for w in must), default=None)
            allowed = {base} | {w["value"] for w in maybe if base is None or w["value"] > base}
            if stored not in allowed:
                self.fail(f"{player}: {statistic} holds {stored}, acknowledged max {base}, possible {sorted(allowed, key=str)}")
        elif statistic == "Lab_Sum":
            base = sum(w["value"] for w in must)
            extra = subset_sums([w["value"] for w in maybe])
            have = (stored or 0) - base
            if extra is None:
                ok = 0 <= have <= sum(w["value"] for w in maybe)
            else:
                ok = have in extra
            if not ok:
                self.fail(f"{player}: {statistic} holds {stored}, acknowledged sum {base} (+ up to {len(maybe)} unresolved)")
        elif statistic == "Lab_Last":
            applied = sorted(must + maybe, key=lambda w: w["attempts"][0][0])
            chosen = {id(w) for w in must}
            last_acked = max((i for i, w in enumerate(applied) if id(w) in chosen), default=None)
            candidates = applied[last_acked:] if last_acked is not None else [None] + applied
            allowed = {w["value"] if w else None for w in candidates}
            if stored not in allowed:
                self.fail(f"{player}: {statistic} holds {stored}, allowed {sorted(allowed, key=str)}")
        del aggregation

    def check_own_reads(self, player):
        """No own-row read showed less than a max post acknowledged before it began."""
        acks = sorted((w["attempts"][-1][1], w["value"]) for w in self.writes_of(player, ("score",), "Mobile_Ranking")
                      if acknowledged(w))
        best, i = None, 0
        for read in sorted((r for r in self.reads_by_player.get(player, []) if "own_value" in r), key=lambda r: r["t0"]):
            while i < len(acks) and acks[i][0] < read["t0"]:
                best = acks[i][1] if best is None else max(best, acks[i][1])
                i += 1
            if best is not None and read["own_value"] < best:
                self.fail(f"{player}: own row read at {read['t0']:.3f} showed {read['own_value']}, "
                          f"after {best} was acknowledged")


def check_places(checker, service_url, database, tickets):
    """The service's top-100 and each player's own place equal a recount of the stored values."""
    rows = database.rows("SELECT p.public_id, s.value FROM statistic_values s JOIN players p ON p.id = s.player_id "
                         "WHERE s.statistic = 'Mobile_Ranking' ORDER BY s.value DESC, s.reached_seq ASC")
    recount = {public_id: place for place, (public_id, _) in enumerate(rows)}
    ticket = next(iter(tickets.values()), None)
    if ticket is None:
        return
    top = get_json(f"{service_url}/v1/leaderboards/Mobile_Ranking?start=0&max=100", ticket)
    for entry in top["entries"]:
        if recount.get(entry["player_id"]) != entry["position"] or int(rows[entry["position"]][1]) != entry["value"]:
            checker.fail(f"top-100 place {entry['position']} shows {entry['player_id']} with {entry['value']}, "
                         f"the recount has it at {recount.get(entry['player_id'])}")
    for player, player_ticket in tickets.items():
        page = get_json(f"{service_url}/v1/leaderboards/Mobile_Ranking/around-me?max=1", player_ticket)
        for entry in page["entries"]:
            if entry["player_id"] == player and recount.get(player) != entry["position"]:
                checker.fail(f"{player}: around-me place {entry['position']}, recount {recount.get(player)}")


def answer_of(request):
    """The JSON answer, asked again while the service is not ready (503, no answer) for up to a minute."""
    give_up = time.time() + 60
    while True:
        try:
            with urllib.request.urlopen(request, timeout=15) as answer:
                return json.load(answer)
        except (urllib.error.URLError, OSError) as error:
            if (isinstance(error, urllib.error.HTTPError) and error.code < 500) or time.time() >= give_up:
                raise
            time.sleep(0.5)


def get_json(url, ticket):
    return answer_of(urllib.request.Request(url, headers={"Authorization": f"Bearer {ticket}"}))


def log_in_again(service_url, logins):
    tickets = {}
    for player, custom_id in logins.items():
        request = urllib.request.Request(f"{service_url}/v1/auth/custom-id", method="POST",
                                         data=json.dumps({"custom_id": custom_id, "create_account": False}).encode(),
                                         headers={"Content-Type": "application/json"})
        tickets[player] = answer_of(request)["session_ticket"]
    return tickets


def write_outages(writes, faults):
    """Per fault, the longest time within its window (injection to healed) in which no write
    was acknowledged: how long writes were unavailable."""
    acks = sorted(a[1] for w in writes for a in w["attempts"] if a[2] == 200)
    outages = {}
    for fault in faults:
        start, end = fault["t"], fault.get("until", fault["t"])
        first, last = bisect.bisect_left(acks, start), bisect.bisect_right(acks, end)
        times = [start] + acks[first:last] + [end]
        outages.setdefault(fault["name"], []).append(max(b - a for a, b in zip(times, times[1:])))
    return outages


def figures(writes, reads, faults):
    final = [w["final"] for w in writes]
    retried = [w for w in writes if any(a[2] is None or a[2] >= 500 for a in w["attempts"])]
    fault_windows = [(f["t"], f.get("until", f["t"] + 60)) for f in faults]
    during = [r for r in reads if any(a <= r["t0"] <= b for a, b in fault_windows)]
    outages = write_outages(writes, faults)
    result = {
        "writes": len(writes),
        "acknowledged": sum(1 for s in final if s == 200),
        "refused": sum(1 for s in final if s is not None and 400 <= s < 500),
        "unresolved": sum(1 for s in final if s is None),
        "answered_503_or_unanswered_then_resolved": sum(1 for w in retried if w["final"] is not None),
        "reads": len(reads),
        "reads_ok_fraction": round(sum(1 for r in reads if r["status"] == 200) / len(reads), 5) if reads else None,
        "reads_during_faults": len(during),
        "reads_ok_fraction_during_faults":
            round(sum(1 for r in during if r["status"] == 200) / len(during), 5) if during else None,
        "faults": len(faults),
        "failovers": sum(1 for f in faults if f.get("leader_before") != f.get("leader_after")),
    }
    for name, values in outages.items():
        result[f"write_outage_s_{name}"] = {"median": round(statistics.median(values), 2), "max": round(max(values), 2),
                                            "count": len(values)}
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("record")
    parser.add_argument("--lab", required=True, help="scripts/lab.sh, through which the database is read")
    parser.add_argument("--target", default="primary", help="primary, or restored for a point-in-time restore")
    parser.add_argument("--until", type=float, help="check a restore to this time (seconds since the epoch)")
    parser.add_argument("--service", help="http://HOST:PORT of the service, to check its places")
    args = parser.parse_args()

    logins, writes, reads, faults = load_record(args.record)
    checker = Checker(logins, writes, reads, args.until)
    database = Database(args.lab, args.target)
    public_ids = ",".join(f"'{p}'" for p in logins if all(c in "0123456789abcdef" for c in p))
    if not public_ids:
        print("the record holds no player", file=sys.stderr)
        return 1
    ids = {row[0]: row[1] for row in database.rows(f"SELECT id, public_id FROM players WHERE public_id IN ({public_ids})")}
    ledger = {p: [] for p in logins}
    for player_id, change in database.rows(f"SELECT player_id, change FROM currency_ledger WHERE currency = 'GG' "
                                           f"AND player_id IN ({','.join(ids) or '0'}) ORDER BY id"):
        ledger[ids[player_id]].append(int(change))
    balances = {p: 0 for p in logins}
    for player_id, balance in database.rows(f"SELECT player_id, balance FROM balances WHERE currency = 'GG' "
                                            f"AND player_id IN ({','.join(ids) or '0'})"):
        balances[ids[player_id]] = int(balance)
    values = {}
    for player_id, statistic, value in database.rows(f"SELECT player_id, statistic, value FROM statistic_values "
                                                     f"WHERE player_id IN ({','.join(ids) or '0'})"):
        values[(ids[player_id], statistic)] = int(value)
    for player in logins:
        if player not in ids.values():
            if checker.until is None or any(acknowledged(w) for w in checker.writes_of(player, ("score", "currency", "verified"))
                                            if w["attempts"][-1][1] < checker.until):
                checker.fail(f"{player}: logged in, but not in the database")
            continue
        checker.check_currency(player, ledger[player], balances[player])
        for statistic in STAT_NAMES:
            checker.check_statistic(player, statistic, values.get((player, statistic)))
        if args.until is None:
            checker.check_own_reads(player)
    if args.service and args.until is None:
        check_places(checker, args.service, database, log_in_again(args.service, logins))

    report = figures(writes, reads, faults)
    report["violations"] = len(checker.violations)
    print(json.dumps(report, indent=2))
    for violation in checker.violations[:50]:
        print("violation:", violation, file=sys.stderr)
    return 1 if checker.violations else 0


if __name__ == "__main__":
    sys.exit(main())
