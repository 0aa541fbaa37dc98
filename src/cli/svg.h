// A small SVG chart writer for the figures of a run: line charts made of
// panels (one quantity each) that share a legend, written deterministically
// (fixed number formats, no dates, no random ids) so a figure can be compared
// as text.
//
// Every panel carries its value-to-pixel map as data-map="sx ox sy oy":
// pixel x = ox + sx * value x, pixel y = oy + sy * value y. The HTML report's
// script and the tests read values back from polyline points with it.
#ifndef KESTRA_CLI_SVG_H
#define KESTRA_CLI_SVG_H

#include <string>
#include <vector>

namespace kestra_cli {

struct SERIES {
  int index = 0;  // position in the chart's legend (colour and toggling)
  std::vector<double> x, y;
};

struct PANEL {
  std::string key;     // what is plotted, e.g. "deflection_y" (data-key)
  std::string title;   // above the panel
  std::string xlabel;  // with the unit, e.g. "Deflection (m)"
  std::string ylabel;
  int row = 0, col = 0;
  bool depth_down = false;  // y axis grows downward from the top (depth)
  bool markers = false;     // a dot on every point
  bool zero_x = false;      // the x range always includes 0
  bool zero_y = false;      // the y range always includes 0
  std::vector<SERIES> series;
};

struct CHART {
  std::string title;
  std::string subtitle;
  std::vector<std::string> legend;  // one entry per series index
  std::vector<PANEL> panels;
  double plot_width = 220.0, plot_height = 300.0;  // of each panel's plot area
  bool share_depth = true;  // depth-down panels share one y range
};

std::string render_chart(const CHART& chart);

// Helpers shared with the other figures.
std::string xml_escape(const std::string& s);
std::string fmt_px(double v);     // a pixel coordinate: fixed, two decimals
std::string fmt_value(double v);  // a value label: up to 4 significant digits
std::string series_colour(int index);

// A "nice" axis over [lo, hi]: rounded ends and the tick step.
struct AXIS {
  double lo = 0.0, hi = 1.0, step = 0.2;
};
AXIS nice_axis(double lo, double hi, int ticks = 5);

}  // namespace kestra_cli

#endif
