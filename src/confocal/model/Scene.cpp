/*
 * Builds the 3-D view as plain data: matrix helpers that follow OpenGL's fixed-function formulas,
 * and drawing functions that append coloured groups of points, lines and rings to a Scene.
 * ViewMatrix keeps the model-view matrix between drawings; a drawing runs beginDrawing, then the
 * draw functions, then endDrawing, which carries the scene's last colour into the next drawing.
 * The scene's current colour is shared state: each drawn value sets it to its band colour, and a
 * value without a band leaves the colour before.
 */
#include "confocal/model/Scene.h"

#include "core/Rounding.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace zendral::confocal {

Mat4 Mat4::identity() {
    // Mat4's elements start at zero, so only the diagonal needs setting.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        r(i, i) = 1;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    return r;
}

Mat4 rotation(double degrees, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero gives no direction, and the result is no rotation.
    if (length == 0) return Mat4::identity();
    x /= length;
    y /= length;
    z /= length;
    const double angle = degrees * std::numbers::pi / 180;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    Mat4 r = Mat4::identity();
    // With c = cos, s = sin and t = 1 − c: 90° about (0, 0, 1) gives r(0,1) = −1 and r(1,0) = 1,
    // turning x into y.
    r(0, 0) = x * x * t + c;
    r(0, 1) = x * y * t - z * s;
    r(0, 2) = x * z * t + y * s;
    r(1, 0) = y * x * t + z * s;
    r(1, 1) = y * y * t + c;
    r(1, 2) = y * z * t - x * s;
    r(2, 0) = x * z * t - y * s;
    r(2, 1) = y * z * t + x * s;
    r(2, 2) = z * z * t + c;
    return r;
}

Mat4 scaling(double sx, double sy, double sz) {
    Mat4 r = Mat4::identity();
    r(0, 0) = sx;
    r(1, 1) = sy;
    r(2, 2) = sz;
    return r;
}

Mat4 translation(double tx, double ty, double tz) {
    Mat4 r = Mat4::identity();
    r(0, 3) = tx;
    r(1, 3) = ty;
    r(2, 3) = tz;
    return r;
}

Mat4 ortho(double left, double right, double bottom, double top, double nearVal, double farVal) {
    Mat4 r = Mat4::identity();
    // Maps x from left … right and y from bottom … top onto −1 … 1; under the projection's −200 …
    // 200, x = 100 maps to 0.5.
    r(0, 0) = 2 / (right - left);
    r(1, 1) = 2 / (top - bottom);
    r(2, 2) = -2 / (farVal - nearVal);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farVal + nearVal) / (farVal - nearVal);
    return r;
}

namespace {

constexpr float kPointSize = 4;
constexpr float kRingWidth = 5;

void setColour(Scene& scene, double v, double M) {
    // setcolor gives nothing for NaN, and then the current colour stays.
    if (const auto colour = setcolor(v, M)) scene.colour = *colour;
}

// Points in the current colour; they join the previous group when that holds points of the same look.
void addPoints(Scene& scene, std::initializer_list<float> xyz) {
    // A new group starts on the first points, after lines or rings, or at a change of colour; a
    // run of cells in one band shares a group.
    if (scene.groups.empty() || scene.groups.back().kind != PrimitiveKind::Points ||
        scene.groups.back().colour != scene.colour || scene.groups.back().size != kPointSize)
        scene.groups.push_back({PrimitiveKind::Points, scene.colour, kPointSize, {}});
    auto& points = scene.groups.back().xyz;
    points.insert(points.end(), xyz);
}

bool isDrawn(double v) {
    // Cells of 0 and NaN are not drawn.
    return v != 0 && !std::isnan(v);
}

float rounded(long double v) {
    return static_cast<float>(core::roundHalfEven(v));
}

} // namespace

ViewMatrix::ViewMatrix()
    : modelView_(Mat4::identity() * rotation(-30, 1, 0, 0) * rotation(130, 0, 1, 0) *
                 scaling(1.2, 1.2, 1.2)) {}

Mat4 ViewMatrix::projection() {
    return ortho(-200, 200, -200, 200, -500, 500);
}

Scene ViewMatrix::beginDrawing(const ViewControls& controls) {
    const double s = controls.scale;
    // These products stay in modelView_, so a scale of 1.1 grows the picture by 1.1 at every
    // drawing and rotY = 5 turns it 5° further each time; a scale of 1 and angles of 0 leave it
    // unchanged.
    modelView_ = modelView_ * scaling(s, s, s);
    modelView_ = modelView_ * rotation(controls.rotX, 1, 0, 0);
    modelView_ = modelView_ * rotation(controls.rotY, 0, 1, 0);
    modelView_ = modelView_ * rotation(controls.rotZ, 0, 0, 1);

    Scene scene;
    // The translations stand to the right of the kept matrix, so they shift the model before it is
    // turned and scaled.
    scene.matrix =
        modelView_ * translation(controls.movX, controls.movY, controls.movZ) * translation(-150, -35, 0);
    scene.colour = colour_;
    // Lengths of 1e6 carry the axes far past the −200 … 200 box of the projection.
    if (controls.axis) drawaxis(scene, 1e6, 1e6, 1e6);
    return scene;
}

void drawaxis(Scene& scene, double X, double Y, double Z) {
    const auto line = [&scene](Rgb colour, double x, double y, double z) {
        // Each line sets the current colour, so it is blue after the axes and stays blue until a
        // value with a band colour replaces it.
        scene.colour = colour;
        scene.groups.push_back(
            {PrimitiveKind::Lines,
             colour,
             1,
             {-1, -1, -1, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}});
    };
    line({255, 0, 0}, X, 0, 0);
    line({0, 255, 0}, 0, Y, 0);
    line({0, 0, 255}, 0, 0, Z);
}

void drawShow(Scene& scene, const Volume& V, double M, const std::function<void(int x)>& slice) {
    // With na = 6, R = 3 and H = 5, rows 0 … 2 are read and mirrored to 5 … 3; with na = 5 the
    // middle row 2 is never drawn.
    const int R = V.na() / 2;
    const int H = V.na() - 1;
    if (V.nb() != V.na()) return; // not a fibre volume: its cross-section is square
    for (int x = 0; x < V.nx(); ++x) {
        if (slice) slice(x);
        for (int a = 0; a < R; ++a)
            for (int b = 0; b < R; ++b) {
                const double v = V.at(x, a, b);
                if (!isDrawn(v)) continue;
                setColour(scene, v, M);
                const float fx = x, fa = a, fb = b, ma = H - a, mb = H - b;
                // The mirrored points take the colour of the quarter's cell, not of the cells they
                // land on.
                addPoints(scene, {fx, fa, fb, fx, ma, fb, fx, fa, mb, fx, ma, mb});
            }
    }
}

void drawChop(Scene& scene, const Volume& V, double M, const std::function<void(int x)>& slice) {
    const int R = V.na() / 2;
    const int H = V.na() - 1;
    if (V.nb() != V.na()) return;
    // With na = 20, H = 19: b0 = Round(8.64) = 9 and b1 = Round(10.36) = 10, a slab two cells
    // thick about the middle.
    const int b0 = static_cast<int>(core::roundHalfEven(5.0L * H / 11));
    const int b1 = static_cast<int>(core::roundHalfEven(6.0L * H / 11));
    for (int x = 0; x < V.nx(); ++x) {
        if (slice) slice(x);
        for (int a = 0; a < R; ++a)
            for (int b = b0; b <= b1; ++b) {
                const double v = V.at(x, a, b);
                if (!isDrawn(v)) continue;
                setColour(scene, v, M);
                const float fx = x, fa = a, fb = b, ma = H - a;
                addPoints(scene, {fx, fa, fb, fx, ma, fb});
            }
    }
}

void drawRings(Scene& scene, const Volume& V, double M) {
    const int C = V.nx();
    if (C == 0) return;
    const int R = V.na() / 2;
    // R = 50 gives c = Round(49.5) = 50 (ties to even) and a ring radius of 49; R = 3 gives c = 2
    // and rho = 1.
    const int c = static_cast<int>(core::roundHalfEven((2.0L * R - 1) / 2));
    const int rho = c - 1;
    // The cell at the ring's angle 0; a cross-section too small to hold it gives no colour.
    const bool hasColourCell = c >= 0 && c < V.na() && c + rho >= 0 && c + rho < V.nb();

    const auto ring = [&](int x, PrimitiveKind kind) {
        // The colour cell (c, c + rho) is where the ring's vertex at angle 0 lands, so the ring
        // takes the colour of a cell on it.
        if (hasColourCell) setColour(scene, V.at(x, c, c + rho), M);
        DrawGroup group{kind, scene.colour, kRingWidth, {}};
        group.xyz.reserve(25 * 3);
        // 0 … 360 in steps of 15 gives 25 vertices, the last at the same place as the first, since
        // sin 360° times rho rounds to 0.
        for (int degrees = 0; degrees <= 360; degrees += 15) {
            const long double phi = degrees * std::numbers::pi_v<long double> / 180;
            group.xyz.push_back(static_cast<float>(x));
            group.xyz.push_back(rounded(std::sin(phi) * rho) + c);
            group.xyz.push_back(rounded(std::cos(phi) * rho) + c);
        }
        // Each ring becomes its own group, even when its colour matches the one before.
        scene.groups.push_back(std::move(group));
    };

    ring(0, PrimitiveKind::Polygon);
    // With C = 1 both ends are slice 0, which gets two polygons and no loops.
    ring(C - 1, PrimitiveKind::Polygon);
    for (int x = 1; x <= C - 2; ++x)
        ring(x, PrimitiveKind::LineLoop);
}

} // namespace zendral::confocal
