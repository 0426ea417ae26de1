#include "confocal/model/Palette.h"
#include "confocal/model/Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

using namespace zendral::confocal;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct Vertex {
    float x, y, z;
    Rgb colour;
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

// Every vertex of the scene's point groups, in drawing order, with its colour.
std::vector<Vertex> pointsOf(const Scene& scene) {
    std::vector<Vertex> out;
    for (const auto& g : scene.groups) {
        EXPECT_EQ(g.kind, PrimitiveKind::Points);
        EXPECT_EQ(g.size, 4.0f);
        EXPECT_EQ(g.xyz.size() % 3, 0u);
        for (size_t i = 0; i + 2 < g.xyz.size(); i += 3)
            out.push_back({g.xyz[i], g.xyz[i + 1], g.xyz[i + 2], g.colour});
    }
    return out;
}

void expectNear(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-12) << "element " << i;
}

std::array<double, 4> apply(const Mat4& m, double x, double y, double z) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m(row, 0) * x + m(row, 1) * y + m(row, 2) * z + m(row, 3);
    return r;
}

TEST(Palette, BandsAgainstTheLargestValue) {
    struct Case {
        double v, M;
        Rgb colour;
    };
    const Case cases[] = {
        {34, 68, {0, 255, 0}},
        {34.5, 68, {15, 255, 0}},
        {1, 68, {0, 0, 255}},
        {67.5, 68, {255, 0, 0}},
        {67, 68, {255, 15, 0}},
        {1e9, 68, kRed},
        {-5, 68, kBlue},
        {1.0000001, 68, {0, 15, 255}},
        // The irregular steps of the palette, each value in the middle of its band.
        {56.5, 68, {255, 175, 0}},
        {55.5, 68, {255, 180, 0}},
        {45.5, 68, {170, 255, 0}},
        {44.5, 68, {165, 255, 0}},
        {22.5, 68, {0, 255, 175}},
        {21.5, 68, {0, 255, 190}},
        {17.5, 68, {0, 255, 255}},
        // Thresholds are K·M/68 in extended precision: 10/68 rounded to a double lies just above the
        // threshold of band 10, so it belongs to band 11.
        {10.0 / 68, 1, {0, 150, 255}},
        // Without a largest value every positive value is red and the rest blue.
        {0.001, 0, kRed},
        {-0.001, 0, kBlue},
        {0, 0, kBlue},
    };
    for (const auto& c : cases) {
        const auto colour = setcolor(c.v, c.M);
        ASSERT_TRUE(colour.has_value()) << c.v << " against " << c.M;
        EXPECT_EQ(*colour, c.colour) << c.v << " against " << c.M;
    }
    EXPECT_FALSE(setcolor(kNaN, 68).has_value());
    EXPECT_FALSE(setcolor(10, kNaN).has_value());
}

// Each of the 68 bands, with a value in the middle of it (band K holds (K - 1)·M/68 < v <= K·M/68).
TEST(Palette, EveryBandHasItsColour) {
    // Band 1 first: blue to cyan, cyan to green, green to yellow, yellow to red.
    const Rgb bands[68] = {
        {0, 0, 255},   {0, 15, 255},  {0, 30, 255},  {0, 45, 255},  {0, 60, 255},  {0, 75, 255},
        {0, 90, 255},  {0, 105, 255}, {0, 120, 255}, {0, 135, 255}, {0, 150, 255}, {0, 165, 255},
        {0, 180, 255}, {0, 195, 255}, {0, 210, 255}, {0, 225, 255}, {0, 240, 255}, {0, 255, 255},
        {0, 255, 235}, {0, 255, 220}, {0, 255, 205}, {0, 255, 190}, {0, 255, 175}, {0, 255, 150},
        {0, 255, 135}, {0, 255, 120}, {0, 255, 105}, {0, 255, 90},  {0, 255, 75},  {0, 255, 60},
        {0, 255, 45},  {0, 255, 30},  {0, 255, 15},  {0, 255, 0},   {15, 255, 0},  {30, 255, 0},
        {45, 255, 0},  {60, 255, 0},  {75, 255, 0},  {90, 255, 0},  {105, 255, 0}, {120, 255, 0},
        {135, 255, 0}, {150, 255, 0}, {165, 255, 0}, {170, 255, 0}, {195, 255, 0}, {210, 255, 0},
        {225, 255, 0}, {240, 255, 0}, {255, 255, 0}, {255, 240, 0}, {255, 225, 0}, {255, 210, 0},
        {255, 195, 0}, {255, 180, 0}, {255, 175, 0}, {255, 150, 0}, {255, 135, 0}, {255, 120, 0},
        {255, 105, 0}, {255, 90, 0},  {255, 75, 0},  {255, 60, 0},  {255, 45, 0},  {255, 30, 0},
        {255, 15, 0},  {255, 0, 0},
    };
    for (int K = 1; K <= 68; ++K) {
        const auto colour = setcolor((K - 0.5) * 3, 68 * 3);
        ASSERT_TRUE(colour.has_value()) << "band " << K;
        EXPECT_EQ(*colour, bands[K - 1]) << "band " << K;
    }
}

TEST(Transformations, FixedFunctionMatrices) {
    // A quarter turn about z (the axis is normalised first) takes x to y.
    const auto turned = apply(rotation(90, 0, 0, 2), 1, 0, 0);
    EXPECT_NEAR(turned[0], 0, 1e-15);
    EXPECT_NEAR(turned[1], 1, 1e-15);
    EXPECT_NEAR(turned[2], 0, 1e-15);
    // A positive turn about y takes z towards x.
    const auto aboutY = apply(rotation(90, 0, 1, 0), 0, 0, 1);
    EXPECT_NEAR(aboutY[0], 1, 1e-15);
    EXPECT_NEAR(aboutY[2], 0, 1e-15);
    // About each axis, a positive turn of 90° takes the next axis to the one after it (x to y about z,
    // y to z about x, z to x about y) and that one back to the negative next axis; the axis stays.
    const struct {
        std::array<double, 3> axis, from, to, back;
    } turns[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& turn : turns) {
        const Mat4 r = rotation(90, turn.axis[0], turn.axis[1], turn.axis[2]);
        const auto expect = [&](const std::array<double, 3>& v, const std::array<double, 3>& want) {
            const auto got = apply(r, v[0], v[1], v[2]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(got[i], want[i], 1e-15)
                    << turn.axis[0] << turn.axis[1] << turn.axis[2] << " " << i;
        };
        expect(turn.from, turn.to);
        expect(turn.to, turn.back);
        expect(turn.axis, turn.axis);
    }

    EXPECT_EQ(apply(scaling(2, 3, 4) * translation(1, 1, 1), 1, 2, 3), (std::array<double, 4>{4, 9, 16, 1}));
    EXPECT_EQ(apply(translation(1, 1, 1) * scaling(2, 3, 4), 1, 2, 3), (std::array<double, 4>{3, 7, 13, 1}));

    // The view box: x and y from -200 to 200, depth from 500 in front to 500 behind.
    const Mat4 p = ViewMatrix::projection();
    EXPECT_EQ(apply(p, 200, -200, 500), (std::array<double, 4>{1, -1, -1, 1}));
    EXPECT_EQ(apply(p, -100, 50, -500), (std::array<double, 4>{-0.5, 0.25, 1, 1}));
}

TEST(ViewMatrix, ScaleAndRotationsAccumulateMovesDoNot) {
    const Mat4 initial = rotation(-30, 1, 0, 0) * rotation(130, 0, 1, 0) * scaling(1.2, 1.2, 1.2);
    ViewMatrix view;
    expectNear(view.modelView(), initial);

    ViewControls turn;
    turn.rotY = 10;
    for (int press = 1; press <= 3; ++press)
        view.beginDrawing(turn);
    expectNear(view.modelView(), initial * rotation(30, 0, 1, 0));

    // A scale of 2 zooms once; the next drawing at scale 1 keeps that zoom.
    ViewMatrix zoomed;
    ViewControls zoom;
    zoom.scale = 2;
    zoomed.beginDrawing(zoom);
    zoomed.beginDrawing(ViewControls{});
    expectNear(zoomed.modelView(), initial * scaling(2, 2, 2));

    // Moves apply to their own drawing only, after the centring shift.
    ViewMatrix moved;
    ViewControls move;
    move.movX = 20;
    move.movY = -40;
    move.movZ = 100;
    const Scene first = moved.beginDrawing(move);
    expectNear(first.matrix, initial * translation(-130, -75, 100));
    expectNear(moved.modelView(), initial);
    const Scene second = moved.beginDrawing(move);
    expectNear(second.matrix, initial * translation(-130, -75, 100));
}

TEST(ViewMatrix, AxisLinesOpenTheSceneWhenAsked) {
    ViewMatrix view;
    const Scene withAxis = view.beginDrawing(ViewControls{});
    const std::vector<DrawGroup> axis{
        {PrimitiveKind::Lines, kRed, 1, {-1, -1, -1, 1e6f, 0, 0}},
        {PrimitiveKind::Lines, kGreen, 1, {-1, -1, -1, 0, 1e6f, 0}},
        {PrimitiveKind::Lines, kBlue, 1, {-1, -1, -1, 0, 0, 1e6f}},
    };
    EXPECT_EQ(withAxis.groups, axis);

    ViewControls noAxis;
    noAxis.axis = false;
    EXPECT_TRUE(view.beginDrawing(noAxis).groups.empty());
}

TEST(Show, FourMirroredPointsPerCellOfTheQuarter) {
    // Two slices of 4 × 4: R = 2, H = 3; only a, b < 2 is read.
    Volume V(2, 4, 4);
    V.at(0, 0, 1) = 34;   // green
    V.at(0, 1, 1) = kNaN; // skipped
    V.at(1, 0, 0) = 0;    // skipped
    V.at(1, 1, 0) = 68;   // red
    V.at(0, 3, 3) = 20;   // outside the quarter: never read
    V.at(1, 2, 1) = 20;

    Scene scene;
    drawShow(scene, V, 68);
    const std::vector<Vertex> expected{
        {0, 0, 1, kGreen}, {0, 3, 1, kGreen}, {0, 0, 2, kGreen}, {0, 3, 2, kGreen},
        {1, 1, 0, kRed},   {1, 2, 0, kRed},   {1, 1, 3, kRed},   {1, 2, 3, kRed},
    };
    EXPECT_EQ(pointsOf(scene), expected);
    EXPECT_EQ(scene.colour, kRed);

    Scene empty;
    drawShow(empty, Volume(3, 4, 4), 68);
    EXPECT_TRUE(empty.groups.empty());
}

TEST(Chop, SlabAroundTheAxisPlaneMirroredAcrossA) {
    Volume V(1, 64, 64, 34);
    Scene scene;
    drawChop(scene, V, 68);
    const auto points = pointsOf(scene);
    EXPECT_EQ(points.size(), 32u * 6u * 2u);
    std::set<float> layers;
    std::set<std::pair<float, float>> cells;
    for (const auto& p : points) {
        layers.insert(p.z);
        cells.insert({p.y, p.z});
        EXPECT_EQ(p.colour, kGreen);
    }
    EXPECT_EQ(layers, (std::set<float>{29, 30, 31, 32, 33, 34}));
    EXPECT_EQ(cells.size(), 64u * 6u); // both halves of a, each point once
    EXPECT_EQ(points[0], (Vertex{0, 0, 29, kGreen}));
    EXPECT_EQ(points[1], (Vertex{0, 63, 29, kGreen}));
}

// Vertex i of a ring group.
std::tuple<float, float, float> vertex(const DrawGroup& g, int i) {
    return {g.xyz[3 * i], g.xyz[3 * i + 1], g.xyz[3 * i + 2]};
}

TEST(Rings, TubeOfRingsAroundTheFibreAxis) {
    struct Case {
        int R, centre, radius;
    };
    for (const auto& [R, c, rho] : {Case{32, 32, 31}, Case{31, 30, 29}}) {
        SCOPED_TRACE(R);
        Volume V(4, 2 * R, 2 * R);
        for (int x = 0; x < 4; ++x)
            V.at(x, c, c + rho) = 68 * x / 3.0 + 0.5; // blue, …, red along the fibre
        Scene scene;
        drawRings(scene, V, 68);
        ASSERT_EQ(scene.groups.size(), 4u);

        const std::vector<std::pair<PrimitiveKind, int>> order{{PrimitiveKind::Polygon, 0},
                                                               {PrimitiveKind::Polygon, 3},
                                                               {PrimitiveKind::LineLoop, 1},
                                                               {PrimitiveKind::LineLoop, 2}};
        for (size_t i = 0; i < order.size(); ++i) {
            const auto& g = scene.groups[i];
            const float x = static_cast<float>(order[i].second);
            EXPECT_EQ(g.kind, order[i].first);
            EXPECT_EQ(g.size, 5.0f);
            EXPECT_EQ(g.colour, *setcolor(V.at(order[i].second, c, c + rho), 68));
            ASSERT_EQ(g.xyz.size(), 25u * 3u);
            EXPECT_EQ(vertex(g, 0), std::make_tuple(x, float(c), float(c + rho)));  // 0°
            EXPECT_EQ(vertex(g, 6), std::make_tuple(x, float(c + rho), float(c)));  // 90°
            EXPECT_EQ(vertex(g, 12), std::make_tuple(x, float(c), float(c - rho))); // 180°
            EXPECT_EQ(vertex(g, 18), std::make_tuple(x, float(c - rho), float(c))); // 270°
            EXPECT_EQ(vertex(g, 24), vertex(g, 0));
            for (int k = 0; k < 25; ++k) {
                const auto [vx, vy, vz] = vertex(g, k);
                EXPECT_EQ(vx, x);
                EXPECT_NEAR(std::hypot(vy - c, vz - c), rho, 1.0);
            }
        }
        EXPECT_EQ(scene.groups[0].colour, kBlue);
        EXPECT_EQ(scene.groups[1].colour, kRed);
    }
}

TEST(Rings, ValueWithoutColourKeepsTheCurrentOne) {
    // Slice 1 is drawn right after the last slice, so a NaN there takes the last slice's colour.
    Volume V(3, 64, 64);
    V.at(0, 32, 63) = 1;
    V.at(1, 32, 63) = kNaN;
    V.at(2, 32, 63) = 34;
    Scene scene;
    drawRings(scene, V, 68);
    ASSERT_EQ(scene.groups.size(), 3u);
    EXPECT_EQ(scene.groups[2].colour, kGreen);

    // The current colour carries over between drawings, the axis lines included; a fresh window
    // draws in white.
    Volume allNaN(1, 64, 64, kNaN);
    ViewMatrix view;
    ViewControls noAxis;
    noAxis.axis = false;
    Scene fresh = view.beginDrawing(noAxis);
    drawRings(fresh, allNaN, 68);
    EXPECT_EQ(fresh.groups.at(0).colour, kWhite);

    Scene shown = view.beginDrawing(noAxis);
    Volume one(1, 4, 4);
    one.at(0, 0, 0) = 34;
    drawShow(shown, one, 68);
    view.endDrawing(shown);
    Scene next = view.beginDrawing(noAxis);
    drawRings(next, allNaN, 68);
    EXPECT_EQ(next.groups.at(0).colour, kGreen);

    Scene withAxis = view.beginDrawing(ViewControls{});
    drawRings(withAxis, allNaN, 68);
    EXPECT_EQ(withAxis.groups.back().colour, kBlue);
}

TEST(Rings, SingleSliceIsDrawnTwiceAsAPolygon) {
    Volume V(1, 64, 64, 34);
    Scene scene;
    drawRings(scene, V, 68);
    ASSERT_EQ(scene.groups.size(), 2u);
    EXPECT_EQ(scene.groups[0], scene.groups[1]);
    EXPECT_EQ(scene.groups[0].kind, PrimitiveKind::Polygon);

    Scene none;
    drawRings(none, Volume(0, 64, 64), 68);
    EXPECT_TRUE(none.groups.empty());
}

} // namespace
