/*
 * Marks how much of each pixel a shape covers, from 0 to 1, then blends a colour into an image
 * through those marks and clears them. FillPolygon is the core: it scans each pixel row with one
 * sample per pixel, or a 4 by 4 grid of samples when anti-aliasing, and fills between pairs of
 * edge crossings (the alternate, even-odd rule). StrokeSegment and StrokePolyline turn strokes
 * into quads and octagons for FillPolygon, while PixelLine walks a one-pixel line on its own. Set
 * keeps the highest coverage seen for a pixel and grows a dirty rectangle; PaintInto visits only
 * that rectangle, blends, zeroes it and resets the rectangle for the next shape.
 */
#include "canvas/coverage_mask.h"

#include <algorithm>
#include <cmath>

namespace modhost {

namespace {

// When anti-aliasing, each pixel has 4 by 4 = 16 samples, so coverage moves in steps of 1/16.
constexpr int32_t AA_GRID = 4;
constexpr float PI = 3.14159265f;

// Index of the first sample column (centre at (k + 0.5) / grid) at or right of x.
int32_t FirstSampleAtOrAfter(float x, int32_t grid) {
  // For grid 4 and x = 2.3, ceil(9.2 - 0.5) = 9: sample 9 is centred at 2.375, while sample 8 at
  // 2.125 lies left of x.
  return static_cast<int32_t>(std::ceil(x * static_cast<float>(grid) - 0.5f));
}

}  // namespace

// Negative sizes become 0; the dirty rectangle starts inverted (left at the width, right at 0) so
// it is empty until Set grows it.
CoverageMask::CoverageMask(int32_t width, int32_t height)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_coverage(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0.0f),
      m_row_counts(static_cast<size_t>(m_width), 0),
      m_left(m_width),
      m_top(m_height),
      m_right(0),
      m_bottom(0) {}

void CoverageMask::Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Each side is clamped to the surface before extending the rectangle.
  m_left = std::min(m_left, std::max(x0, 0));
  m_top = std::min(m_top, std::max(y0, 0));
  m_right = std::max(m_right, std::min(x1, m_width));
  m_bottom = std::max(m_bottom, std::min(y1, m_height));
}

void CoverageMask::Set(int32_t x, int32_t y, float coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  float& cell = m_coverage[static_cast<size_t>(y) * m_width + x];
  // Keeping the maximum instead of adding means the overlapping quads and octagons of one stroke
  // do not build up coverage.
  cell = std::max(cell, coverage);
  Touch(x, y, x + 1, y + 1);
}

void CoverageMask::FillPolygon(const std::vector<PointF>& points, bool anti_alias) {
  // Fewer than three corners enclose nothing, and an empty surface has no pixels to mark.
  if (points.size() < 3 || m_width == 0 || m_height == 0) return;
  float min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (const PointF& p : points) {
    // One non-finite coordinate drops the whole polygon.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const int32_t grid = anti_alias ? AA_GRID : 1;
  // Limited to just outside the surface first: a coordinate far off it
  // does not fit an integer.
  const float top = -1.0f, bottom = static_cast<float>(m_height);
  const float left = -1.0f, right = static_cast<float>(m_width);
  const int32_t row_first =
      std::max(0, static_cast<int32_t>(std::floor(std::clamp(min_y, top, bottom))));
  const int32_t row_last =
      std::min(m_height - 1, static_cast<int32_t>(std::ceil(std::clamp(max_y, top, bottom))));
  const int32_t col_first =
      std::max(0, static_cast<int32_t>(std::floor(std::clamp(min_x, left, right))));
  const int32_t col_last =
      std::min(m_width - 1, static_cast<int32_t>(std::ceil(std::clamp(max_x, left, right))));
  if (row_first > row_last || col_first > col_last) return;
  const float per_sample = 1.0f / static_cast<float>(grid * grid);
  const size_t n = points.size();
  for (int32_t row = row_first; row <= row_last; ++row) {
    // Only the columns in range are cleared, as only those get counted.
    std::fill(m_row_counts.begin() + col_first, m_row_counts.begin() + col_last + 1, 0);
    bool any = false;
    for (int32_t sub = 0; sub < grid; ++sub) {
      // For grid 4 and row 3, the sample rows are 3.125, 3.375, 3.625 and 3.875.
      const float ys = static_cast<float>(row) + (static_cast<float>(sub) + 0.5f) / grid;
      m_crossings.clear();
      for (size_t i = 0; i < n; ++i) {
        const PointF& a = points[i];
        const PointF& b = points[(i + 1) % n];
        // Half-open in y, so a vertex shared by two edges counts once.
        if ((a.y <= ys && ys < b.y) || (b.y <= ys && ys < a.y)) {
          // A horizontal edge never passes the half-open test, so the division never has b.y equal
          // to a.y.
          m_crossings.push_back(a.x + (ys - a.y) * (b.x - a.x) / (b.y - a.y));
        }
      }
      std::sort(m_crossings.begin(), m_crossings.end());
      // Crossings are taken in sorted pairs: inside lies between the first and second, third and
      // fourth, giving the alternate rule; an unpaired last crossing is skipped.
      for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
        int32_t k0 = FirstSampleAtOrAfter(m_crossings[i], grid);
        int32_t k1 = FirstSampleAtOrAfter(m_crossings[i + 1], grid);
        // Samples are clipped to the columns in range; k1 is exclusive.
        k0 = std::max(k0, col_first * grid);
        k1 = std::min(k1, (col_last + 1) * grid);
        // k / grid turns a sample column into its pixel column.
        for (int32_t k = k0; k < k1; ++k) ++m_row_counts[static_cast<size_t>(k / grid)];
        any = any || k0 < k1;
      }
    }
    if (!any) continue;
    for (int32_t x = col_first; x <= col_last; ++x) {
      const int32_t count = m_row_counts[static_cast<size_t>(x)];
      // Coverage is the share of samples inside: 8 of 16 gives 0.5.
      if (count > 0) Set(x, row, static_cast<float>(count) * per_sample);
    }
  }
}

void CoverageMask::StrokeSegment(PointF from, PointF to, float width, bool anti_alias) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length segment, or a width that is not positive (or NaN), marks nothing.
  if (!(length > 0.0f) || !(width > 0.0f)) return;
  // The normal is scaled to half the width: (0,0) to (10,0) at width 4 gives a quad from y = -2 to
  // y = 2.
  const float nx = -dy / length * width * 0.5f, ny = dx / length * width * 0.5f;
  FillPolygon({{from.x + nx, from.y + ny},
               {to.x + nx, to.y + ny},
               {to.x - nx, to.y - ny},
               {from.x - nx, from.y - ny}},
              anti_alias);
}

void CoverageMask::StrokePolyline(const std::vector<PointF>& points, float width, bool anti_alias) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    StrokeSegment(points[i], points[i + 1], width, anti_alias);
  }
  // Below width 2 the segments meet closely enough that no joins are added.
  if (width < 2.0f) return;
  // Round joins, as octagons: a wide stroke shows no notch where it turns.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    std::vector<PointF> join;
    for (int32_t k = 0; k < 8; ++k) {
      // The half-step offset puts corners at 22.5, 67.5 degrees and so on, so the octagon's flat
      // sides face the axes.
      const float angle = (static_cast<float>(k) + 0.5f) * PI / 4.0f;
      join.push_back({points[i].x + std::cos(angle) * width * 0.5f,
                      points[i].y + std::sin(angle) * width * 0.5f});
    }
    FillPolygon(join, anti_alias);
  }
}

void CoverageMask::PixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A line reaching far outside the surface is first cut to the surface
  // (with a margin), as GDI clips it: walking it pixel by pixel could take
  // billions of steps. Lines that stay near the surface walk unchanged.
  const int64_t margin = 4096;
  auto near = [&](int64_t x, int64_t y) {
    return x >= -margin && y >= -margin && x <= m_width + margin && y <= m_height + margin;
  };
  // Only a line with an end beyond the margin is clipped, leaving nearby lines walking the same
  // pixels as before.
  if (!near(x1, y1) || !near(x2, y2)) {
    const double left = -1.0, top = -1.0, right = m_width + 1.0, bottom = m_height + 1.0;
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    double t0 = 0.0, t1 = 1.0;
    // Liang-Barsky clipping against the surface grown by one pixel: an edge the line runs toward
    // raises t0, an edge it runs away from lowers t1.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0.0) {
        if (q[k] < 0.0) return;  // parallel to this edge and outside it
        continue;
      }
      const double t = q[k] / p[k];
      if (p[k] < 0.0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
    }
    // t0 past t1 means the line misses the box entirely.
    if (t0 > t1) return;
    const auto at = [](double from, double delta, double t) {
      return static_cast<int32_t>(std::lround(from + delta * t));
    };
    // The new start is held apart because the new end must still be computed from the original x1
    // and y1.
    const int32_t cx1 = at(x1, dx, t0), cy1 = at(y1, dy, t0);
    x2 = at(x1, dx, t1);
    y2 = at(y1, dy, t1);
    x1 = cx1;
    y1 = cy1;
  }
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t error = dx + dy;
  int32_t x = x1, y = y1;
  // The end point is never set: (0,0) to (3,1) sets (0,0), (1,0) and (2,1), then stops on reaching
  // (3,1).
  while (x != x2 || y != y2) {
    Set(x, y, 1.0f);
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void CoverageMask::PaintInto(RgbaImage& image,
                             const std::function<uint32_t(int32_t, int32_t)>& colour_at) {
  // Only the dirty rectangle is visited, and colour_at is called only for covered cells.
  for (int32_t y = m_top; y < m_bottom; ++y) {
    for (int32_t x = m_left; x < m_right; ++x) {
      float& cell = m_coverage[static_cast<size_t>(y) * m_width + x];
      if (cell > 0.0f) image.Blend(x, y, colour_at(x, y), cell);
      // Every visited cell is zeroed so the next shape starts on a clear mask.
      cell = 0.0f;
    }
  }
  // The rectangle is reset to its empty, inverted state.
  m_left = m_width;
  m_top = m_height;
  m_right = 0;
  m_bottom = 0;
}

}  // namespace modhost
