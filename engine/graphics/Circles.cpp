// Circles and discs by the midpoint method, table discs, ellipse and hyperbola outlines, the scan-line polygon
// fill, and the passes that edge shapes of one colour with another.
#include "engine/graphics/Bitmap.h"

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The eight neighbours in the order the outline passes visit them: north-east, then clockwise to north.
constexpr int NeighbourX[8] = {1, 1, 1, 0, -1, -1, -1, 0};
constexpr int NeighbourY[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

bool InsideClip(const Bitmap& bitmap, int64_t x, int64_t y) {
  return x >= bitmap.clipLeft && x < bitmap.clipRight && y >= bitmap.clipTop && y < bitmap.clipBottom;
}

// Turns each of the eight neighbours of (x, y) inside the clip rectangle that holds `from` into `to`.
void RecolourNeighbours(Bitmap& bitmap, int x, int y, uint32_t from, uint32_t to) {
  for (int k = 0; k < 8; ++k) {
    const int64_t nx = int64_t(x) + NeighbourX[k], ny = int64_t(y) + NeighbourY[k];
    if (!InsideClip(bitmap, nx, ny)) continue;
    uint32_t& pixel = bitmap.pixels[size_t(ny) * bitmap.width + size_t(nx)];
    if (pixel == from) pixel = to;
  }
}

// Keeps a wide coordinate inside int; anything cut lies far outside every clip rectangle.
int ToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// True when no part of the square around (cx, cy) of half-size r reaches the clip rectangle.
bool MissesClip(const Bitmap& bitmap, int64_t cx, int64_t cy, int64_t r) {
  return cx + r < bitmap.clipLeft || cx - r >= bitmap.clipRight || cy + r < bitmap.clipTop ||
         cy - r >= bitmap.clipBottom;
}

// The outline rows of an ellipse (sign -1) or a hyperbola (sign +1) about (cx, cy), for 0 <= i <= b, with
// half-widths sqrt(a^2 (b^2 + sign i^2)) / b. Each row reaches back to the previous row's half-width so steep
// parts join without gaps: inward for the ellipse, outward for the hyperbola's opening branches.
void DrawConicRows(Bitmap& target, int cx, int cy, int a, int b, int sign, uint32_t colour) {
  const int64_t aSquared = int64_t(a) * a, bSquared = int64_t(b) * b;
  int64_t previous = a;
  for (int64_t i = 0; i <= b; ++i) {
    const auto root = int64_t(std::sqrt(float(aSquared * (bSquared + sign * i * i))));
    const int64_t half = root / b;
    const int64_t inner = sign < 0 ? half : previous;
    const int64_t outer = sign < 0 ? previous : half;
    for (const int64_t row : {int64_t(cy) + i, int64_t(cy) - i}) {
      if (row < target.clipTop || row >= target.clipBottom) continue;
      target.DrawHLine(int(row), ToInt(cx + inner), ToInt(cx + outer + 1), colour, 255);
      target.DrawHLine(int(row), ToInt(cx - outer), ToInt(cx - inner + 1), colour, 255);
    }
    previous = half;
  }
}

// The midpoint circle's first octant, from (radius, 0) while x >= y: y advances every step, x only when
// the error says the circle has crossed into the next column.
struct MidpointArc {
  explicit MidpointArc(int radius) : x(radius), err(1 - int64_t(radius)), step(5 - 2 * int64_t(radius)) {}
  bool Going() const { return x >= y; }
  // True when the coming Advance steps x as well as y.
  bool XStepsNext() const { return err >= 0; }
  void Advance() {
    if (err >= 0) {
      --x;
      err += step;
      step += 4;
    } else {
      err += 2 * y + 3;
      step += 2;
    }
    ++y;
  }

  int64_t x;
  int64_t y = 0;
  int64_t err;
  int64_t step;
};

// The midpoint circle walk: `plot` gets each offset from the centre exactly once.
template <typename Plot>
void WalkCircle(int radius, Plot plot) {
  for (MidpointArc arc(radius); arc.Going(); arc.Advance()) {
    const int64_t x = arc.x, y = arc.y;
    plot(y, x);
    if (y != 0) plot(-y, x);
    if (x != 0) plot(y, -x);
    if (x != 0 && y != 0) plot(-y, -x);
    if (x != y) {
      plot(x, y);
      if (y != 0) plot(x, -y);
      if (x != 0) plot(-x, y);
      if (x != 0 && y != 0) plot(-x, -y);
    }
  }
}

// The span rows of a table disc, handed back on every path.
class DiscSpanRows {
 public:
  explicit DiscSpanRows(int radius) : radius_(radius) { valid_ = GetDiscSpans(radius, left_, right_); }
  ~DiscSpanRows() { ReleaseDiscSpans(radius_, left_, right_); }
  DiscSpanRows(const DiscSpanRows&) = delete;
  DiscSpanRows& operator=(const DiscSpanRows&) = delete;
  bool Valid() const { return valid_; }
  // First and last pixel of row i, as offsets from the centre column.
  int First(int i) const { return left_[i]; }
  int Last(int i) const { return right_[i]; }

 private:
  int radius_;
  bool valid_ = false;
  int16_t* left_ = nullptr;
  int16_t* right_ = nullptr;
};

// Fixed point of the polygon fill: 18 fraction bits.
constexpr int PolygonShift = 18;
constexpr int64_t PolygonOne = int64_t(1) << PolygonShift;

// One non-horizontal polygon edge covering rows top <= row < bottom.
struct PolygonEdge {
  int64_t x;      // position on row `top`
  int64_t slope;  // change of x per row
  int64_t run;    // horizontal extent covered within one row by an edge flatter than one pixel per row
  int64_t top;
  int64_t bottom;
  int64_t current;  // x on the row being filled
};

// Builds, orders and retires the edges of one polygon fill; the caller provides room for every edge.
struct PolygonEdgeList {
  // False for a horizontal pair, which makes no edge.
  static bool Build(int64_t xa, int64_t ya, int64_t xb, int64_t yb, PolygonEdge& edge) {
    if (ya == yb) return false;
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    edge.slope = ((xb - xa) * PolygonOne) / (yb - ya);
    // Steep leftward edges start at the left end of their first row's run, the others near its centre.
    edge.x = edge.slope < -PolygonOne ? xa * PolygonOne + edge.slope + 0x5FFFF : xa * PolygonOne + 0x1FFFF;
    const int64_t magnitude = std::abs(edge.slope);
    edge.run = magnitude > PolygonOne ? magnitude - PolygonOne : 0;
    edge.top = ya;
    edge.bottom = yb;
    edge.current = edge.x;
    return true;
  }

  static int64_t Middle(const PolygonEdge& edge) { return edge.current + edge.run / 2; }

  static bool Before(const PolygonEdge& a, const PolygonEdge& b) {
    if (Middle(a) != Middle(b)) return Middle(a) < Middle(b);
    return a.current < b.current;
  }

  // Insertion into a list kept sorted by `less`; the lists stay nearly sorted from row to row.
  template <typename Less>
  static void Insert(PolygonEdge** list, int& count, PolygonEdge* edge, Less less) {
    int at = count++;
    while (at > 0 && less(*edge, *list[at - 1])) {
      list[at] = list[at - 1];
      --at;
    }
    list[at] = edge;
  }

  static void Unlink(PolygonEdge** list, int& count, int at) {
    for (int k = at + 1; k < count; ++k) list[k - 1] = list[k];
    --count;
  }
};

}  // namespace

void Bitmap::DrawCircle(int cx, int cy, int radius, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || radius < 0 || MissesClip(*this, cx, cy, radius)) return;
  const int64_t r = radius;
  if (opacity == 255 && cx - r >= clipLeft && cx + r < clipRight && cy - r >= clipTop && cy + r < clipBottom) {
    uint32_t* centre = pixels + size_t(cy) * width + cx;
    const int64_t pitch = width;
    WalkCircle(radius, [&](int64_t dx, int64_t dy) { centre[dy * pitch + dx] = colour; });
    return;
  }
  WalkCircle(radius, [&](int64_t dx, int64_t dy) {
    const int64_t x = cx + dx, y = cy + dy;
    if (!InsideClip(*this, x, y)) return;
    uint32_t& pixel = pixels[size_t(y) * width + size_t(x)];
    pixel = opacity == 255 ? colour : StandardBlend(colour, pixel, opacity);
  });
}

void Bitmap::DrawCircleBlended(int cx, int cy, int radius, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || radius < 1 || MissesClip(*this, cx, cy, radius)) return;
  // The same pixels as DrawCircle, each blended exactly once, also at opacity 255.
  WalkCircle(radius, [&](int64_t dx, int64_t dy) {
    const int64_t x = cx + dx, y = cy + dy;
    if (!InsideClip(*this, x, y)) return;
    uint32_t& pixel = pixels[size_t(y) * width + size_t(x)];
    pixel = StandardBlend(colour, pixel, opacity);
  });
}

void Bitmap::FillCircle(int cx, int cy, int radius, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || radius < 0 || MissesClip(*this, cx, cy, radius)) return;
  auto span = [&](int64_t row, int64_t half) {
    if (row >= clipTop && row < clipBottom)
      DrawHLine(int(row), ToInt(cx - half), ToInt(cx + half + 1), colour, opacity);
  };
  // Every row is drawn once: rows near the centre as y steps, the far rows only when x is about to step.
  for (MidpointArc arc(radius); arc.Going(); arc.Advance()) {
    span(cy - arc.y, arc.x);
    if (arc.y != 0) span(cy + arc.y, arc.x);
    if (arc.XStepsNext() && arc.x != arc.y) {
      span(cy - arc.x, arc.y);
      if (arc.x != 0) span(cy + arc.x, arc.y);
    }
  }
}

void Bitmap::FillCircleFromTable(int cx, int cy, int radius, uint32_t colour, Opacity opacity) {
  if (opacity >= 128) {
    FillCircle(cx, cy, radius, colour, opacity);
    return;
  }
  if (pixels == nullptr || opacity == 0 || radius < 1 || MissesClip(*this, cx, cy, radius)) return;
  const DiscSpanRows disc(radius);
  if (!disc.Valid()) return;
  // Half the pixels at twice the amount looks like the whole disc at the asked opacity.
  const uint32_t amount = uint32_t(float(opacity) * 2.007874f);
  for (int i = 0; i < 2 * radius; ++i) {
    const int64_t row = int64_t(cy) - radius + i;
    if (row < clipTop || row >= clipBottom) continue;
    int64_t first = std::max<int64_t>(int64_t(cx) + disc.First(i), clipLeft);
    const int64_t last = std::min<int64_t>(int64_t(cx) + disc.Last(i), int64_t(clipRight) - 1);
    if (((first + row) & 1) != 0) ++first;
    uint32_t* line = pixels + size_t(row) * width;
    for (int64_t x = first; x <= last; x += 2) line[x] = StandardBlend(colour, line[x], amount);
  }
}

void Bitmap::BlitDisc(const Bitmap& source, int cx, int cy, int radius, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || opacity == 0 || radius < 1 || MissesClip(*this, cx, cy, radius)) return;
  const DiscSpanRows disc(radius);
  if (!disc.Valid()) return;
  for (int i = 0; i < 2 * radius; ++i) {
    const int64_t row = int64_t(cy) - radius + i;
    if (row < 0 || row >= height) continue;
    // The source row is laid from the first column of the span that lies in the picture.
    const int64_t start = std::max<int64_t>(int64_t(cx) + disc.First(i), 0);
    const int64_t end = std::min<int64_t>(int64_t(cx) + disc.Last(i), int64_t(width) - 1);
    if (row < clipTop || row >= clipBottom) continue;
    uint32_t* line = pixels + size_t(row) * width;
    for (int64_t x = std::max<int64_t>(start, clipLeft); x <= std::min<int64_t>(end, int64_t(clipRight) - 1); ++x) {
      const uint32_t tint = ((x + row) & 1) == 0 ? colour : source.GetPixel(int(x - start), i);
      line[x] = StandardBlend(tint, line[x], opacity);
    }
  }
}

void Bitmap::AddCircleOutline(int cx, int cy, int radius, uint32_t colour) {
  if (pixels == nullptr || radius < 1 || MissesClip(*this, cx, cy, radius)) return;
  const DiscSpanRows disc(radius);
  if (!disc.Valid()) return;
  for (int i = 0; i < 2 * radius; ++i) {
    const int64_t row = int64_t(cy) - radius + i;
    for (const int64_t x : {int64_t(cx) + disc.First(i), int64_t(cx) + disc.Last(i)}) {
      if (!InsideClip(*this, x, row)) continue;
      uint32_t& pixel = pixels[size_t(row) * width + size_t(x)];
      pixel = AddSaturate(pixel, colour);
    }
  }
}

void Bitmap::DrawEllipse(int cx, int cy, int a, int b, uint32_t colour) {
  if (pixels == nullptr || a < 0 || b < 0 || MissesClip(*this, cx, cy, std::max(a, b))) return;
  // A flat ellipse is its long axis; the general form would divide by zero.
  if (b == 0) {
    DrawHLine(cy, ToInt(int64_t(cx) - a), ToInt(int64_t(cx) + a + 1), colour, 255);
    return;
  }
  DrawConicRows(*this, cx, cy, a, b, -1, colour);
}

void Bitmap::DrawHyperbola(int cx, int cy, int a, int b, uint32_t colour) {
  if (pixels == nullptr || a < 0 || b <= 0) return;
  DrawConicRows(*this, cx, cy, a, b, 1, colour);
}

void Bitmap::FillPolygon(const int* points, int count, uint32_t colour, Opacity opacity) {
  if (pixels == nullptr || points == nullptr || count < 2) return;
  // Room for one edge per point and for the two lists that order them.
  auto* edges = new (std::nothrow) PolygonEdge[size_t(count)];
  auto* lists = new (std::nothrow) PolygonEdge*[2 * size_t(count)];
  if (edges == nullptr || lists == nullptr) {
    delete[] edges;
    delete[] lists;
    return;
  }
  PolygonEdge** waiting = lists;
  PolygonEdge** active = lists + count;
  int waitingCount = 0, activeCount = 0;
  int64_t firstRow = INT64_MAX, endRow = INT64_MIN;
  auto byTop = [](const PolygonEdge& a, const PolygonEdge& b) { return a.top < b.top; };
  for (int k = 0; k < count; ++k) {
    const int next = k + 1 == count ? 0 : k + 1;
    PolygonEdge& edge = edges[k];
    if (!PolygonEdgeList::Build(points[2 * k], points[2 * k + 1], points[2 * next], points[2 * next + 1], edge))
      continue;
    PolygonEdgeList::Insert(waiting, waitingCount, &edge, byTop);
    firstRow = std::min(firstRow, edge.top);
    endRow = std::max(endRow, edge.bottom);
  }
  // Rows outside the clip rectangle are never filled; an edge's x on any row follows from its first row.
  const int64_t startRow = std::max<int64_t>(firstRow, clipTop);
  const int64_t stopRow = std::min<int64_t>(endRow, clipBottom);
  int nextWaiting = 0;
  for (int64_t row = startRow; row < stopRow; ++row) {
    for (int k = activeCount - 1; k >= 0; --k)
      if (active[k]->bottom <= row) PolygonEdgeList::Unlink(active, activeCount, k);
    for (int k = 0; k < activeCount; ++k) active[k]->current += active[k]->slope;
    // Edges that begin on this row, or above the first row that is drawn, join.
    while (nextWaiting < waitingCount && waiting[nextWaiting]->top <= row) {
      PolygonEdge* edge = waiting[nextWaiting++];
      if (edge->bottom <= row) continue;
      edge->current = edge->x + edge->slope * (row - edge->top);
      PolygonEdgeList::Insert(active, activeCount, edge, PolygonEdgeList::Before);
    }
    // Re-sorting a nearly sorted list by insertion.
    for (int k = 1; k < activeCount; ++k) {
      PolygonEdge* edge = active[k];
      int at = k;
      while (at > 0 && PolygonEdgeList::Before(*edge, *active[at - 1])) {
        active[at] = active[at - 1];
        --at;
      }
      active[at] = edge;
    }
    for (int k = 0; k + 1 < activeCount; k += 2) {
      const int64_t left = active[k]->current >> PolygonShift;
      const int64_t right = (active[k + 1]->current + active[k + 1]->run) >> PolygonShift;
      DrawHLine(int(row), ToInt(left), ToInt(right), colour, opacity);
    }
  }
  delete[] edges;
  delete[] lists;
}

void Bitmap::OutlineAt(int x, int y, uint32_t centreColour, uint32_t neighbourColour, uint32_t newColour) {
  if (pixels == nullptr || !InsideClip(*this, x, y) || pixels[size_t(y) * width + x] != centreColour) return;
  RecolourNeighbours(*this, x, y, neighbourColour, newColour);
}

void Bitmap::Outline(uint32_t centreColour, uint32_t neighbourColour, uint32_t newColour) {
  if (pixels == nullptr || clipLeft >= clipRight || clipTop >= clipBottom) return;
  const int left = clipLeft, top = clipTop, right = clipRight - 1, bottom = clipBottom - 1;
  // The border pixels test each neighbour against the clip rectangle; the inner ones need not.
  OutlineAt(left, top, centreColour, neighbourColour, newColour);
  OutlineAt(right, top, centreColour, neighbourColour, newColour);
  OutlineAt(left, bottom, centreColour, neighbourColour, newColour);
  OutlineAt(right, bottom, centreColour, neighbourColour, newColour);
  for (int x = left; x <= right; ++x) {
    OutlineAt(x, top, centreColour, neighbourColour, newColour);
    OutlineAt(x, bottom, centreColour, neighbourColour, newColour);
  }
  for (int y = top; y <= bottom; ++y) {
    OutlineAt(left, y, centreColour, neighbourColour, newColour);
    OutlineAt(right, y, centreColour, neighbourColour, newColour);
  }
  const int64_t pitch = width;
  int64_t offsets[8];
  for (int k = 0; k < 8; ++k) offsets[k] = NeighbourY[k] * pitch + NeighbourX[k];
  for (int y = top + 1; y < bottom; ++y) {
    uint32_t* line = pixels + size_t(y) * width;
    for (int x = left + 1; x < right; ++x) {
      if (line[x] != centreColour) continue;
      uint32_t* centre = line + x;
      for (const int64_t offset : offsets)
        if (centre[offset] == neighbourColour) centre[offset] = newColour;
    }
  }
}

void Bitmap::RecolourEdges(uint32_t colourA, uint32_t colourB) {
  if (pixels == nullptr) return;
  for (int y = clipTop; y < clipBottom; ++y) {
    for (int x = clipLeft; x < clipRight; ++x) {
      const uint32_t value = pixels[size_t(y) * width + x];
      if (value == colourA || value == colourB) continue;
      RecolourNeighbours(*this, x, y, colourA, colourB);
    }
  }
}
