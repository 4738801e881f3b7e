#!/usr/bin/env python3
"""Writes dsp/tables.h and dsp/tables.cpp, the constant tables that turn knob
values into words.

Run from anywhere: python3 tools/gen_tables.py  (standard library only);
with --check it writes nothing and fails when the committed files differ.

How each table is made:
- Rule tables (kExpFine, kExpSemitone, kFineTune, kCoarseFreq, kDetune,
  kPartialInterval, kEqTan, kEqGain, kDynMakeup, kDynExp2, kChorusInterp,
  kEnvelopeK, kEnvelopeOneMinusK, kEqSin): their formula, rounded half away
  from zero. kChorusInterp is computed in exact fractions. kEqSin uses
  sin(pi * 20 * 800^(k/127) / 96000) * sqrt(2), the form that gives its
  reference rows.
- Law tables (kAmpGain, kSvfFreq, kLadderFreq, kNoiseColor): the law rounded
  to nearest, with the reference rows pinned (each lies within one unit of it).
- Curve tables: the reference rows exactly, the entries between them on a
  monotone cubic (PCHIP) through the rows, taken in the log domain of the value
  (or of its distance from the asymptote: S for the decay coefficients, S/2 for
  the attack stage words). Where a closed law is known (kModAmount,
  kLfoRateHi, kEnvFollowRelease, kDynRelease) the cubic runs through the log
  ratio of row to law, so the law gives the shape between rows.
  - kModAmount and kLevelCurve32 share one law; the fine curve passes through
    every kModAmount entry at 32 k and through its own reference rows.
  - kOutLevel and kMasterVolume are kModAmount scaled by a smooth ratio through
    their rows; kOutLevel is kept to multiples of 4 like all its rows.
  - kLfoRateLo is kLfoRateHi / 16 rounded down, which gives all its rows.
  - kDynAttack, kSmoothCoef: entry 0 is full scale; the curve starts at entry 1.
  - kEnvFollowAttack = -kDynAttack.
- Data tables: kVowelFormants and the vocoder band filters kBandFilters (per
  band an input gain and two or four biquad sections, as designed) are given
  as they stand.
"""

import math
import os
import sys
from fractions import Fraction

S = 1 << 23
FULL = S - 1
KNOBS = range(128)


def rnd(x):
    """Rounds half away from zero."""
    return int(math.copysign(math.floor(abs(x) + 0.5), x))


def rnd_frac(q):
    """Exact half-away rounding of a Fraction."""
    n = abs(q)
    r = (n.numerator * 2 + n.denominator) // (2 * n.denominator)
    return r if q >= 0 else -r


# --- Monotone cubic interpolation (Fritsch-Carlson, as PCHIP) ---------------


def pchip(xs, ys):
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    if n == 2:
        m = [d[0], d[0]]
    else:
        for i in range(1, n - 1):
            if d[i - 1] * d[i] <= 0:
                m[i] = 0.0
            else:
                w1 = 2 * h[i] + h[i - 1]
                w2 = h[i] + 2 * h[i - 1]
                m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])

        def end(h0, h1, d0, d1):
            s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
            if s * d0 <= 0:
                return 0.0
            if d0 * d1 <= 0 and abs(s) > abs(3 * d0):
                return 3 * d0
            return s

        m[0] = end(h[0], h[1], d[0], d[1])
        m[-1] = end(h[-1], h[-2], d[-1], d[-2])

    def f(x):
        i = 0
        while i < n - 2 and x > xs[i + 1]:
            i += 1
        t = (x - xs[i]) / h[i]
        t2, t3 = t * t, t * t * t
        return ((2 * t3 - 3 * t2 + 1) * ys[i] + (t3 - 2 * t2 + t) * h[i] * m[i] +
                (-2 * t3 + 3 * t2) * ys[i + 1] + (t3 - t2) * h[i] * m[i + 1])

    return f


def log_curve(rows, law=lambda x: 1.0, base=0.0, sign=1.0):
    """Smooth curve through rows {x: value}: PCHIP of log(sign*(v - base) / law(x))."""
    xs = sorted(rows)
    ys = [math.log(sign * (rows[x] - base) / law(x)) for x in xs]
    f = pchip(xs, ys)
    return lambda x: base + sign * law(x) * math.exp(f(x))


def from_curve(curve, rows, indices, quantum=1):
    out = []
    for k in indices:
        if k in rows:
            out.append(rows[k])
        else:
            out.append(quantum * rnd(curve(k) / quantum))
    return out


def pin(values, rows, name):
    """Pins the reference rows of a law table, each within one unit of the law."""
    for k, v in rows.items():
        if abs(values[k] - v) > 1:
            sys.exit(f"{name}[{k}]: law gives {values[k]}, row is {v}")
        values[k] = v
    return values


def check_rows(values, rows, name):
    for k, v in rows.items():
        if values[k] != v:
            sys.exit(f"{name}[{k}] = {values[k]}, expected {v}")


def check_monotone(values, name, rising, start=0):
    for i in range(start + 1, len(values)):
        a, b = values[i - 1], values[i]
        if (rising and b < a) or (not rising and b > a):
            sys.exit(f"{name} not monotone at {i}: {a} -> {b}")


# --- Rule tables ------------------------------------------------------------

exp_fine = [rnd(2**22 * 2 ** (f / 1536)) for f in KNOBS]
exp_semitone = [rnd(2**22 * 2 ** ((n - 248) / 12)) for n in range(256)]
fine_tune = [rnd(2**22 * 2 ** ((k - 64) / 1536)) for k in KNOBS]
coarse_freq = [rnd(S * 440 * 2 ** ((k - 69) / 12) / 24000) for k in KNOBS]
detune = [rnd(2**22 * 2 ** ((k - 124) / 12)) for k in KNOBS]
partial_interval = [rnd(32768 * 12 * math.log2(n + 1)) for n in range(32)]


def eq_freq(k):
    return 20 * 800 ** (k / 127)


eq_tan = [rnd(S * math.tan(math.pi * eq_freq(k) / 96000)) for k in KNOBS]


def eq_gain_db(k):
    return 18.0 if k == 127 else 0.28125 * (k - 64)


eq_gain = [rnd(S * (10 ** (eq_gain_db(k) / 20) - 1)) for k in KNOBS]
dyn_makeup = [rnd(2**30 * 2 ** (-i / 60)) for i in range(60)]

exp2_base = [min(FULL, rnd(S * 2 ** (-j / 4))) for j in range(64)]
dyn_exp2 = []
for j in range(64):
    slope = exp2_base[j] - exp2_base[j + 1] if j < 63 else exp2_base[63]
    dyn_exp2 += [exp2_base[j], slope]


def lagrange(m, t):
    if m == 0:
        return -t * (t - 1) * (t - 2) / 6
    if m == 1:
        return (t + 1) * (t - 1) * (t - 2) / 2
    if m == 2:
        return -(t + 1) * t * (t - 2) / 2
    return (t + 1) * t * (t - 1) / 6


chorus_interp = []
for j in range(32):
    for m in range(4):
        chorus_interp.append(rnd_frac(2**22 * lagrange(m, Fraction(j, 32))))
chorus_interp[1] = 2**22 - 1  # unity does not fit the weight word

ENV_PEAK = [50, 73, 88, 101, 112, 124, 136, 150, 165, 182, 203, 227, 256, 295, 349, 434]
ENV_FAST = [400, 678, 906, 1107, 1284, 1467, 1659, 1866, 2091, 2351, 2649, 2995, 3416,
            3963, 4727, 5915]
envelope_k = []
for band in range(16):
    for rate in (ENV_PEAK[band], ENV_PEAK[band], ENV_FAST[band]):
        envelope_k.append(rnd(S * (1 - math.exp(-rate / 24000))))
envelope_one_minus_k = [S - k for k in envelope_k]

eq_sin = [rnd(S * math.sqrt(2) * math.sin(math.pi * eq_freq(k) / 96000)) for k in KNOBS]
check_rows(eq_sin, {0: 7765, 1: 8184, 2: 8626, 16: 18024, 32: 41841, 64: 225456,
                    96: 1212874, 126: 5653716, 127: 5931642}, "kEqSin")

# --- Law tables -------------------------------------------------------------

amp_gain = [rnd(S / 16 * 2 ** (k / 32)) for k in KNOBS]
amp_gain[127] = FULL
amp_gain = pin(amp_gain, {0: 524288, 1: 535768, 2: 547500, 16: 741455, 32: 1048576,
                          64: 2097152, 96: 4194304, 126: 8032958, 127: 8388607}, "kAmpGain")


def note_freq(k):
    return 440 * 2 ** ((k - 65) / 12)


svf_freq = pin([rnd(S * 2 * math.sin(math.pi * note_freq(k) / 96000)) for k in KNOBS],
               {0: 5656, 1: 5992, 2: 6348, 16: 14251, 32: 35910, 64: 228009, 96: 1446015,
                126: 7868622, 127: 8295368}, "kSvfFreq")
ladder_freq = pin([min(FULL, rnd(S * 2 * math.pi * note_freq(k) / 96000)) for k in KNOBS],
                  {0: 5656, 1: 5992, 2: 6348, 16: 14251, 32: 35910, 64: 228016, 96: 1447811,
                   126: 8190058, 127: 8388607}, "kLadderFreq")


def color_freq(k):
    return 12 * (20000 / 12) ** (k / 127)


noise_color = pin([rnd(S * math.exp(-2 * math.pi * color_freq(k) / 96000)) for k in KNOBS],
                  {0: 8382021, 1: 8381625, 2: 8381205, 16: 8371848, 32: 8346000,
                   64: 8116187, 96: 6772230, 126: 2440373, 127: 2265686}, "kNoiseColor")

# --- Curve tables -----------------------------------------------------------


def mod_law(x):
    return math.exp(18.0125 - 11.0508 * 0.9869**x)


MOD_ROWS = {0: 0, 1: 1221, 2: 1408, 16: 8637, 32: 47370, 64: 573960, 96: 2947404,
            125: 7936860, 126: 8161096, 127: 8388607}  # [125] is kLevelCurve32[4000]
mod_curve = log_curve({k: v for k, v in MOD_ROWS.items() if k > 0}, law=mod_law)
mod_amount = from_curve(mod_curve, MOD_ROWS, KNOBS)

# The fine curve: the same law at k = i / 32, through every kModAmount entry.
CURVE32_ROWS = {0: 0, 1: 1061, 2: 1066, 16: 1136, 31: 1215, 32: 1221, 33: 1226, 1024: 47370,
                2048: 573960, 3072: 2947404, 4000: 7936860, 4063: 8381448, 4064: 8388607}
fine_rows = {32 * k: mod_amount[k] for k in range(1, 128)}
fine_rows.update({i: v for i, v in CURVE32_ROWS.items() if i > 0})
curve32 = log_curve(fine_rows, law=lambda i: mod_law(i / 32))
level_curve32 = from_curve(curve32, fine_rows | {0: 0}, range(4065))


def scaled_mod(rows, quantum=1):
    """kModAmount times a smooth ratio through the rows (a fixed dB offset, roughly)."""
    ratio = log_curve({k: v / mod_amount[k] for k, v in rows.items() if k > 0})
    return from_curve(lambda k: mod_curve(k) * ratio(k), rows, KNOBS, quantum)


OUT_LEVEL_ROWS = {0: 0, 1: 616, 2: 708, 16: 4348, 32: 23856, 64: 289028, 96: 1484224,
                  126: 4109684, 127: 4224252}
out_level = scaled_mod(OUT_LEVEL_ROWS, quantum=4)
MASTER_ROWS = {0: 0, 1: 19, 2: 22, 16: 135, 32: 738, 64: 8945, 96: 45933, 126: 127185,
               127: 130730}
master_volume = scaled_mod(MASTER_ROWS)

LFO_HI_ROWS = {0: 178, 1: 189, 2: 200, 16: 450, 32: 1134, 64: 7200, 96: 45722, 126: 258644,
               127: 274024}
lfo_rate_hi = from_curve(log_curve(LFO_HI_ROWS, law=lambda k: 178.54 * 2 ** (k / 12)),
                         LFO_HI_ROWS, KNOBS)
lfo_rate_lo = [v // 16 for v in lfo_rate_hi]
LFO_LO_ROWS = {0: 11, 1: 11, 2: 12, 16: 28, 32: 70, 64: 450, 96: 2857, 126: 16165, 127: 17126}

PHASER_CENTER_ROWS = {0: 54903, 1: 57142, 2: 59471, 16: 104059, 32: 197223, 64: 708283,
                      96: 2535350, 126: 8088842, 127: 8388607}
phaser_center = from_curve(log_curve(PHASER_CENTER_ROWS), PHASER_CENTER_ROWS, KNOBS)

ATTACK_LIN_ROWS = {0: 699051, 1: 467913, 2: 350088, 16: 65895, 32: 22911, 64: 2060, 96: 125,
                   126: 8, 127: 8}
env_attack_lin = from_curve(log_curve(ATTACK_LIN_ROWS), ATTACK_LIN_ROWS, KNOBS)

DECAY_ROWS = {0: 5715092, 1: 6488298, 2: 6921853, 16: 8090572, 32: 8283759, 64: 8379125,
              96: 8388033, 126: 8388569, 127: 8388572}
env_decay_coef = from_curve(log_curve(DECAY_ROWS, base=S, sign=-1), DECAY_ROWS, KNOBS)

EXP_C_ROWS = {0: 8388607, 1: 8388607, 2: 8388607, 16: 4784352, 32: 4383888, 64: 4208592,
              96: 4194938, 126: 4194340, 127: 4194334}
env_attack_exp_c = from_curve(log_curve(EXP_C_ROWS, base=S // 2), EXP_C_ROWS, KNOBS)

EXP_B_ROWS = {0: 200, 1: 192, 2: 184, 16: 103, 32: 53, 64: 14, 96: 4, 126: 1, 127: 1}
env_attack_exp_b = from_curve(log_curve(EXP_B_ROWS), EXP_B_ROWS, KNOBS)

LOG_T_ROWS = {0: 4236671, 1: 4237833, 2: 4239027, 16: 4259688, 32: 4295509, 64: 4440816,
              96: 4825403, 126: 5924763, 127: 5991863}
env_attack_log_t = from_curve(log_curve(LOG_T_ROWS, base=S // 2), LOG_T_ROWS, KNOBS)

LOG_K_ROWS = {0: 5715092, 1: 6497998, 2: 6937343, 16: 8117850, 32: 8303171, 64: 8382653,
              96: 8388354, 126: 8388598, 127: 8388599}
env_attack_log_k = from_curve(log_curve(LOG_K_ROWS, base=S, sign=-1), LOG_K_ROWS, KNOBS)

DYN_ATTACK_ROWS = {0: 8388607, 1: 726261, 2: 687218, 16: 313386, 32: 125797, 64: 19938,
                   96: 3143, 126: 556, 127: 525}
dyn_attack = from_curve(log_curve({k: v for k, v in DYN_ATTACK_ROWS.items() if k > 0}),
                        DYN_ATTACK_ROWS, KNOBS)
env_follow_attack = [-v for v in dyn_attack]

FOLLOW_RELEASE_ROWS = {0: -10054, 1: -9712, 2: -9381, 16: -5776, 32: -3318, 64: -1095,
                       96: -361, 126: -128, 127: -123}
env_follow_release = from_curve(
    log_curve(FOLLOW_RELEASE_ROWS, law=lambda k: 10056 * 2 ** (-k / 20), sign=-1),
    FOLLOW_RELEASE_ROWS, KNOBS)

SMOOTH_ROWS = {0: 8388607, 1: 978058, 2: 929264, 16: 447533, 32: 190435, 64: 33724, 96: 5926,
               126: 1159, 127: 1098}
smooth_coef = from_curve(log_curve({k: v for k, v in SMOOTH_ROWS.items() if k > 0}),
                         SMOOTH_ROWS, KNOBS)

DYN_RELEASE_ROWS = {0: 3219, 1: 3109, 2: 3003, 16: 1849, 32: 1062, 64: 350, 96: 116, 126: 41,
                    127: 39}
dyn_release = from_curve(log_curve(DYN_RELEASE_ROWS, law=lambda k: 3219 * 2 ** (-k / 20)),
                         DYN_RELEASE_ROWS, KNOBS)

VOWEL_FORMANTS = [
    341628, 8388607, 497288, 5332584, 1327619, 4331900, 1625086, 3326178,
    191744, 8388607, 1217437, 5332584, 1533876, 4331900, 1932563, 3326178,
    152193, 8388607, 1327619, 5332584, 1932563, 4331900, 2107472, 3326178,
    175818, 8388607, 361946, 5332584, 1327619, 375203, 1824096, 183333,
    175818, 8388607, 912048, 5332584, 1253104, 4331900, 1772165, 3326178,
    143648, 8388607, 1116391, 5332584, 1447787, 4331900, 1824096, 3326178,
    221513, 8388607, 383462, 5332584, 1327619, 938010, 1824096, 72035,
    430417, 8388607, 938768, 5332584, 1366541, 4331900, 1932563, 3326178,
    255928, 8388607, 886082, 5332584, 1289832, 4331900, 1932563, 3326178,
]

# --- Shape checks: every curve passes its rows and keeps its direction ------

check_rows(mod_amount, MOD_ROWS, "kModAmount")
check_rows(level_curve32, CURVE32_ROWS, "kLevelCurve32")
for k in KNOBS:
    if level_curve32[32 * k] != mod_amount[k]:
        sys.exit(f"kLevelCurve32[{32 * k}] != kModAmount[{k}]")
check_rows(lfo_rate_lo, LFO_LO_ROWS, "kLfoRateLo")
if any(v % 4 for v in out_level):
    sys.exit("kOutLevel: entries must be multiples of 4")
for name, values, rising in [
    ("kModAmount", mod_amount, True), ("kLevelCurve32", level_curve32, True),
    ("kOutLevel", out_level, True), ("kMasterVolume", master_volume, True),
    ("kLfoRateHi", lfo_rate_hi, True), ("kLfoRateLo", lfo_rate_lo, True),
    ("kEqSin", eq_sin, True), ("kPhaserCenter", phaser_center, True),
    ("kEnvAttackLin", env_attack_lin, False), ("kEnvDecayCoef", env_decay_coef, True),
    ("kEnvAttackExpC", env_attack_exp_c, False), ("kEnvAttackExpB", env_attack_exp_b, False),
    ("kEnvAttackLogT", env_attack_log_t, True), ("kEnvAttackLogK", env_attack_log_k, True),
    ("kEnvFollowAttack", env_follow_attack, True),
    ("kEnvFollowRelease", env_follow_release, True), ("kSmoothCoef", smooth_coef, False),
    ("kDynAttack", dyn_attack, False), ("kDynRelease", dyn_release, False),
]:
    check_monotone(values, name, rising)

# The vocoder band filters: per band the input gain g, then per section
# {a2, a1, b2, b1}, in units of 2^22. Band 0 (a low-pass) has two sections,
# bands 1 to 15 (band-passes) four.
BAND_FILTERS = [
    (595, [(4121045, -8304179, 4194304, 8388607), (4019521, -8210126, 4192669, 8386973)]),
    (1157, [(4167918, -8332496, 4194302, -8388606), (4177299, -8359283, 4194302, -8388606), (4137335, -8308719, 4191894, 8386198), (4146871, -8325311, 4194304, 8388607)]),
    (3683, [(4139683, -8296698, 4194299, -8388603), (4173910, -8337360, 4194304, -8388608), (4131675, -8276872, 4192782, 8387085), (4165945, -8300425, 4194304, 8388607)]),
    (1245, [(4171413, -8304066, 4194296, -8388600), (4164617, -8254884, 4194296, -8388600), (4127700, -8233117, 4193414, 8387718), (4134494, -8257255, 4193414, 8387718)]),
    (4502, [(4124535, -8197105, 4194286, -8388590), (4167322, -8254935, 4194304, -8388608), (4117534, -8164089, 4191863, 8386166), (4160299, -8184347, 4194304, 8388607)]),
    (3978, [(4162806, -8182962, 4194292, -8388596), (4155465, -8083263, 4194292, -8388596), (4106206, -8066569, 4193101, 8387405), (4113506, -8111657, 4193101, 8387405)]),
    (7055, [(4157609, -8079961, 4194268, -8388572), (4149801, -7940491, 4194268, -8388572), (4093017, -7930146, 4192338, 8386641), (4100762, -7991725, 4192338, 8386641)]),
    (25655, [(4085440, -7823962, 4194238, -8388542), (4151383, -7934066, 4194304, -8388608), (4077051, -7739551, 4192282, 8386586), (4142905, -7739466, 4194304, 8388607)]),
    (12884, [(4142977, -7728446, 4194227, -8388531), (4133293, -7451730, 4194227, -8388531), (4055021, -7469003, 4193331, 8387635), (4064578, -7587440, 4193331, 8387635)]),
    (51316, [(4029272, -7089411, 4194211, -8388515), (4133019, -7435106, 4194304, -8388608), (4040034, -7254526, 4193488, 8387792), (4122080, -7044878, 4193488, 8387792)]),
    (26568, [(4120403, -7020545, 4194290, -8388594), (4107977, -6468860, 4194290, -8388594), (3996887, -6556059, 4192747, 8387051), (4009069, -6787181, 4192747, 8387051)]),
    (122755, [(3965809, -6122698, 4193971, -8388275), (4102728, -6431497, 4194304, -8388608), (3951693, -5792297, 4191874, 8386178), (4088265, -5635617, 4194304, 8388607)]),
    (86961, [(3880881, -4658648, 4194031, -8388335), (4074801, -5578298, 4194304, -8388608), (3897776, -5151696, 4193359, 8387663), (4057388, -4379551, 4193359, 8387663)]),
    (155972, [(3766479, -2907905, 4193621, -8387925), (4027906, -4291130, 4194304, -8388608), (3785409, -3675574, 4193140, 8387444), (4008255, -2405375, 4193140, 8387444)]),
    (410766, [(3568249, -1324891, 4193295, -8387598), (3559654, -67256, 4193170, 8387474), (3933798, -2267160, 4193295, -8387598), (3924832, 853259, 4193170, 8387474)]),
    (668085, [(3315159, 2165547, 4193416, -8387720), (3881742, 4941109, 4193845, 8388149), (3388843, 3755693, 4193416, -8387720), (3806041, 1018340, 4193845, 8388149)]),
]

band_filters = [v for g, sections in BAND_FILTERS for v in [g] + [c for sec in sections for c in sec]]
if len(band_filters) != 264:
    sys.exit("kBandFilters: 264 coefficients expected")


# --- Output -----------------------------------------------------------------


class Entry:
    """One table: its declaration, its definition and one line of meaning."""

    def __init__(self, type_name, name, text, doc=""):
        self.type_name, self.name, self.text, self.doc = type_name, name, text, doc

    def declaration(self, width=0):
        line = f"extern const {self.type_name} {self.name};"
        return f"{line:<{width}} // {self.doc}" if self.doc else line


def array(type_name, name, values, per_line, doc=""):
    lines = [f"const {type_name} {name} = {{"]
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    lines.append("};")
    return Entry(type_name, name, "\n".join(lines), doc)


def knob(name, values, doc="", per_line=8):
    return array("KnobTable", name, values, per_line, doc)


def table(name, values, doc="", per_line=8):
    return array(f"Table<{len(values)}>", name, values, per_line, doc)


def band_table(name, doc):
    lines = [f"const Table<{len(band_filters)}> {name} = {{"]
    for j, (g, sections) in enumerate(BAND_FILTERS):
        lines.append(f"    // band {j}")
        lines.append(f"    {g},")
        for sec in sections:
            lines.append("    " + ", ".join(f"{c:8d}" for c in sec) + ",")
    lines.append("};")
    return Entry(f"Table<{len(band_filters)}>", name, "\n".join(lines), doc)


SECTIONS = [
    ("synth_tables", [
        knob("kExpFine", exp_fine, "2^(f/1536), unity 2^22"),
        table("kExpSemitone", exp_semitone, "2^((n-248)/12), unity 2^22 at n = 248"),
        knob("kFineTune", fine_tune, "+-1/2 semitone, unity 2^22 at 64"),
        knob("kCoarseFreq", coarse_freq, "phase increment of MIDI note k"),
        knob("kOutLevel", out_level, "output gain, kModAmount about 6 dB lower"),
        knob("kMasterVolume", master_volume, "master volume, kModAmount about 36 dB lower"),
        knob("kEnvAttackLin", env_attack_lin, "per-tick step of a linear attack"),
        knob("kEnvDecayCoef", env_decay_coef, "per-tick one-pole decay coefficient"),
        knob("kEnvAttackExpC", env_attack_exp_c, "third word of the exponential attack"),
        array("ByteTable", "kEnvAttackExpB", env_attack_exp_b, 16,
              "first word of the exponential attack"),
        knob("kEnvAttackLogT", env_attack_log_t, "first word of the logarithmic attack"),
        knob("kEnvAttackLogK", env_attack_log_k, "coefficient of the logarithmic attack"),
    ]),
    ("carrier_tables", [
        knob("kDetune", detune, "semitone steps, 2^22 at 124"),
        table("kPartialInterval", partial_interval, "pitch word of harmonic n + 1"),
        knob("kModAmount", mod_amount, "modulation amount, full scale at 127"),
        knob("kNoiseColor", noise_color, "one-pole pole e^(-2 pi f / 96000), 12 Hz to 20 kHz"),
        knob("kLfoRateHi", lfo_rate_hi, "LFO rate in semitone steps, top range"),
        knob("kLfoRateLo", lfo_rate_lo, "kLfoRateHi / 16"),
        knob("kEnvFollowAttack", env_follow_attack, "-kDynAttack"),
        knob("kEnvFollowRelease", env_follow_release, "negative release coefficient"),
        knob("kSmoothCoef", smooth_coef, "one-pole smoothing coefficient, 0: none"),
    ]),
    ("vo_tables", [
        knob("kExpFine", exp_fine, "as synth_tables::kExpFine"),
        table("kExpSemitone", exp_semitone, "as synth_tables::kExpSemitone"),
        knob("kEqTan", eq_tan, "tan(pi f / 96000), 20 Hz to 16 kHz"),
        knob("kEqGain", eq_gain, "10^(g/20) - 1; entries above a word stand unsaturated"),
        table("kDynMakeup", dyn_makeup, "2^(-i/60), unity 2^30", 6),
        table("kDynExp2", dyn_exp2, "64 {base, slope} pairs of 2^(-x)"),
        table("kChorusInterp", chorus_interp, "32 rows of 4 Lagrange weights, unity 2^22", 4),
        knob("kAmpGain", amp_gain, "2^(k/32) relative to 2^19"),
        knob("kSvfFreq", svf_freq, "2 sin(pi f / 96000) of note k - 65 above A4"),
        knob("kLadderFreq", ladder_freq, "2 pi f / 96000 of note k - 65 above A4"),
        knob("kFilterPole", noise_color, "as carrier_tables::kNoiseColor"),
        knob("kLevel", mod_amount, "as carrier_tables::kModAmount"),
        knob("kPhaserRate", lfo_rate_lo, "as carrier_tables::kLfoRateLo"),
        knob("kEqSin", eq_sin, "sin(2 pi f / 96000), 14 Hz to 12 kHz"),
        knob("kPhaserCenter", phaser_center, "phaser centre frequency"),
        knob("kDynAttack", dyn_attack, "attack coefficient of the dynamics detector"),
        knob("kDynRelease", dyn_release, "release coefficient of the dynamics detector"),
        table("kVowelFormants", VOWEL_FORMANTS, "9 vowels x 4 formants x {frequency, gain}"),
    ]),
    ("vocoder_tables", [
        table("kEnvelopeK", envelope_k, "16 bands x 3 stages", 6),
        table("kEnvelopeOneMinusK", envelope_one_minus_k, "1 - kEnvelopeK", 6),
        knob("kLevelTable", amp_gain, "as vo_tables::kAmpGain"),
        band_table("kBandFilters", "per band g, then {a2, a1, b2, b1} per section"),
    ]),
    ("morph_tables", [
        table("kLevelCurve32", level_curve32, "kModAmount sampled 32 times finer"),
    ]),
]

GENERATED = "// Generated by tools/gen_tables.py; edit the generator, not this file.\n"

SOURCE_HEAD = GENERATED + """\
// clang-format off
#include "dsp/tables.h"

namespace zarn {
"""

HEADER_HEAD = GENERATED + """\
//
// Constant tables that turn knob values into DSP words. Most are indexed by a
// knob value 0..127; readers clamp the index first. Identical pairs under two
// names are separate arrays.
#pragma once

#include <array>
#include <cstdint>

namespace zarn {

template <std::size_t N> using Table = std::array<std::int32_t, N>;
using KnobTable = Table<128>;
using ByteTable = std::array<std::uint8_t, 128>;
"""


def source():
    parts = [SOURCE_HEAD]
    for namespace, tables in SECTIONS:
        parts.append(f"\nnamespace {namespace} {{\n\n" + "\n\n".join(t.text for t in tables) +
                     f"\n\n}} // namespace {namespace}\n")
    parts.append("\n} // namespace zarn\n// clang-format on\n")
    return "".join(parts)


def header():
    parts = [HEADER_HEAD]
    for namespace, tables in SECTIONS:
        width = max(len(t.declaration()) - len(t.doc) - 4 for t in tables)
        parts.append(f"\nnamespace {namespace} {{\n" + "".join(t.declaration(width) + "\n" for t in tables) +
                     f"}} // namespace {namespace}\n")
    parts.append("\n} // namespace zarn\n")
    return "".join(parts)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outputs = {os.path.join("dsp", "tables.h"): header(), os.path.join("dsp", "tables.cpp"): source()}
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, text in outputs.items():
        path = os.path.join(root, rel)
        if check:
            with open(path) as f:
                if f.read() != text:
                    stale.append(rel)
        else:
            with open(path, "w") as out:
                out.write(text)
    if stale:
        sys.exit("not as generated: " + ", ".join(stale))


if __name__ == "__main__":
    main()
