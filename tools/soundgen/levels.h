// Level tools: peak and loudness measures, gain in decibels, edge fades and final levelling.
#pragma once

#include "tools/soundgen/signal.h"

namespace soundgen {

float dbToGain(double db);
float peak(const Samples& samples);
// RMS of the loudest window, so a short blip and a long chime can be compared fairly.
double loudestWindowRms(const Samples& samples, double windowSeconds);
// Loudest-window RMS after a gentle low cut, so a deep thud and a bright ping compare as heard.
double perceivedLoudness(const Samples& samples);
void scale(Samples& samples, float gain);
void fadeEdges(Samples& samples, double fadeInSeconds, double fadeOutSeconds);

// Brings an effect's loudness to the target, unless that would push its peak past the ceiling.
void levelEffect(Samples& samples, double targetRmsDb, double peakCeilingDb);

}  // namespace soundgen
