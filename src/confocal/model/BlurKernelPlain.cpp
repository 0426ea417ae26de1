// The blur's row convolution for the plain x86-64 instruction set (and any other machine).
#define ZENDRAL_BLUR_KERNEL plain
#include "confocal/model/BlurKernel.inc"
