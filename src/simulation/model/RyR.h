#pragma once

#include "core/Random.h"

namespace zendral::simulation {

// Stochastic release through the RyR channels at one surface point.
//
// Each channel cycles closed -> open (k1) -> closed (b1), open -> inactivated (k2) -> closed (b2), with
// calcium-dependent k1 and k2; all channels are closed at time 0. The open probability at tau follows
// from the two eigenvalues of that cycle; then RyR_ChannelCount channels are drawn, each open when its
// uniform draw falls below the probability, and each open channel carries (Csr - c)·RyR_FluxPerChannel.

// The open probability of a channel at time tau (ms) with free calcium c (µM); not clamped.
long double ryrOpenProbability(double c, double tau);

// Draws the channels with open probability P: the flux in µM/ms, a whole multiple of (Csr - c)·F.
double ryrDraw(long double P, double c, double Csr, core::Random32& random);
// The same, comparing every draw with P as a real: the reference ryrDraw is tested against.
double ryrDrawReference(long double P, double c, double Csr, core::Random32& random);

// The release flux at one surface point: both of the above.
double RyR(double c, double Csr, double tau, core::Random32& random);

} // namespace zendral::simulation
