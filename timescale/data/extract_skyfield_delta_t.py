#!/usr/bin/env python3
"""Write the text tables of Delta T (TT - UT1) that cometpos compiles in.

Source: the arrays Debian's python3-skyfield ships in
/usr/lib/python3/dist-packages/skyfield/data/ (Skyfield, MIT/Expat licence):

  iers.npz    tt_jd_minus_arange, delta_t_1e7: one value a day from the IERS
              file finals2000A.all (1973-01-02 onwards; the last year of it is
              the IERS prediction). The TT Julian date of day i is
              tt_jd_minus_arange[i] + i; Delta T is delta_t_1e7[i] / 1e7 s.
  historic_deltat.npy  2 x N: TT Julian dates and Delta T (s), half-yearly
              1657-1984: the USNO file historic_deltat.data (IERS values since
              1955, older ones from the literature it cites).
  delta_t.npz Table-S15.2020.txt: the cubic splines of Morrison, Stephenson,
              Hohenkerk and Zawilski (2021), Addendum 2020 to "Measurement of
              the Earth's rotation: 720 BC to AD 2015", Proc. R. Soc. A 477,
              20200776, stored as rows (K_i, K_i+1, a3, a2, a1, a0).

Written (run from this folder: python3 extract_skyfield_delta_t.py [DIR]):

  delta_t_daily.txt   "TT_JD DELTA_T_S", one line a day, values as stored
  delta_t_usno_historic.txt "TT_JD DELTA_T_S", half-yearly, as stored
  delta_t_s15_2020.txt "K_I K_I1 A0 A1 A2 A3": Delta T = a0 + a1 t + a2 t^2
                       + a3 t^3 s, t = (year - K_i) / (K_i+1 - K_i), as the
                       table is published.

No NumPy: the .npy format (a small header and little-endian doubles) is read
with the standard library.
"""
import ast
import os
import struct
import sys
import zipfile


def read_npy(data):
    if data[:6] != b'\x93NUMPY':
        raise ValueError('not an .npy array')
    if data[6] == 1:
        header_length = struct.unpack('<H', data[8:10])[0]
        offset = 10
    else:
        header_length = struct.unpack('<I', data[8:12])[0]
        offset = 12
    header = ast.literal_eval(data[offset:offset + header_length].decode('latin1'))
    if header['descr'] != '<f8' or header['fortran_order']:
        raise ValueError('unexpected array layout %r' % (header,))
    shape = header['shape']
    count = 1
    for n in shape:
        count *= n
    start = offset + header_length
    values = struct.unpack('<%dd' % count, data[start:start + 8 * count])
    if len(shape) == 2:
        rows, columns = shape
        return [values[r * columns:(r + 1) * columns] for r in range(rows)]
    return list(values)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else '/usr/lib/python3/dist-packages/skyfield/data'
    with zipfile.ZipFile(os.path.join(source, 'iers.npz')) as z:
        tt = read_npy(z.read('tt_jd_minus_arange.npy'))
        dt = read_npy(z.read('delta_t_1e7.npy'))
    with open(os.path.join(source, 'historic_deltat.npy'), 'rb') as f:
        historic = read_npy(f.read())
    with zipfile.ZipFile(os.path.join(source, 'delta_t.npz')) as z:
        s15 = read_npy(z.read('Table-S15.2020.txt.npy'))

    with open('delta_t_daily.txt', 'w') as out:
        out.write('# TT_JD DELTA_T_S (TT - UT1, seconds), one line a day; from IERS finals2000A.all\n')
        out.write('# via python3-skyfield data/iers.npz; written by extract_skyfield_delta_t.py\n')
        for i, (t, d) in enumerate(zip(tt, dt)):
            out.write('%.8f %.7f\n' % (t + i, round(d / 1e7, 7)))

    with open('delta_t_usno_historic.txt', 'w') as out:
        out.write('# TT_JD DELTA_T_S (TT - UT1, seconds), half-yearly; USNO historic_deltat.data\n')
        out.write('# via python3-skyfield data/historic_deltat.npy; written by extract_skyfield_delta_t.py\n')
        for t, d in zip(historic[0], historic[1]):
            out.write('%.1f %r\n' % (t, round(d, 4)))

    with open('delta_t_s15_2020.txt', 'w') as out:
        out.write('# K_I K_I1 A0 A1 A2 A3: Delta T = a0 + a1 t + a2 t^2 + a3 t^3 s,\n')
        out.write('# t = (year - K_i) / (K_i+1 - K_i); Morrison et al. (2021) Table S15;\n')
        out.write('# via python3-skyfield data/delta_t.npz; written by extract_skyfield_delta_t.py\n')
        for k in range(len(s15[0])):
            lo, hi, a3, a2, a1, a0 = (s15[r][k] for r in range(6))
            out.write('%r %r %r %r %r %r\n' % (lo, hi, a0, a1, a2, a3))


if __name__ == '__main__':
    main()
