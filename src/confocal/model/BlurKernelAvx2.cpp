// The blur's row convolution with AVX2 (this file alone is compiled with -mavx2; it runs only where the
// processor has AVX2). No fused multiply-add: every product is rounded before its addition.
#define ZENDRAL_BLUR_KERNEL avx2
#include "confocal/model/BlurKernel.inc"
