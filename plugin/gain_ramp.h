// A level trim that glides exponentially to a new gain over a fixed number of samples,
// in single precision so that a replay lands on exactly the same samples.
#pragma once

#include <algorithm>
#include <cmath>

namespace zarn {

struct GainRamp {
    float current = 1.0f;
    float target = 1.0f;
    int remaining = 0;   // samples left in the ramp
    float factor = 0.0f; // per-sample multiplier
    int rampLength = 0;  // samples per ramp

    // Equal within float rounding; non-finite gains count only when exactly equal.
    static bool nearlyEqual(float a, float b) {
        if (!std::isfinite(a) || !std::isfinite(b)) return a == b;
        const float d = std::fabs(a - b);
        return d <= 1.17549435e-38f || d <= 1.1920929e-07f * std::max(std::fabs(a), std::fabs(b));
    }

    // Starts a fresh ramp from the current gain unless the gain is already the target; a
    // gain that is not finite keeps the ramp as it is.
    void setTarget(float gain) {
        if (!std::isfinite(gain) || nearlyEqual(gain, target)) return;
        if (rampLength <= 0) {
            remaining = 0;
            current = target = gain;
            return;
        }
        remaining = rampLength;
        target = gain;
        factor = std::exp((std::log(gain) - std::log(std::fabs(current))) / float(rampLength));
    }

    // The gain for the next sample; the last step of a ramp lands exactly on the target.
    float next() {
        if (remaining <= 0) return target;
        --remaining;
        current = remaining > 0 ? current * factor : target;
        return current;
    }

    void skip(int n) {
        if (n < remaining) {
            remaining -= n;
            current = current * float(std::pow(double(factor), double(n)));
        } else {
            remaining = 0;
            current = target;
        }
    }
};

} // namespace zarn
