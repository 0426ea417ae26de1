#pragma once

#include "confocal/model/Palette.h"
#include "confocal/model/Volume.h"

#include <array>
#include <functional>
#include <vector>

namespace zendral::confocal {

// A 4 × 4 transformation matrix stored column by column, as OpenGL keeps its matrices:
// the element in row r and column c is m[c * 4 + r].
struct Mat4 {
    std::array<double, 16> m{};

    static Mat4 identity();
    double operator()(int row, int col) const { return m[col * 4 + row]; }
    double& operator()(int row, int col) { return m[col * 4 + row]; }

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    friend bool operator==(const Mat4&, const Mat4&) = default;
};

// The fixed-function transformations, with the matrices OpenGL multiplies onto the current one.
Mat4 rotation(double degrees, double x, double y, double z); // about the axis (x, y, z), normalised first
Mat4 scaling(double sx, double sy, double sz);
Mat4 translation(double tx, double ty, double tz);
Mat4 ortho(double left, double right, double bottom, double top, double nearVal, double farVal);

enum class PrimitiveKind { Points, Lines, LineLoop, Polygon };

// One batch of primitives in one colour. `size` is the point size for points and the line width for
// lines, loops and polygons; `xyz` holds the vertices, three coordinates each.
struct DrawGroup {
    PrimitiveKind kind;
    Rgb colour;
    float size;
    std::vector<float> xyz;

    friend bool operator==(const DrawGroup&, const DrawGroup&) = default;
};

// What one drawing of the 3-D view puts on the screen: the groups, drawn under `matrix`, the
// model-view matrix in force while they are drawn. `colour` is the current drawing colour; a value
// without a palette colour leaves it as it is, so it carries over from one group to the next.
struct Scene {
    Mat4 matrix = Mat4::identity();
    std::vector<DrawGroup> groups;
    Rgb colour{255, 255, 255};
};

// The view controls of the 3-D window, as numbers.
struct ViewControls {
    double scale = 1;
    int rotX = 0, rotY = 0, rotZ = 0;
    int movX = 0, movY = 0, movZ = 0;
    bool axis = true;
};

// The window's persistent model-view matrix. It starts tilted 30° towards the viewer, turned 130° about
// y and zoomed by 1.2; every drawing multiplies its scale and rotations onto it for good, so the
// picture keeps turning by the rotation angles at each drawing, while the moves apply to one drawing only.
class ViewMatrix {
public:
    ViewMatrix();

    const Mat4& modelView() const { return modelView_; }
    static Mat4 projection(); // ortho(-200, 200, -200, 200, -500, 500)

    // Applies the scale and the rotations to the persistent matrix and starts a scene drawn under it,
    // moved by the controls and by (-150, -35, 0); the scene opens with the axis lines when asked.
    Scene beginDrawing(const ViewControls& controls);
    // Keeps the colour the scene ended with: the next drawing starts from it.
    void endDrawing(const Scene& scene) { colour_ = scene.colour; }

private:
    Mat4 modelView_;
    Rgb colour_{255, 255, 255};
};

// Axis lines of width 1 from (-1, -1, -1): red to (X, 0, 0), green to (0, Y, 0), blue to (0, 0, Z).
void drawaxis(Scene& scene, double X, double Y, double Z);

// The whole volume (C × 2R × 2R) as points of size 4: every cell of the quarter a, b < R that is neither
// 0 nor NaN, in its palette colour against M, mirrored across the two middle planes of the cross-section.
// slice(x) runs before each slice is drawn.
void drawShow(Scene& scene, const Volume& V, double M, const std::function<void(int x)>& slice = {});

// The slab b = Round(5H/11) … Round(6H/11) (H = 2R - 1) of the half a < R, mirrored across the middle
// plane of a, as points of size 4; slice(x) runs before each slice.
void drawChop(Scene& scene, const Volume& V, double M, const std::function<void(int x)>& slice = {});

// One ring of width 5 per slice around the fibre axis, coloured by the cell at the ring's angle 0:
// the end slices as filled polygons first, then the others as closed lines.
void drawRings(Scene& scene, const Volume& V, double M);

} // namespace zendral::confocal
