#!/usr/bin/env python3
"""Writes the factory preset documents and their list, resources/presets/.

Run from anywhere: python3 tools/gen_presets.py  (standard library only);
with --check it only says whether the committed documents are what it writes.

Each sound is described below as field blocks, seven knobs and a morph. The
script fills in what follows from that description, so that the documents
cannot drift from it: every knob's stored value is the position that gives its
field's value (the last block that sets the field counts), and the document
members stand in the order that every factory document uses. The list
shipped.txt names the documents in program order.

All sounds are this project's own design, for this instrument.
"""

import json
import os
import re
import sys

CREDIT = "Quorvane"
SOURCE = "Quorvane factory set, designed for Zarn Vocoder"

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)


def read_selectors():
    """The selector values that patch/selectors.h names (kCfC: 3), where the Chain
    takes them from too."""
    pattern = re.compile(r"^inline constexpr int32 (k\w+) = (-?\d+);")
    values = {}
    with open(os.path.join(ROOT, "patch", "selectors.h"), encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                values[m.group(1)] = int(m.group(2))
    return values


SEL = read_selectors()

# Carrier source numbers of the carrier mixers.
OSC1, OSC2, SLV1, SLV2, SLV3, NOISE = (SEL["kSrcOsc1"], SEL["kSrcOsc2"], SEL["kSrcSlave1"],
                                       SEL["kSrcSlave2"], SEL["kSrcSlave3"], SEL["kSrcNoise"])
NONE = SEL["kSrcNone"]
# Route source numbers.
LFO1, LFO2, VEF, MENV, OUTVCA, PORT, OLFO1 = (SEL["kRouteLfo1"], SEL["kRouteLfo2"],
                                              SEL["kRouteVef"], SEL["kRouteMenv"],
                                              SEL["kRouteOutvca"], SEL["kRoutePort"],
                                              SEL["kRouteOlfo1"])
PTRK = SEL["kRoutePtrk"]


def midi(voices, synthesis=0, octave=2, bend=2):
    return {
        "midi.voices": voices,
        "midi.bendRange": bend,
        "midi.octaveShift": octave,
        "arch.synthesis": synthesis,
    }


# The level a compressed voice settles to before the analysis: low enough that the
# pre-emphasis keeps its headroom too (the compressor would make up a lower input).
COMP_REF = 24


def voice_input(headroom=False, **extra):
    # With headroom the voice comes through the input crossfade at 88, 10 dB down, so
    # that loud sibilants stay below full scale in the analysis pre-emphasis (up to
    # +17.7 dB) instead of clipping there and folding into the low bands.
    fields = {"io.voiceInput": 0, "mod.mix": 2 if headroom else 0,
              "mod.xfade": 88 if headroom else 64}
    fields.update(extra)
    return fields


def vocoder(level, bands=None, emphasis=1):
    bands = bands or list(range(1, 17))
    fields = {"voc.band%d" % (j + 1): b for j, b in enumerate(bands)}
    fields.update({"voc.level": level, "voc.emphasis": emphasis, "voc.monitor": 0})
    return fields


def osc(n, type_=2, wave=2, coarse=64, fine=64, kbt=64, pw=64, level=127, **routes):
    fields = {
        "osc%d.type" % n: type_,
        "osc%d.wave" % n: wave,
        "osc%d.coarse" % n: coarse,
        "osc%d.fine" % n: fine,
        "osc%d.kbt" % n: kbt,
        "osc%d.pw" % n: pw,
        "osc%d.level" % n: level,
    }
    for route, (src, amount) in routes.items():
        fields["route.osc%d.%s.src" % (n, route)] = src
        fields["route.osc%d.%s.amount" % (n, route)] = amount
    return fields


def slave(n, type_, detune=64, fine=64, pw=64, level=127, master=0, pwm=None):
    fields = {
        "slv%d.type" % n: type_,
        "slv%d.master" % n: master,
        "slv%d.detune" % n: detune,
        "slv%d.fine" % n: fine,
        "slv%d.pw" % n: pw,
        "slv%d.level" % n: level,
    }
    if pwm:
        fields["route.slv%d.pwm.src" % n] = pwm[0]
        fields["route.slv%d.pwm.amount" % n] = pwm[1]
    return fields


def mixer(src1, src2=NONE, src3=NONE):
    return {"cmix.type": SEL["kCmix3"], "cmix.src1": src1, "cmix.src2": src2, "cmix.src3": src3}


def lfo(n, rate, range_=2, wave=0):
    return {"lfo%d.on" % n: 1, "lfo%d.mode" % n: 0, "lfo%d.rate" % n: rate,
            "lfo%d.range" % n: range_, "lfo%d.wave" % n: wave}


def highpass(freq):
    # The carrier's state-variable filter, high output.
    return {"cf.type": SEL["kCfC"], "cf.mode": SEL["kSvfHigh"], "cf.freq": freq, "cf.res": 0,
            "cf.gc": 1}


def subsonic(freq):
    # The output filter's high output alone (freq is a note number: 16 is 26 Hz, 20 is
    # 33 Hz, 28 is 52 Hz). It keeps the output clear below 30 Hz, where band 0 of the
    # bank carries the lowest carrier partials shaped by the voice, and their
    # difference tones with the voice's pitch ripple on that band's envelope.
    return {"ofc.on": 1, "ofc.freq": freq, "ofc.res": 0, "ofc.gc": 1, "ofc.levelHp": 127,
            "ofc.levelBp": 0, "ofc.levelLp": 0}


def low_cut(shelf):
    # A voice shelf cutting 18 dB at the bottom; a cut's turnover lies eight times
    # higher than the frequency knob's, here about 160 Hz.
    return {shelf + ".on": 1, shelf + ".freq": 0, shelf + ".gain": 0}


def envelope(prefix, attack, release, decay=0, sustain=127, shape=0):
    return {prefix + ".shape": shape, prefix + ".attack": attack, prefix + ".decay": decay,
            prefix + ".sustain": sustain, prefix + ".release": release,
            prefix + ".invert": 0}


def outvca(attack, release, decay=0, sustain=127, gate=0):
    fields = envelope("outvca", attack, release, decay, sustain)
    fields.update({"outvca.on": 1, "outvca.gate": gate})
    return fields


def carrier_vca(attack, release, decay=0, sustain=127):
    fields = {"vca.on": 1, "vca.gate": 0, "vca.position": 0}
    fields.update(envelope("vca", attack, release, decay, sustain))
    return fields


def chorus(amount, detune=64):
    return {"ch.on": 1, "ch.detune": detune, "ch.amount": amount}


def knob(label, field, max_=127):
    return (label, field, max_)


def target(field, range_, law, **extra):
    t = {"field": field, "min": 0, "max": 127, "range": range_, "law": law}
    t.update(extra)
    return t


def vibrato_morph(amount_field, range_, rate_range=None, midi="cc1", value=0):
    # The wheel deepens the vibrato (the amount follows the level law of its
    # field, tab32) and, for some, also quickens it.
    targets = [target(amount_field, range_, "tab32")]
    if rate_range is not None:
        targets.append(target("lfo1.rate", rate_range, "tab1"))
    return {"label": "Vibrato", "value": value, "midi": midi, "targets": targets}


NO_MORPH = {"label": "Morph", "value": 0, "midi": "none", "targets": []}

PRESETS = []


def preset(**p):
    PRESETS.append(p)


# 0: two pulses an octave down, the formants moved down one band.
preset(
    id="wp-vocoder", name="Deep Vocoder", voices=1, trim=5.6,
    notes="Two pulse waves an octave below the played note; each band takes the "
          "envelope of the band above it, which darkens the voice.",
    band_map="each band follows the band above it",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1, octave=1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Mixer3"],
         {**osc(1, wave=3, pw=40, level=124), **osc(2, wave=3, fine=70, pw=88, level=116),
          **mixer(OSC1, OSC2), "vca.on": 0}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"],
         vocoder(104, bands=list(range(2, 17)) + [16])),
        ("output filter", ["FilterC", "Mixer3"], subsonic(20)),
        ("output vca", ["Adsr"], outvca(18, 72)),
        ("output", ["StereoChorus"], {**chorus(48), "out.level": 108}),
    ],
    knobs=[knob("Pulse Width", "osc1.pw"), knob("Detune", "osc2.fine"),
           knob("Pulse 2 Width", "osc2.pw"), knob("Pulse 2 Level", "osc2.level"),
           knob("Attack", "outvca.attack"), knob("Release", "outvca.release"),
           knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 1: asks for the sidechain carrier; played with its own saw and pulse, plus a
# ring modulator on the voice and a slow auto-pan.
preset(
    id="2vocringmod", name="2vocringmod", voices=1, trim=11.5, carrier="sidechain",
    notes="Written for an external carrier on the right input; with the internal "
          "carrier a saw and a detuned pulse speak, while a key-tracked ring "
          "modulator colours the voice and an output LFO pans the result.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        # The ring goes on with the voice after the keys are up, straight to the
        # output: the voice comes in through a high-pass near 58 Hz and two low
        # shelves, so that a recording's rumble below 30 Hz stays out of the ring.
        ("voice in", ["Mixer3", "FilterD", "EqShelving", "EqShelving"],
         voice_input(headroom=True,
                     **{"vf.type": SEL["kVfD"], "vf.freqD": 30, "vf.outD": SEL["kSvfHigh"],
                        **low_cut("vsh1"), **low_cut("vsh2")})),
        ("carrier", ["OscA", "OscA", "Mixer3", "GainStage"],
         {"carrier.synthGain": "off", "carrier.scR": "unity", "vca.on": 0,
          **osc(1, level=124), **osc(2, wave=3, fine=60, pw=50, level=124),
          **mixer(OSC1, OSC2)}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        ("ring", ["RingMod", "OscA", "Pan", "EnvFollower"],
         # The ring's sine, two octaves and a fourth below the key, stays more than
         # 30 Hz under a speaking voice's pitch on middle keys, so that their
         # difference tones stay out of the sub-bass.
         {"ring.on": 1, "ring.depth": 100, "ring.oscCoarse": 35, "ring.oscFine": 64,
          "ring.oscKbt": 1, "ring.outLevel": 76, "ring.pan": 64,
          "route.ring.depthMod.src": OLFO1, "route.ring.depthMod.amount": 30}),
        ("pan", ["LfoA", "Pan"],
         {"olfo1.type": 1, "olfo1.rate": 40, "olfo1.range": 1, "olfo1.wave": 0,
          "pan.on": 1, "pan.pan": 64, "route.pan.mod.src": OLFO1,
          "route.pan.mod.amount": 80}),
        ("output", ["StereoChorus"], {**chorus(40), "out.level": 104}),
        # With the carrier VCA alone, a faint residue below 30 Hz follows the voice
        # out of the bank after release.
        ("output vca", ["Adsr"], outvca(8, 66)),
        ("carrier vca", ["Adsr"], carrier_vca(8, 66)),
    ],
    knobs=[knob("Level", "out.level"), knob("Pan Rate", "olfo1.rate"),
           knob("Ring Level", "ring.outLevel"), knob("Ring Pitch", "ring.oscCoarse"),
           knob("Ring Depth Mod", "route.ring.depthMod.amount"),
           knob("Vocoder Level", "voc.level"), knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 2: the plain vocoder, three voices.
preset(
    id="basic-vocoder", name="BasicVocoder", voices=3, trim=4.8,
    notes="A saw with a slightly detuned pulse for three-note chords, a gentle "
          "phaser and chorus.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(3)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Mixer3"],
         {**osc(1, wave=2, level=124), **osc(2, wave=3, fine=68, level=116),
          **mixer(OSC1, OSC2)}),
        ("carrier vca", ["Adsr"], carrier_vca(4, 64)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output vca", ["Adsr"], outvca(4, 64)),
        ("phaser", ["Phaser"],
         {"ph.on": 1, "ph.rate": 50, "ph.center": 64, "ph.feedback": 80, "ph.depth": 64,
          "ph.peaks": 2}),
        ("output", ["StereoChorus"], {**chorus(52), "out.level": 104}),
    ],
    knobs=[knob("Level", "out.level"), knob("Osc Coarse", "osc1.coarse"),
           knob("Vocoder Level", "voc.level"), knob("Waveform", "osc1.wave", 3),
           knob("Pulse Detune", "osc2.fine"), knob("Phaser Center", "ph.center"),
           knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 3: a saw with a fifth and a chord note above it, vibrato on the wheel.
preset(
    id="try-chordvoc", name="ChordVoc", voices=1, trim=-1.2,
    notes="One key plays a chord: a saw, a saw a fifth above and a third saw on "
          "the chord note. The mod wheel deepens and quickens the vibrato.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscSlvC", "OscSlvC", "Mixer3", "LfoA"],
         {**osc(1, level=124, pitch1=(LFO1, 24)), **slave(1, 1, detune=71, fine=66, level=116),
          **slave(2, 1, detune=68, level=116), **mixer(OSC1, SLV1, SLV2),
          **lfo(1, 52), "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(30)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output vca", ["Adsr"], outvca(14, 68)),
        ("output", ["StereoChorus"], {**chorus(44), "out.level": 100}),
    ],
    knobs=[knob("Vibrato", "route.osc1.pitch1.amount"), knob("Chord Note", "slv2.detune"),
           knob("Pitch", "osc1.coarse"), knob("Vibrato Rate", "lfo1.rate"),
           knob("Fifth Detune", "slv1.fine"), knob("Carrier Highpass", "cf.freq"),
           knob("Chorus Amount", "ch.amount")],
    morph=vibrato_morph("route.osc1.pitch1.amount", 14, rate_range=8),
)

# 4: the document the factory-preset test reads back block by block, field for field.
preset(
    id="cylon-vocoder", name="cylon vocoder", voices=1, trim=0.1,
    notes="A pulse whose pitch follows the voice level, formants moved up one "
          "band, opened by the voice itself; the morph adds pulse-width motion "
          "from the output envelope.",
    band_map="each band follows the band above it; the top two are silent",
    blocks=[
        ("keys", ["VoiceAllocator"],
         {"midi.voices": 1, "midi.bendRange": 2, "midi.octaveShift": 2, "arch.synthesis": 0}),
        ("voice in", ["XFade"], {"io.voiceInput": 1, "mod.mix": 2, "mod.xfade": 64}),
        ("follower", ["EnvFollower"], {"vef.attack": 0, "vef.release": 0}),
        ("carrier", ["OscA"],
         {"osc1.type": 2, "osc1.coarse": 28, "osc1.fine": 64, "osc1.kbt": 64, "osc1.pw": 64,
          "osc1.wave": 3, "route.osc1.pitch1.amount": 47, "route.osc1.pitch1.src": 3,
          "route.osc1.pitch2.amount": 0, "route.osc1.pitch2.src": 0,
          "route.osc1.pwm.amount": 0, "route.osc1.pwm.src": 6, "vca.on": 0}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"],
         vocoder(127, bands=[2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0])),
        ("output vca", ["Adsr"],
         {"outvca.shape": 0, "outvca.attack": 9, "outvca.decay": 77, "outvca.sustain": 127,
          "outvca.release": 95, "outvca.invert": 0, "outvca.on": 1, "outvca.gate": 1}),
        ("output", [], {"out.level": 127}),
    ],
    knobs=[knob("Osc Coarse", "osc1.coarse"), knob("Pitch Mod", "route.osc1.pitch1.amount"),
           knob("Follow Attack", "vef.attack"), knob("Follow Release", "vef.release"),
           knob("Attack", "outvca.attack"), knob("Release", "outvca.release"),
           knob("Level", "out.level")],
    morph={"label": "PW Mod", "value": 48, "midi": "none",
           "targets": [target("route.osc1.pwm.amount", 50, "lin16")]},
)

# 5: a saw with a third and a fifth; the morph drops the third an octave.
preset(
    id="try-harmonysisters", name="HarmonySisters", voices=1, trim=-3.0,
    notes="Three close voices from one key: saws on the root, the third and the "
          "fifth. The voice is boosted, shaped and compressed before analysis; the "
          "output filter mixes its high, band and low parts. The morph takes the "
          "third down an octave.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "Amplifier"], voice_input(**{"vg.gain": "amp:127"})),
        ("voice eq", ["EqMid", "Compressor"],
         {"eq.on": 1, "eq.freq": 80, "eq.gain": 76, "eq.bw": 40, "eq.inLevel": 127,
          "comp.in.on": 1, "comp.in.attack": 0, "comp.in.release": 30,
          "comp.in.threshold": 20, "comp.in.ratio": 24, "comp.in.refLevel": COMP_REF,
          "comp.in.limiter": 18}),
        ("carrier", ["OscA", "OscSlvC", "OscSlvC", "Mixer3"],
         {**osc(1, level=124), **slave(1, 1, detune=68, level=116),
          **slave(2, 1, detune=71, level=116), **mixer(OSC1, SLV1, SLV2), "vca.on": 0}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(92)),
        ("output filter", ["FilterC", "Mixer3"],
         {"ofc.on": 1, "ofc.freq": 100, "ofc.res": 20, "ofc.gc": 1, "ofc.levelHp": 124,
          "ofc.levelBp": 127, "ofc.levelLp": 127}),
        ("output vca", ["Adsr"], outvca(5, 70)),
        ("output", [], {"out.level": 96}),
    ],
    knobs=[knob("Input Boost", "vg.gain[0]"), knob("EQ Freq", "eq.freq"),
           knob("EQ Gain", "eq.gain"), knob("Comp Threshold", "comp.in.threshold", 42),
           knob("High Level", "ofc.levelHp"), knob("Band Level", "ofc.levelBp"),
           knob("Low Level", "ofc.levelLp")],
    morph={"label": "Octave Down", "value": 0, "midi": "none",
           "targets": [target("slv1.detune", -12, "detune", partner="slv1.fine",
                              partnerRange=0, coarse=1),
                       target("slv1.fine", 0, "detune", partner="slv1.detune",
                              partnerRange=-12, coarse=0)]},
)

# 6: the voice through a resonant filter that follows the keys, crossfaded with
# the vocoder.
preset(
    id="keyedvocoder", name="keyedvocoder", voices=1, trim=-2.0,
    notes="Beside the vocoder, the voice itself runs through a resonant band-pass "
          "tuned to the played key and opened by the note; Dry/Wet crossfades the "
          "two, and a low shelf warms the result.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Mixer3"],
         {**osc(1, wave=3, pw=56, level=124), **osc(2, wave=2, fine=66, level=116),
          **mixer(OSC1, OSC2)}),
        ("carrier vca", ["Adsr"], carrier_vca(6, 62)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output vca", ["Adsr"], outvca(6, 62)),
        ("keyed voice", ["FilterE", "XFade", "Adsr"],
         {"dry.mode": 1, "dry.source": 2, "dry.xfade": 108, "dryf.mode": 1, "dryf.freq": 64,
          "dryf.kbt": 64, "dryf.res": 90, "dryf.gc": 1, "dry.envOn": 1,
          **envelope("dry.env", 6, 62)}),
        ("shelf", ["EqShelving"],
         {"shelf.position": 2, "shelf.freq": 40, "shelf.gain": 76, "shelf.mode": 0}),
        ("output", ["StereoChorus"], {**chorus(40), "out.level": 98}),
    ],
    knobs=[knob("Osc Coarse", "osc1.coarse"), knob("Dry/Wet", "dry.xfade"),
           knob("Low Freq", "shelf.freq"), knob("Low Gain", "shelf.gain"),
           knob("Attack", "vca.attack"), knob("Release", "vca.release"),
           knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 7: a pulse and a saw; the saw also follows the pitch tracker of the voice.
preset(
    id="try-manhattantrans", name="ManhattanTrans", voices=1, trim=0.4,
    notes="A pulse on the key and a saw that also bends with the tracked pitch of "
          "the voice, behind a noise gate. The mod wheel brings in vibrato on both.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "Expander"],
         voice_input(headroom=True,
                     # the gate 10 dB lower, as the voice comes in with headroom
                     **{"gate.in.on": 1, "gate.in.threshold": 14, "gate.in.ratio": 20,
                        "gate.in.release": 20})),
        ("tracker", ["EnvFollower", "PartialGen", "Smooth"],
         {"ptrk.on": 1, "ptrk.gain": "amp:38", "ptrk.range": 6, "ptrk.smooth": 80}),
        ("carrier", ["OscA", "OscA", "Mixer3", "LfoA"],
         {**osc(1, wave=3, level=124, pitch1=(LFO1, 0)),
          **osc(2, wave=2, coarse=52, level=116, pitch1=(LFO1, 0), pitch2=(PTRK, 127)),
          **mixer(OSC1, OSC2), **lfo(1, 52), "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(36)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output vca", ["Adsr"], outvca(26, 66)),
        ("output", [], {"out.level": 100}),
    ],
    knobs=[knob("Osc Pitch", "osc1.coarse"), knob("Saw Pitch", "osc2.coarse"),
           knob("Track Range", "ptrk.range"), knob("Track Gain", "ptrk.gain[0]"),
           knob("Vibrato Rate", "lfo1.rate"), knob("Carrier Highpass", "cf.freq"),
           knob("Gate Threshold", "gate.in.threshold", 84)],
    morph={"label": "Vibrato", "value": 0, "midi": "cc1",
           "targets": [target("route.osc1.pitch1.amount", 36, "tab32"),
                       target("route.osc2.pitch1.amount", 36, "tab32")]},
)

# 8: one shared synthesis for two voices; a pulse with two sub-octave pulses.
preset(
    id="try-multivoc", name="MultiVoc", voices=2, trim=9.9, synthesis="shared",
    notes="Two voices share one vocoder: a slowly modulated pulse over pulses one "
          "and two octaves down, each voice opened by its smoothed note gate.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(2, synthesis=1)),
        ("voice in", ["Mixer3", "FilterA"],
         voice_input(headroom=True, **{"vf.type": 4, "vf.freqA": 110})),
        ("carrier", ["OscA", "OscSlvB", "OscSlvB", "Mixer3", "LfoA"],
         {**osc(1, wave=3, level=124, pwm=(LFO1, 40)), **slave(1, 2, detune=52, level=116),
          **slave(2, 2, detune=40, level=84), **mixer(OSC1, SLV1, SLV2), **lfo(1, 70, 1)}),
        ("gate", ["Smooth"], {"vca.on": 1, "vca.module": 2, "vca.smooth": 70, "vca.gate": 0}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        # The lower sub sits two octaves down, near 33 Hz under a C3: the output thins
        # it below 52 Hz, so that what the bank spreads from it below 30 Hz goes.
        ("output filter", ["FilterC", "Mixer3"], subsonic(28)),
        ("output vca", ["Adsr"], outvca(0, 64)),
        ("output", ["StereoChorus"],
         {"voice.outLevel": 127, **chorus(36), "out.level": 108}),
    ],
    knobs=[knob("Pulse Level", "osc1.level"), knob("Sub 1 Level", "slv1.level"),
           knob("Sub 2 Level", "slv2.level"), knob("PWM Depth", "route.osc1.pwm.amount"),
           knob("PWM Rate", "lfo1.rate"), knob("Gate Smooth", "vca.smooth"),
           knob("Voice Lowpass", "vf.freqA")],
    morph=NO_MORPH,
)

# 9: four shared voices of pulse, saw and breath noise, with hiss on the
# unvoiced sounds of the voice.
preset(
    id="noise-choir", name="Noise Choir", voices=4, trim=5.1, synthesis="shared",
    notes="A soft choir: pulse, saw and breath noise through one shared vocoder, "
          "with noise taking over on the voice's sibilants, a slow phaser and a "
          "wide chorus. The morph narrows the pulse.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(4, synthesis=1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Noise", "Mixer3"],
         {**osc(1, wave=3, level=124), **osc(2, wave=2, fine=70, level=116),
          "noise.on": 1, "noise.color": 40, "noise.level": 50,
          **mixer(OSC1, OSC2, NOISE)}),
        # Blocks the carrier's DC (pulses off centre, dark noise), which band 0 of the
        # bank would pass shaped by the voice.
        ("carrier filter", ["FilterC"], highpass(24)),
        ("unvoiced", ["FilterA", "FilterB", "EnvFollower", "Noise", "XFade"],
         {"vuv.on": 1, "vuv.lp": 52, "vuv.hp": 100, "vuv.noiseColor": 41,
          "vuv.noiseLevel1": 100, "vuv.xfade": 0, "vuv.mod": 127}),
        ("carrier vca", ["Adsr"], carrier_vca(30, 76)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        ("output vca", ["Adsr"], outvca(30, 76)),
        ("phaser", ["Phaser"],
         {"ph.on": 1, "ph.rate": 40, "ph.center": 70, "ph.feedback": 70, "ph.depth": 64}),
        ("output", ["StereoChorus"], {**chorus(70), "out.level": 106}),
    ],
    knobs=[knob("Voice Level", "voc.level"), knob("Breath", "noise.level"),
           knob("Hiss", "vuv.noiseLevel1"), knob("Attack", "vca.attack"),
           knob("Release", "vca.release"), knob("Phaser Rate", "ph.rate"),
           knob("Chorus Amount", "ch.amount")],
    morph={"label": "Pulse Width", "value": 0, "midi": "none",
           "targets": [target("osc1.pw", 40, "linpw")]},
)

# 10: a whisper: noise as the carrier, a little saw for pitch, some dry voice.
preset(
    id="try-noisevoc", name="NoiseVoc", voices=1, trim=-2.1,
    notes="A whispering vocoder: coloured noise with a faint saw under it, the "
          "gated voice filtered high and a touch of it mixed in dry.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "FilterB", "Expander"],
         voice_input(headroom=True,
                     # the gate 10 dB lower, as the voice comes in with headroom
                     **{"vf.type": 1, "vf.freqB": 20, "gate.in.on": 1,
                        "gate.in.threshold": 20, "gate.in.ratio": 20})),
        ("carrier", ["Noise", "OscA", "Mixer3"],
         {"noise.on": 1, "noise.color": 56, "noise.level": 127, "nshelf.on": 1,
          "nshelf.freq": 90, "nshelf.gain": 127, "nshelf.mode": 0, **osc(1, level=72),
          **mixer(NOISE, OSC1), "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(50)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(104)),
        ("dry voice", ["Mixer3"],
         {"dry.mode": 2, "dry.source": 1, "dry.levelDry": 20, "dry.levelWet": 127}),
        ("output vca", ["Adsr"], outvca(16, 64)),
        ("output", ["StereoChorus"], {**chorus(44, detune=40), "out.level": 100}),
    ],
    knobs=[knob("Noise Color", "noise.color"), knob("Voice Highpass", "vf.freqB"),
           knob("Dry Voice", "dry.levelDry"), knob("Carrier Highpass", "cf.freq"),
           knob("Gate Threshold", "gate.in.threshold", 84), knob("Chorus Rate", "ch.detune"),
           knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 11: three pulses of different widths.
preset(
    id="try-pulsevoc", name="PulseVoc", voices=1, trim=-3.3,
    notes="Three pulses, the second and third slightly detuned, the third an "
          "octave down. The mod wheel deepens and quickens the vibrato.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscSlvB", "OscSlvB", "Mixer3", "LfoA"],
         {**osc(1, wave=3, pw=50, level=124, pitch1=(LFO1, 20)),
          **slave(1, 2, fine=72, pw=80, level=116), **slave(2, 2, detune=52, fine=58, level=108),
          **mixer(OSC1, SLV1, SLV2), **lfo(1, 50), "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(28)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output vca", ["Adsr"], outvca(4, 66)),
        ("output", ["StereoChorus"], {**chorus(46), "out.level": 98}),
    ],
    knobs=[knob("Vibrato", "route.osc1.pitch1.amount"), knob("Pulse 2 Detune", "slv1.fine"),
           knob("Pulse 3 Detune", "slv2.fine"), knob("Pulse 1 Width", "osc1.pw"),
           knob("Pulse 2 Width", "slv1.pw"), knob("Carrier Highpass", "cf.freq"),
           knob("Chorus Amount", "ch.amount")],
    morph=vibrato_morph("route.osc1.pitch1.amount", 14, rate_range=10),
)

# 12: a monotone robot: the pitch stays put whatever the key.
preset(
    id="try-robotvoc", name="RobotVoc", voices=1, trim=5.9,
    notes="The oscillators ignore the keys, so every note speaks on one robot "
          "pitch with a stepped wobble; keys only open the voice. A little of the "
          "high-passed voice runs dry beside it.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Mixer3", "LfoA"],
         {**osc(1, wave=2, coarse=45, kbt=0, level=124, pitch1=(LFO1, 20)),
          **osc(2, wave=3, coarse=57, kbt=0, level=104), **mixer(OSC1, OSC2),
          **lfo(1, 40, 2, wave=4), "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(32)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        ("dry voice", ["FilterC", "Mixer3"],
         {"dry.mode": 2, "dry.source": 1, "dry.hpStages": 1, "dry.hp1Freq": 70,
          "dry.hp1Res": 0, "dry.levelDry": 24, "dry.levelWet": 127}),
        ("output vca", ["Adsr"], outvca(26, 60)),
        ("output", ["StereoChorus"], {**chorus(30), "out.level": 104}),
    ],
    knobs=[knob("Robot Pitch", "osc1.coarse"), knob("Wobble", "route.osc1.pitch1.amount"),
           knob("Wobble Rate", "lfo1.rate"), knob("Dry Level", "dry.levelDry"),
           knob("Dry Highpass", "dry.hp1Freq"), knob("Carrier Highpass", "cf.freq"),
           knob("Chorus Amount", "ch.amount")],
    morph=NO_MORPH,
)

# 13: three saws.
preset(
    id="try-sawvoc", name="SawVoc", voices=1, trim=0.2,
    notes="Three saws detuned either side of the key, the voice high-passed before "
          "analysis. The mod wheel deepens and quickens the vibrato.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "FilterB"],
         voice_input(headroom=True, **{"vf.type": 1, "vf.freqB": 16})),
        ("carrier", ["OscA", "OscSlvC", "OscSlvC", "Mixer3", "LfoA"],
         {**osc(1, level=124, pitch1=(LFO1, 22)), **slave(1, 1, fine=70, level=124),
          **slave(2, 1, fine=58, level=124), **mixer(OSC1, SLV1, SLV2), **lfo(1, 54),
          "vca.on": 0}),
        ("carrier filter", ["FilterC"], highpass(30)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(94)),
        ("output vca", ["Adsr"], outvca(14, 66)),
        ("output", ["StereoChorus"], {**chorus(40), "out.level": 98}),
    ],
    knobs=[knob("Vibrato", "route.osc1.pitch1.amount"), knob("Saw 2 Detune", "slv1.fine"),
           knob("Saw 3 Detune", "slv2.fine"), knob("Vibrato Rate", "lfo1.rate"),
           knob("Voice Highpass", "vf.freqB"), knob("Carrier Highpass", "cf.freq"),
           knob("Chorus Amount", "ch.amount")],
    morph=vibrato_morph("route.osc1.pitch1.amount", 12, rate_range=8),
)

# 14: two pulses, each with its own vibrato and width modulation, and noise.
preset(
    id="squares", name="Squares", voices=1, trim=17.1, knobs_not_shown=False,
    notes="Two square waves an octave apart, each with vibrato from one LFO and "
          "width modulation from the other, a little noise, opened by the note "
          "right after the vocoder.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "OscA", "Noise", "Mixer3"],
         {**osc(1, wave=3, level=124, pitch1=(LFO1, 16), pwm=(LFO2, 36)),
          **osc(2, wave=3, coarse=76, level=108, pitch1=(LFO2, 14), pwm=(LFO1, 30)),
          "noise.on": 1, "noise.color": 20, "noise.level": 30,
          **mixer(OSC1, OSC2, NOISE), "vca.on": 0}),
        ("lfos", ["LfoA", "LfoA"], {**lfo(1, 50), **lfo(2, 70, 1, wave=1)}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(90)),
        ("post vca", ["Adsr"], {"post.on": 1, "post.position": 0, **envelope("post", 16, 60)}),
        ("output", [], {"out.level": 84}),
    ],
    knobs=[knob("Vibrato 1", "route.osc1.pitch1.amount"),
           knob("Vibrato 2", "route.osc2.pitch1.amount"),
           knob("PWM 1", "route.osc1.pwm.amount"), knob("PWM 2", "route.osc2.pwm.amount"),
           knob("LFO 1 Rate", "lfo1.rate"), knob("LFO 2 Rate", "lfo2.rate"),
           knob("Noise Level", "noise.level")],
    morph=NO_MORPH,
)

# 15: gliding pulses, noise for the unvoiced sounds.
preset(
    id="unvoiced", name="unvoiced", voices=1, trim=-2.6,
    notes="Three gliding pulses for the voiced sounds and noise for the unvoiced "
          "ones, chosen by comparing the voice's low and high bands; the voice is "
          "compressed first. The morph pulls the three pulse widths apart.",
    blocks=[
        ("keys", ["VoiceAllocator", "PortamentoA"],
         {**midi(1), "port.mode": 1, "port.time": 50}),
        ("voice in", ["Mixer3", "Compressor"],
         voice_input(**{"comp.in.on": 1, "comp.in.threshold": 20, "comp.in.ratio": 30,
                        "comp.in.release": 30, "comp.in.refLevel": COMP_REF})),
        ("carrier", ["OscA", "OscSlvB", "OscSlvB", "Mixer3"],
         {**osc(1, wave=3, kbt=0, level=124, pitch1=(PORT, 127)),
          **slave(1, 2, fine=68, level=116), **slave(2, 2, detune=76, level=104),
          **mixer(OSC1, SLV1, SLV2), "vca.on": 0}),
        # Blocks the carrier's DC (pulses off centre, dark noise), which band 0 of the
        # bank would pass shaped by the voice.
        ("carrier filter", ["FilterC"], highpass(24)),
        ("unvoiced", ["FilterA", "FilterB", "EnvFollower", "Noise", "XFade"],
         {"vuv.on": 1, "vuv.lp": 52, "vuv.hp": 100, "vuv.noiseColor": 41,
          "vuv.noiseLevel1": 110, "vuv.xfade": 0, "vuv.mod": 127}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(98)),
        ("output vca", ["Adsr"], outvca(4, 66)),
        ("output", [], {"out.level": 98}),
    ],
    knobs=[knob("Level", "out.level"), knob("Noise Color", "vuv.noiseColor"),
           knob("Glide", "port.time"), knob("Voiced Lowpass", "vuv.lp"),
           knob("Unvoiced Highpass", "vuv.hp"), knob("Comp Threshold", "comp.in.threshold", 42),
           knob("Vocoder Level", "voc.level")],
    morph={"label": "Pulse Width", "value": 16, "midi": "none",
           "targets": [target("osc1.pw", -40, "linpw"), target("slv1.pw", 40, "linpw"),
                       target("slv2.pw", -30, "linpw")]},
)

# 16: pulses with a switchable unvoiced detector; the morph brings in a third
# pulse a fifth up.
preset(
    id="try-unvoicedvocoder02", name="UnvoicedVocoder02", voices=1, trim=-5.6,
    notes="Two pulses, with noise on the voice's unvoiced sounds when the UV "
          "switch is up. The morph fades in a third pulse a fifth above and "
          "narrows it.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "Compressor"],
         voice_input(**{"comp.in.on": 1, "comp.in.threshold": 20, "comp.in.ratio": 24,
                        "comp.in.refLevel": COMP_REF})),
        ("carrier", ["OscA", "OscSlvB", "OscSlvB", "Mixer3"],
         {**osc(1, wave=3, level=124), **slave(1, 2, fine=70, level=116),
          **slave(2, 2, detune=71, pw=64, level=40), **mixer(OSC1, SLV1, SLV2),
          "vca.on": 0}),
        # Blocks the carrier's DC (pulses off centre, dark noise), which band 0 of the
        # bank would pass shaped by the voice.
        ("carrier filter", ["FilterC"], highpass(24)),
        ("unvoiced", ["FilterA", "FilterB", "EnvFollower", "Noise", "XFade"],
         {"vuv.on": 127, "vuv.lp": 56, "vuv.hp": 96, "vuv.noiseColor": 50,
          "vuv.noiseLevel1": 104}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        ("output vca", ["Adsr"], outvca(4, 64)),
        ("output", [], {"out.level": 104}),
    ],
    knobs=[knob("Noise Color", "vuv.noiseColor"), knob("UV Switch", "vuv.on"),
           knob("Voiced Lowpass", "vuv.lp"), knob("Unvoiced Highpass", "vuv.hp"),
           knob("Comp Threshold", "comp.in.threshold", 42), knob("Vocoder Level", "voc.level"),
           knob("Pulse Detune", "slv1.fine")],
    morph={"label": "Third Pulse", "value": 62, "midi": "none",
           "targets": [target("slv2.pw", 40, "linpw"), target("slv2.level", 70, "tab32")]},
)

# 17: one shared synthesis, a shaped and gated voice, boosted at the end.
preset(
    id="vc-tolv-vocoder2", name="VC_TolvVocoder2", voices=1, trim=-0.5, synthesis="shared",
    notes="A saw and a pulse an octave down through one shared vocoder, the voice "
          "equalised, gated and compressed, the result boosted at the end. The mod "
          "wheel sets the vibrato.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1, synthesis=1)),
        ("voice in", ["Mixer3", "EqMid", "Expander", "Compressor"],
         voice_input(**{"eq.on": 1, "eq.freq": 70, "eq.gain": 72, "eq.bw": 30,
                        "gate.in.on": 1, "gate.in.threshold": 24,
                        "comp.in.on": 1, "comp.in.threshold": 22, "comp.in.ratio": 20,
                        "comp.in.refLevel": COMP_REF})),
        ("carrier", ["OscA", "OscA", "Mixer3", "LfoA"],
         {**osc(1, level=124, pitch1=(LFO1, 0)), **osc(2, wave=3, coarse=52, fine=66, level=116),
          **mixer(OSC1, OSC2), **lfo(1, 52)}),
        ("carrier vca", ["Adsr"], carrier_vca(8, 64, decay=40, sustain=110)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(96)),
        ("output filter", ["FilterC", "Mixer3"], subsonic(16)),
        ("output", ["Amplifier"], {"pg.gain": "amp:105", "out.level": 96}),
    ],
    knobs=[knob("EQ Freq", "eq.freq"), knob("EQ Gain", "eq.gain"),
           knob("Gate Threshold", "gate.in.threshold", 84), knob("Attack", "vca.attack"),
           knob("Release", "vca.release"), knob("Comp Threshold", "comp.in.threshold", 42),
           knob("Booster", "pg.gain[0]")],
    morph=vibrato_morph("route.osc1.pitch1.amount", 34, value=92),
)

# 18: a modulated pulse with a detuned partner, compressed voice.
preset(
    id="try-vocalencoder03", name="VocalEncoder03", voices=1, trim=-6.0,
    notes="A pulse with slow width modulation and a detuned second pulse; the "
          "voice goes through a compressor whose threshold and ratio are on the "
          "panel.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3", "Compressor"],
         voice_input(**{"comp.in.on": 1, "comp.in.threshold": 18, "comp.in.ratio": 30,
                        "comp.in.refLevel": COMP_REF})),
        ("carrier", ["OscA", "OscSlvB", "Mixer3", "LfoA"],
         {**osc(1, wave=3, level=124, pwm=(LFO1, 40)), **slave(1, 2, fine=72, level=116),
          **mixer(OSC1, SLV1), **lfo(1, 74, 1), "vca.on": 0}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(104)),
        ("output vca", ["Adsr"], outvca(3, 64)),
        ("output", [], {"out.level": 108}),
    ],
    knobs=[knob("Vocoder Level", "voc.level"), knob("Osc Coarse", "osc1.coarse"),
           knob("PWM Rate", "lfo1.rate"), knob("PWM Depth", "route.osc1.pwm.amount"),
           knob("Pulse Detune", "slv1.fine"), knob("Comp Threshold", "comp.in.threshold", 42),
           knob("Comp Ratio", "comp.in.ratio", 66)],
    morph=NO_MORPH,
)

# 19: a gliding pulse whose width follows the voice; aftertouch adds vibrato.
preset(
    id="vocoder-2", name="Vocoder 2", voices=1, trim=8.8,
    notes="A gliding pulse whose width follows the level of the voice. Channel "
          "aftertouch brings in vibrato.",
    blocks=[
        ("keys", ["VoiceAllocator", "PortamentoA"],
         {**midi(1), "port.mode": 1, "port.time": 40}),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("follower", ["EnvFollower"], {"vef.attack": 10, "vef.release": 40, "vef.tap": 0}),
        ("carrier", ["OscA", "LfoA"],
         {**osc(1, wave=3, pw=56, kbt=0, pitch1=(PORT, 127), pitch2=(LFO1, 0),
                pwm=(VEF, 12)), **lfo(1, 54), "cmix.type": 0, "cmix.direct": OSC1}),
        ("carrier vca", ["Adsr"], carrier_vca(2, 70)),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(100)),
        ("output vca", ["Adsr"], outvca(2, 70)),
        ("output", [], {"out.level": 100}),
    ],
    knobs=[knob("Pulse Width", "osc1.pw"), knob("PW Follow", "route.osc1.pwm.amount"),
           knob("Glide", "port.time"), knob("Follow Attack", "vef.attack"),
           knob("Follow Release", "vef.release"), knob("Vibrato Rate", "lfo1.rate"),
           knob("Release", "vca.release")],
    morph=vibrato_morph("route.osc1.pitch2.amount", 36, midi="aftertouch"),
)

# 20: an envelope accent on pitch and filter at every note; the morph raises
# the pitch.
preset(
    id="try-wierdaccent", name="WierdAccent", voices=1, trim=-3.5,
    notes="Every note starts with an accent: a quick pitch blip and a filter sweep "
          "from the modulation envelope. The second pulse follows a silent master "
          "oscillator on the key, so the morph raises the first pulse by up to 25 "
          "semitones against it.",
    blocks=[
        ("keys", ["VoiceAllocator"], midi(1)),
        ("voice in", ["Mixer3"], voice_input(headroom=True)),
        ("carrier", ["OscA", "MasterOsc", "OscSlvB", "Mixer3"],
         {**osc(1, wave=3, pw=52, level=124, pitch2=(MENV, 40)), "osc2.type": 1,
          **slave(1, 2, fine=70, level=116, master=1), **mixer(OSC1, SLV1), "vca.on": 0}),
        ("accent", ["Adsr"], {"menv.on": 1, **envelope("menv", 4, 40, decay=56, sustain=0)}),
        ("carrier filter", ["FilterD"],
         {"cf.type": 4, "cf.mode": 0, "cf.freq": 100, "cf.res": 20, "cf.kbt": 64,
          "route.cf.fm1.src": MENV, "route.cf.fm1.amount": 60}),
        ("vocoder", ["VocoderAnalysis", "VocoderSynthesis"], vocoder(98)),
        ("output vca", ["Adsr"], outvca(40, 64)),
        ("output", ["StereoChorus"], {**chorus(36), "out.level": 100}),
    ],
    knobs=[knob("Accent", "route.osc1.pitch2.amount"), knob("Pulse 2 Detune", "slv1.fine"),
           knob("Accent Glide", "menv.attack"), knob("Accent Release", "menv.decay"),
           knob("Accent Band", "cf.freq"), knob("Pulse 1 Width", "osc1.pw"),
           knob("Chorus Amount", "ch.amount")],
    morph={"label": "Pitch", "value": 0, "midi": "none",
           "targets": [target("osc1.coarse", 25, "pitch", pair="osc1.fine", pairRange=0)]},
)


# Levels found by auditioning every preset (tools/audition.cpp, the zarn_audition
# test): four voices of a chord on recorded speech and on a synthetic voice, each
# near the set's median EBU R128 loudness after its fixed output trim, with true
# peaks below -1 dBTP; each replaces the value its block gives. The trims themselves
# are never tuned.
LEVELS = {
    "2vocringmod": {"out.level": 108, "voc.level": 127},
    "basic-vocoder": {"out.level": 110, "voc.level": 121},
    "keyedvocoder": {"out.level": 117, "voc.level": 127, "osc1.level": 127, "osc2.level": 124},
    "noise-choir": {"out.level": 124, "voc.level": 122},
    "squares": {"out.level": 79, "voc.level": 102},
    "try-chordvoc": {"out.level": 127, "voc.level": 126,
                     "osc1.level": 127, "slv1.level": 124, "slv2.level": 124},
    "try-harmonysisters": {"out.level": 117, "voc.level": 116},
    "try-manhattantrans": {"out.level": 127, "voc.level": 113},
    "try-multivoc": {"out.level": 108, "voc.level": 120},
    "try-noisevoc": {"out.level": 119, "voc.level": 127},
    "try-pulsevoc": {"out.level": 127, "voc.level": 125},
    "try-robotvoc": {"out.level": 117, "voc.level": 100},
    "try-sawvoc": {"out.level": 127, "voc.level": 124, "osc1.level": 127},
    "try-unvoicedvocoder02": {"out.level": 127, "voc.level": 102,
                              "osc1.level": 127, "slv1.level": 124},
    "try-vocalencoder03": {"out.level": 127, "voc.level": 110,
                           "osc1.level": 127, "slv1.level": 124},
    "try-wierdaccent": {"out.level": 127, "voc.level": 123, "osc1.level": 127, "slv1.level": 124},
    "unvoiced": {"out.level": 127, "voc.level": 91},
    "vc-tolv-vocoder2": {"out.level": 127, "voc.level": 93},
    "vocoder-2": {"out.level": 94, "voc.level": 115},
    "wp-vocoder": {"voc.level": 105, "out.level": 108},
}


def apply_levels(p):
    for field, value in LEVELS.get(p["id"], {}).items():
        hits = [fields for _, _, fields in p["blocks"] if field in fields]
        if not hits:
            raise SystemExit("%s: level %s is not set by any block" % (p["id"], field))
        for fields in hits:
            fields[field] = value


def knob_value(position, lo, hi):
    return lo + (((hi - lo + 1) * max(0, min(127, position))) >> 7)


def field_value(blocks, name):
    """The integer that the blocks leave in a field or gain-stage term."""
    base, term = name, None
    if name.endswith("]"):
        base, term = name[:-1].split("[")
        term = int(term)
    value = None
    for _, _, fields in blocks:
        if base in fields:
            value = fields[base]
    if value is None:
        raise SystemExit("knob target %s is not set by any block" % name)
    if term is not None:
        kind, number = value.split(",")[term].split(":")
        return int(number)
    return int(value)


def stored_position(value, lo, hi):
    for position in range(128):
        if knob_value(position, lo, hi) == value:
            return position
    raise SystemExit("no knob position gives %d in %d..%d" % (value, lo, hi))


def document(p):
    blocks = p["blocks"]
    knobs = []
    for label, field, hi in p["knobs"]:
        value = field_value(blocks, field)
        knobs.append({"label": label, "value": stored_position(value, 0, hi),
                      "targets": [{"field": field, "min": 0, "max": hi}]})
    morph = p["morph"]
    doc = {
        "format": "zarn-preset 1",
        "id": p["id"],
        "name": p["name"],
        "credit": CREDIT,
        "source": SOURCE,
        "notes": p["notes"],
        "status": "exact",
        "shipped": True,
        "voices": {"file": p["voices"], "velm": p["voices"], "default": p["voices"]},
        "synthesis": p.get("synthesis", "per voice"),
        "bandMapOrigin": p.get("band_map", "each band follows its own band"),
        "carrier": p.get("carrier", "internal"),
        "blocks": [{"block": name, "modules": modules, "fields": fields}
                   for name, modules, fields in blocks],
    }
    if p.get("knobs_not_shown", True):
        doc["knobsNotShown"] = []
    doc["knobs"] = knobs
    doc["morph"] = {"label": morph["label"], "value": morph["value"], "midi": morph["midi"],
                    "targets": morph["targets"]}
    doc["ignored"] = []
    doc["inputTrimDb"] = 0.0
    doc["outputTrimDb"] = p["trim"]
    return doc


def outputs():
    """Every file the script writes, as {file name: text}, in program order."""
    files = {}
    ids = []
    for p in PRESETS:
        apply_levels(p)
        files[p["id"] + ".json"] = json.dumps(document(p), indent=2, ensure_ascii=False) + "\n"
        ids.append(p["id"])
    files["shipped.txt"] = ("# Presets embedded in the plugin, in program order.\n" +
                            "".join(i + "\n" for i in ids))
    return files


def main():
    """Writes the documents; with --check only compares them with the committed ones
    and fails, naming each file that differs, when the script would change any."""
    out_dir = os.path.join(ROOT, "resources", "presets")
    files = outputs()
    if sys.argv[1:] == ["--check"]:
        stale = []
        for name, text in files.items():
            try:
                with open(os.path.join(out_dir, name), encoding="utf-8", newline="") as f:
                    if f.read() == text:
                        continue
            except FileNotFoundError:
                pass
            stale.append(name)
        for name in stale:
            print("resources/presets/%s differs from what tools/gen_presets.py writes" % name)
        return 1 if stale else 0
    os.makedirs(out_dir, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(out_dir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
