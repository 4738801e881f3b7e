// Short names of the module Params that the application rows (engine/chain_apply.cpp)
// and the ramp slot table (engine/chain_slots.cpp) name on nearly every line.
#pragma once

#include "engine/chain.h"

namespace zarn::params {

using FA = FilterA::Param;
using FB = FilterB::Param;
using FC = FilterC::Param;
using FD = FilterD::Param;
using FE = FilterE::Param;
using FF = FilterF::Param;
using Shelf = EqShelving::Param;
using Mid = EqMid::Param;
using Vowel = VocalFilter::Param;
using Mix = Mixer3::Param;
using Mix8 = Mixer8::Param;
using Fade = XFade::Param;
using PanP = Pan::Param;
using Ph = Phaser::Param;
using Cho = StereoChorus::Param;
using Exp = Expander::Param;
using Comp = Compressor::Param;
using Drum = DrumSynth::Param;
using LA = LfoA::Param;
using LC = LfoC::Param;
using LS = LfoSlave::Param;
using SlvC = OscSlvC::Param;
using SlvB = OscSlvB::Param;

} // namespace zarn::params
