#!/usr/bin/env python3
"""k330ctl's operation records as a user meets them: the backup before a write, the restore,
the history, a record's image in diff, and a record store that cannot take the record (a
read-only folder: tests/records).

Usage: test_k330ctl_records.py PATH/TO/k330ctl
"""

import json
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_k330ctl as base  # noqa: E402
from test_k330ctl import OK, DIFFERENT, INVALID, AMP_GAIN, LINK_N2, read_bytes, write_bytes  # noqa: E402

BACKUP_LINE = "Конфигурация контроллера сохранена в журнале операций перед записью"


class Records(unittest.TestCase):
    path, altered, sim, tearDown = base.Ctl.path, base.Ctl.altered, base.Ctl.sim, base.Ctl.tearDown

    def setUp(self):
        base.Ctl.setUp(self)
        data = self.path("data")
        self.db_dir = os.path.join(data, "OOO VELK", "Terminal K-330S")
        self.spare = self.path("tmp")
        os.makedirs(self.spare)
        self.env = dict(base.RUSSIAN_ENV, XDG_DATA_HOME=data, TMPDIR=self.spare)
        self.env.pop("K330_RECORDS", None)

    def ctl(self, *args, check=OK):
        return base.run(*args, check=check, env=self.env)

    def new(self, name, model="RA"):
        f = self.path(name)
        self.ctl("new", "--model", model, "-o", f)
        return f

    def history(self, *args):
        return json.loads(self.ctl("history", "--json", *args).stdout)

    def test_write_restore_history_and_diff(self):
        a = self.new("a.mcd")
        b = self.altered(a, "b.mcd", {AMP_GAIN: 10, LINK_N2: 7})
        self.ctl("write", *self.sim(a))
        memory_a = read_bytes(self.state)
        w = self.ctl("write", "--json", *self.sim(b))
        self.assertIn(BACKUP_LINE, w.stderr)
        self.assertIn("Усилитель НЧ / gain: ", w.stderr)
        changes = {(x["section"], x["field"]) for x in json.loads(w.stdout)["changes"]}
        self.assertEqual(changes, {("Усилитель НЧ", "gain"), ("Протокол", "n2")})
        serial = json.loads(self.ctl("list", "--json", "--simulate").stdout)[0]["serial"]
        self.ctl("restore", "--serial", serial, *self.sim())
        self.assertEqual(read_bytes(self.state), memory_a)

        records = self.history("--serial", serial)
        self.assertEqual([(r["operation"], r["mode"], r["result"]) for r in records],
                         [("write", "restore", "verified"), ("write", "1", "verified"),
                          ("write", "1", "verified")])
        self.assertEqual({r["port_path"] for r in records}, {"1-1"})
        self.assertEqual(records[1]["file"], b)
        self.assertEqual(records[0]["file"], "record:" + records[1]["id"])
        self.assertEqual(self.history("--operation", "read"), [])
        csv = self.ctl("history", "--csv", "--serial", serial).stdout
        self.assertEqual(len(csv.splitlines()), 4)
        self.assertEqual(self.ctl("diff", "record:" + records[1]["id"], b).stdout, "")
        d = self.ctl("diff", "--json", a, "record:" + records[1]["id"], check=DIFFERENT)
        self.assertEqual(len(json.loads(d.stdout)["differences"]), 2)
        self.ctl("restore", "--serial", "0xDEAD", *self.sim(), check=INVALID)

    def test_no_backup_sends_only_the_write(self):
        a = self.new("a.mcd")
        plain, backed = self.path("plain.log"), self.path("backed.log")
        p = self.ctl("write", "--no-backup", "--usb-trace", plain, *self.sim(a))
        self.assertNotIn(BACKUP_LINE, p.stderr)
        self.ctl("write", "--usb-trace", backed, *self.sim(a))
        self.ctl("read", "--usb-trace", self.path("read.log"), *self.sim("-o", self.path("r")))
        # The write's own transfers are the same with or without the backup, which puts the
        # ordinary read before them.
        plain, backed, read = [self.trace(f) for f in (plain, backed, self.path("read.log"))]
        # The opening of the link ends with the handshake's reply.
        opening = next(i for i, line in enumerate(plain) if line.startswith("Ep1in")) + 1
        self.assertEqual(backed, read + plain[opening:])
        writes = self.history("--operation", "write")
        self.assertEqual([w["read_image_sha256"] == "" for w in writes], [False, True])

    def test_several_controllers_one_record_each(self):
        a = self.new("a.mcd")
        b = self.altered(a, "b.mcd", {AMP_GAIN: 10})
        sims = ("--simulate", "--sim-count", "3")
        self.ctl("write", "--all", *sims, a)
        w = self.ctl("write", "--all", "--json", *sims, b)
        ends = [json.loads(line) for line in w.stdout.splitlines()]
        ends = [e for e in ends if e.get("event") == "end"]
        self.assertEqual([[(c["section"], c["field"]) for c in e["changes"]] for e in ends],
                         [[("Усилитель НЧ", "gain")]] * 3)
        writes = self.history("--operation", "write")
        self.assertEqual(len(writes), 6)
        self.assertEqual(len({(r["port_path"], r["serial"]) for r in writes}), 3)
        self.assertTrue(all(r["result"] == "verified" and r["read_image_sha256"] for r in writes))

    def test_store_faults_leave_the_operation_alone(self):
        def corrupt():
            write_bytes(os.path.join(self.db_dir, "records.sqlite"), b"not a database" * 100)

        def newer():
            db = sqlite3.connect(os.path.join(self.db_dir, "records.sqlite"))
            db.execute("CREATE TABLE schema_version (version INTEGER NOT NULL)")
            db.execute("INSERT INTO schema_version VALUES (99)")
            db.commit()
            db.close()

        cases = [  # name, preparation, extra arguments, message, records in the fallback file
            ("corrupted file", corrupt, (), "не является базой журнала", 1),
            ("newer schema", newer, (), "более новой версией программы", 1),
            ("password in the URL", lambda: None,
             ("--records", "postgresql://keeper:secret@localhost/line"), "не должен содержать пароль", 0),
        ]
        for name, prepare, extra, message, fallback in cases:
            with self.subTest(case=name):
                os.makedirs(self.db_dir, exist_ok=True)
                for f in os.listdir(self.db_dir):
                    os.remove(os.path.join(self.db_dir, f))
                prepare()
                p = self.ctl("write", *extra, *self.sim(self.new("a.mcd")))
                self.assertIn(message, p.stderr)
                lines = self.fallback_lines(os.path.join(self.db_dir, "records-fallback.jsonl"))
                self.assertEqual(len(lines), fallback)
                if fallback:
                    self.assertEqual(lines[0]["operation"], "write")
                    self.assertEqual(lines[0]["result"], "verified")
                else:
                    self.assertEqual(len(self.history()), 1)

    @staticmethod
    def trace(name):
        """The transfers of a USB trace without their times."""
        with open(name, encoding="utf-8") as f:
            return [line.split(" ", 2)[-1] for line in f.read().splitlines()]

    @staticmethod
    def fallback_lines(name):
        if not os.path.exists(name):
            return []
        with open(name, encoding="utf-8") as f:
            return [json.loads(line) for line in f.read().splitlines()]


if __name__ == "__main__":
    base.K330CTL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
