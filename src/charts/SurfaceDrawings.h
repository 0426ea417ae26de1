#pragma once

class Q3DSurface;

// The surface charts' OpenGL drawings. A drawing made costs the software renderer half a second (its
// context, shaders and renderer); one a chart gave up is kept, for the next chart to take over in a tenth.
namespace zendral::charts::drawings {

// A drawing for a chart: the spare one, emptied of its series, custom items and input handlers, or a new
// one. It has no X window: one is made at the drawing's size when the drawing is shown.
Q3DSurface* take();
// Keeps a drawing a chart gives up, out of its window and without an X window, as the spare one (the
// spare before it goes).
void giveBack(Q3DSurface* drawing);
// Whether a drawing is spare.
bool spare();
// How many drawings exist, spare or held by a chart.
int alive();

} // namespace zendral::charts::drawings
