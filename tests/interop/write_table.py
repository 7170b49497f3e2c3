#!/usr/bin/python3
# Writes a dBASE III table with python3-dbf, a writer that is not ours.
import sys
import dbf

path = sys.argv[1]
table = dbf.Table(path, "COMPANY C(31); CITY C(20); AMOUNT N(8,2); SEEN D; OK L",
                  dbf_type="db3", codepage="cp437")
table.open(dbf.READ_WRITE)
for i in range(250):
    table.append(("Company %03d" % i, "City %d" % (i % 7), i * 1.5, dbf.Date(2020, 1, 1 + i % 28), i % 2 == 0))
table.close()
