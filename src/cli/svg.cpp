/*
 * Turns a CHART into one SVG document. render_chart sizes a grid of cells from the panels' rows
 * and columns and lays out a wrapping legend. For each panel it then finds the value ranges,
 * rounds them with nice_axis and derives a linear value-to-pixel map. With that map it writes the
 * grid, tick labels, axis titles and one polyline, plus optional markers, per series.
 * Fixed-precision formatters write every coordinate and label, so the same chart always gives the
 * same text. Depth-down panels can share one y range, and series_colour picks colours by legend
 * index.
 */
#include "cli/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kestra_cli {

// Turns each XML special character into its entity and any control byte but newline and tab into a
// space; bytes of 0x80 and above pass unchanged.
std::string xml_escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') out += ' ';
        else out += c;
    }
  }
  return out;
}

// A non-finite coordinate becomes 0.00 so the attribute still parses; -0.004 prints as "-0.00" and
// is turned into "0.00" so equal figures compare equal as text.
std::string fmt_px(double v) {
  if (!std::isfinite(v)) v = 0.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  if (s == "-0.00") s = "0.00";
  return s;
}

// %.4g gives 0.5 as "0.5" and 12345.6 as "1.235e+04"; a non-finite value shows as "?".
std::string fmt_value(double v) {
  if (!std::isfinite(v)) return "?";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

std::string series_colour(int index) {
  static const char* const PALETTE[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                        "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};
  const int n = static_cast<int>(sizeof PALETTE / sizeof PALETTE[0]);
  // The double modulo keeps negative indices in range: with 10 colours, -1 gives 9 and 12 gives 2.
  return PALETTE[((index % n) + n) % n];
}

// Invalid or reversed input returns the default 0 to 1 axis with step 0.2. Example: lo 0, hi 7.3,
// ticks 6 gives raw 1.217 and p10 1; 1 is too small, so step is 2 and the axis runs 0 to 8.
AXIS nice_axis(double lo, double hi, int ticks) {
  AXIS a;
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return a;
  double span = hi - lo;
  if (!std::isfinite(span)) return a;
  const double mag = std::max(std::fabs(lo), std::fabs(hi));
  // Example: lo = hi = 5 gives pad 0.5 and the band 4.5 to 5.5; lo = hi = 0 gives -1 to 1.
  if (span <= mag * 1e-9 || span < std::numeric_limits<double>::min() * 1e6) {
    // A constant series: a band around it.
    const double pad = mag > 0.0 ? mag * 0.1 : 1.0;
    lo -= pad;
    hi += pad;
    span = hi - lo;
  }
  const double raw = span / std::max(ticks, 1);
  const double p10 = std::pow(10.0, std::floor(std::log10(raw)));
  double step = p10;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = m * p10;
    if (step >= raw) break;
  }
  a.step = step;
  // The 1e-9 slack stops rounding error, such as 6/2 coming out as 3.0000000001, from pushing an
  // end one whole step outward.
  a.lo = std::floor(lo / step + 1e-9) * step;
  a.hi = std::ceil(hi / step - 1e-9) * step;
  // Keeps the span positive so the scale factors in render_chart never divide by zero.
  if (a.hi <= a.lo) a.hi = a.lo + step;
  return a;
}

namespace {

// Margins inside each cell around its plot area.
constexpr double LEFT = 72.0;    // room for the y tick labels and label
constexpr double TOP = 34.0;     // room for the panel title
constexpr double BOTTOM = 48.0;  // room for the x tick labels and label
constexpr double RIGHT = 18.0;

// Starts empty, with lo above hi; add skips non-finite values, so NaN and infinity never widen a
// range.
struct RANGE {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool empty() const { return !(lo <= hi); }
};

RANGE x_range(const PANEL& p) {
  RANGE r;
  for (const SERIES& s : p.series)
    for (double v : s.x) r.add(v);
  if (p.zero_x) r.add(0.0);
  // A panel with no finite data gets 0 to 0, which nice_axis widens to -1 to 1.
  if (r.empty()) r.lo = r.hi = 0.0;
  return r;
}

RANGE y_range(const PANEL& p) {
  RANGE r;
  for (const SERIES& s : p.series)
    for (double v : s.y) r.add(v);
  // Depth-down panels always include 0, so depth is measured from the top of the plot.
  if (p.zero_y || p.depth_down) r.add(0.0);
  if (r.empty()) r.lo = r.hi = 0.0;
  return r;
}

// Only the text content is escaped; anchor, class and extra are written as given.
void text(std::string& o, double x, double y, const std::string& anchor, const std::string& cls, const std::string& s,
          int size = 11, const std::string& extra = "") {
  o += "<text class=\"" + cls + "\" x=\"" + fmt_px(x) + "\" y=\"" + fmt_px(y) + "\" font-size=\"" + std::to_string(size) +
       "\" text-anchor=\"" + anchor + "\"" + extra + ">" + xml_escape(s) + "</text>\n";
}

}  // namespace

std::string render_chart(const CHART& chart) {
  // The grid is one more than the largest row and column used, and at least 1 by 1.
  int rows = 1, cols = 1;
  for (const PANEL& p : chart.panels) {
    rows = std::max(rows, p.row + 1);
    cols = std::max(cols, p.col + 1);
  }
  const double cell_w = LEFT + chart.plot_width + RIGHT;
  const double cell_h = TOP + chart.plot_height + BOTTOM;
  // The width adds 10 px on each side of the cells and is never below 420.
  const double width = std::max(cols * cell_w + 20.0, 420.0);

  // Legend rows: items laid left to right, wrapped at the width.
  std::vector<std::pair<double, double>> legend_at;
  double lx = 20.0, ly = 0.0;
  for (const std::string& name : chart.legend) {
    // An item's width is guessed at 7 px per character plus 34 for the sample line and gap. A row
    // wraps only after its first item, so an overlong name still gets a row of its own.
    const double w = 34.0 + 7.0 * static_cast<double>(name.size());
    if (lx + w > width - 10.0 && lx > 20.0) {
      lx = 20.0;
      ly += 18.0;
    }
    legend_at.push_back({lx, ly});
    lx += w;
  }
  const double header = chart.subtitle.empty() ? 30.0 : 46.0;
  // Example: two legend rows leave ly at 18, so the legend takes 42 px.
  const double legend_h = chart.legend.empty() ? 0.0 : ly + 24.0;
  const double top0 = header + legend_h;
  const double height = top0 + rows * cell_h + 6.0;

  // A shared depth range for the depth-down panels.
  RANGE depth;
  // The shared range is the union of the depth-down panels' y ranges, each of which already
  // includes 0.
  if (chart.share_depth)
    for (const PANEL& p : chart.panels)
      if (p.depth_down) {
        RANGE r = y_range(p);
        depth.add(r.lo);
        depth.add(r.hi);
      }

  std::string o;
  o += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"kestra-chart\" width=\"" + fmt_px(width) + "\" height=\"" +
       fmt_px(height) + "\" viewBox=\"0 0 " + fmt_px(width) + " " + fmt_px(height) + "\" data-series-count=\"" +
       std::to_string(chart.legend.size()) + "\" font-family=\"sans-serif\">\n";
  o += "<title>" + xml_escape(chart.title) + "</title>\n";
  o += "<rect x=\"0\" y=\"0\" width=\"" + fmt_px(width) + "\" height=\"" + fmt_px(height) + "\" fill=\"#ffffff\"/>\n";
  text(o, 20.0, 20.0, "start", "chart-title", chart.title, 14, " font-weight=\"bold\"");
  if (!chart.subtitle.empty()) text(o, 20.0, 37.0, "start", "chart-subtitle", chart.subtitle, 11, " fill=\"#444444\"");
  if (!chart.legend.empty()) {
    o += "<g class=\"legend\">\n";
    for (std::size_t i = 0; i < chart.legend.size(); ++i) {
      const double x = legend_at[i].first, y = header + legend_at[i].second;
      o += "<g class=\"legend-item\" data-series=\"" + std::to_string(i) + "\" cursor=\"pointer\">";
      o += "<line x1=\"" + fmt_px(x) + "\" y1=\"" + fmt_px(y + 8) + "\" x2=\"" + fmt_px(x + 22) + "\" y2=\"" + fmt_px(y + 8) +
           "\" stroke=\"" + series_colour(static_cast<int>(i)) + "\" stroke-width=\"3\"/>";
      o += "<text x=\"" + fmt_px(x + 27) + "\" y=\"" + fmt_px(y + 12) + "\" font-size=\"11\">" + xml_escape(chart.legend[i]) +
           "</text></g>\n";
    }
    o += "</g>\n";
  }

  for (const PANEL& p : chart.panels) {
    const double x0 = 10.0 + p.col * cell_w + LEFT;
    const double y0 = top0 + p.row * cell_h + TOP;
    const double w = chart.plot_width, h = chart.plot_height;
    RANGE xr = x_range(p);
    RANGE yr = (p.depth_down && chart.share_depth) ? depth : y_range(p);
    // Narrow plots ask for 3 ticks so the x labels do not overlap.
    const AXIS ax = nice_axis(xr.lo, xr.hi, chart.plot_width < 300.0 ? 3 : 6);
    AXIS ay = nice_axis(yr.lo, yr.hi, 6);
    // When no depth is negative, the band nice_axis adds around a constant series is cut at 0, so
    // -1 to 1 becomes 0 to 1.
    if (p.depth_down && yr.lo >= 0.0) ay.lo = std::max(ay.lo, 0.0);
    const double sx = w / (ax.hi - ax.lo);
    const double ox = x0 - sx * ax.lo;
    // Depth downward: the top of the plot is the smallest value.
    const double sy = p.depth_down ? h / (ay.hi - ay.lo) : -h / (ay.hi - ay.lo);
    const double oy = p.depth_down ? y0 - sy * ay.lo : y0 + h - sy * ay.lo;

    char map[160];
    // 17 significant digits carry a double exactly, so values read back from the map match those
    // plotted.
    std::snprintf(map, sizeof map, "%.17g %.17g %.17g %.17g", sx, ox, sy, oy);
    o += "<g class=\"panel\" data-key=\"" + xml_escape(p.key) + "\" data-map=\"" + map + "\" data-xlabel=\"" +
         xml_escape(p.xlabel) + "\" data-ylabel=\"" + xml_escape(p.ylabel) + "\">\n";
    o += "<rect class=\"plot-area\" x=\"" + fmt_px(x0) + "\" y=\"" + fmt_px(y0) + "\" width=\"" + fmt_px(w) + "\" height=\"" +
         fmt_px(h) + "\" fill=\"#fbfbfb\" stroke=\"#888888\"/>\n";
    // Grid, ticks and their labels.
    const int nx = static_cast<int>(std::lround((ax.hi - ax.lo) / ax.step));
    for (int i = 0; i <= nx; ++i) {
      double v = ax.lo + i * ax.step;
      // Snaps a near-zero tick to exact 0 so its label reads "0" and its grid line is drawn
      // darker.
      if (std::fabs(v) < ax.step * 1e-9) v = 0.0;
      const double px = ox + sx * v;
      o += "<line x1=\"" + fmt_px(px) + "\" y1=\"" + fmt_px(y0) + "\" x2=\"" + fmt_px(px) + "\" y2=\"" + fmt_px(y0 + h) +
           "\" stroke=\"" + (v == 0.0 ? "#999999" : "#e4e4e4") + "\" stroke-width=\"1\"/>\n";
      text(o, px, y0 + h + 14.0, "middle", "tick", fmt_value(v), 10);
    }
    const int ny = static_cast<int>(std::lround((ay.hi - ay.lo) / ay.step));
    for (int i = 0; i <= ny; ++i) {
      double v = ay.lo + i * ay.step;
      if (std::fabs(v) < ay.step * 1e-9) v = 0.0;
      const double py = oy + sy * v;
      o += "<line x1=\"" + fmt_px(x0) + "\" y1=\"" + fmt_px(py) + "\" x2=\"" + fmt_px(x0 + w) + "\" y2=\"" + fmt_px(py) +
           "\" stroke=\"" + (v == 0.0 && !p.depth_down ? "#999999" : "#e4e4e4") + "\" stroke-width=\"1\"/>\n";
      text(o, x0 - 5.0, py + 3.5, "end", "tick", fmt_value(v), 10);
    }
    text(o, x0 + w / 2.0, y0 - 10.0, "middle", "panel-title", p.title, 12, " font-weight=\"bold\"");
    text(o, x0 + w / 2.0, y0 + h + 34.0, "middle", "axis-label", p.xlabel, 11);
    const double lyc = y0 + h / 2.0;
    // The label is rotated about its own anchor, 56 px left of the plot.
    text(o, x0 - 56.0, lyc, "middle", "axis-label", p.ylabel, 11,
         " transform=\"rotate(-90 " + fmt_px(x0 - 56.0) + " " + fmt_px(lyc) + ")\"");
    for (const SERIES& s : p.series) {
      const std::string colour = series_colour(s.index);
      std::string pts;
      // Only as many points as the shorter of x and y are drawn; a pair with a non-finite value is
      // dropped and its neighbours are joined across it.
      const std::size_t n = std::min(s.x.size(), s.y.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
        if (!pts.empty()) pts += ' ';
        pts += fmt_px(ox + sx * s.x[i]) + "," + fmt_px(oy + sy * s.y[i]);
      }
      // A series whose index falls outside the legend gets an empty label.
      const std::string label = s.index >= 0 && static_cast<std::size_t>(s.index) < chart.legend.size()
                                    ? chart.legend[static_cast<std::size_t>(s.index)]
                                    : std::string();
      o += "<polyline class=\"series\" data-series=\"" + std::to_string(s.index) + "\" data-label=\"" + xml_escape(label) +
           "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.8\" stroke-linejoin=\"round\" points=\"" + pts +
           "\"/>\n";
      // Markers skip the same non-finite pairs, so each dot sits on a vertex of the polyline.
      if (p.markers) {
        o += "<g class=\"markers\" data-series=\"" + std::to_string(s.index) + "\" fill=\"" + colour + "\">";
        for (std::size_t i = 0; i < n; ++i) {
          if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
          o += "<circle cx=\"" + fmt_px(ox + sx * s.x[i]) + "\" cy=\"" + fmt_px(oy + sy * s.y[i]) + "\" r=\"2.5\"/>";
        }
        o += "</g>\n";
      }
    }
    o += "</g>\n";
  }
  o += "</svg>\n";
  return o;
}

}  // namespace kestra_cli
