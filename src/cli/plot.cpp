/*
 * Builds the SVG figures for a parsed results file and writes them, together with an HTML report,
 * to disk. make_figures walks the analyses and produces a profile chart and a group plan for each
 * one, then adds the p-y, load-settlement and cap-path charts. The chart figures fill a CHART with
 * PANELs and SERIES and pass it to render_chart, while the plan writes its SVG markup directly.
 * write_plots reads the JSON with read_results and creates the output directory. It writes each
 * FIGURE's svg under its file name, then the HTML page from render_html using the same figure
 * list. plot_command turns command-line arguments into a write_plots call, and plots_after_run
 * calls write_plots after a run only when the results file is not older than the run.
 */
#include "cli/plot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/html_report.h"
#include "cli/svg.h"

namespace fs = std::filesystem;

namespace kestra_cli {

namespace {

// Appends the unit in parentheses, e.g. "Depth" and "m" give "Depth (m)"; an empty unit leaves the
// label bare, so no empty "()" appears.
std::string with_unit(const std::string& what, const std::string& unit) {
  return unit.empty() ? what : what + " (" + unit + ")";
}

// Unit for a quantity per length, e.g. "kN" and "m" give "kN/m"; when either part is empty, only
// the force unit is returned, which may itself be empty.
std::string per_length(const UNITS& u) {
  if (u.force.empty() || u.length.empty()) return u.force;
  return u.force + "/" + u.length;
}

// Heading used in figure titles and legends: the analysis_label text, followed by ": name" only
// when the analysis has a name.
std::string analysis_title(const ANALYSIS& a) {
  std::string t = analysis_label(a);
  if (!a.name.empty()) t += ": " + a.name;
  return t;
}

// The profiles along the piles of one analysis: one column per quantity, one
// row per plane, every pile in each panel, depth downward on a shared axis.
bool profile_figure(const RESULTS& r, const ANALYSIS& a, int index, const std::string& stem, FIGURE& f) {
  // One column of the profile grid. base is the profile key prefix that gets "_y" or "_z"
  // appended, title names the panel and the x axis, and unit labels that axis.
  struct QUANTITY {
    const char* base;
    const char* title;
    std::string unit;
  };
  // Panel columns follow this order, because a panel's column is its position q in this list.
  const std::vector<QUANTITY> quantities = {{"deflection", "Deflection", r.units.length},
                                            {"rotation", "Rotation", "rad"},
                                            {"moment", "Moment", r.units.moment},
                                            {"shear", "Shear", r.units.force},
                                            {"soil_reaction", "Soil reaction", per_length(r.units)}};
  // analysis_type 3 gives a y row followed by a z row; type 2 gives only the y row.
  const std::vector<std::string> planes = r.analysis_type == 3 ? std::vector<std::string>{"y", "z"}
                                                               : std::vector<std::string>{"y"};
  CHART c;
  c.title = analysis_title(a) + " - along the piles";
  c.subtitle = "Depth below the pile head, downward" + std::string(r.analysis_type == 3 ? "; upper row y plane, lower row z plane" : "");
  // Only piles that carry a profile take part. A pile's position in this list is its series index,
  // so legend entry i and series index i name the same pile in every panel.
  std::vector<const PILE_RESULT*> with_profile;
  for (const PILE_RESULT& p : a.piles)
    if (!p.profile.empty()) with_profile.push_back(&p);
  // No pile has a profile, so there is no figure and make_figures skips it.
  if (with_profile.empty()) return false;
  for (const PILE_RESULT* p : with_profile) c.legend.push_back("Pile " + std::to_string(p->number));
  // row advances only after a plane that produced a panel, so an empty y row leaves no blank row
  // above the z row.
  int row = 0;
  for (const std::string& plane : planes) {
    bool any_in_row = false;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
      // The profile key for this quantity and plane, e.g. "moment_z".
      const std::string key = std::string(quantities[q].base) + "_" + plane;
      PANEL panel;
      panel.key = key;
      panel.title = std::string(quantities[q].title) + (r.analysis_type == 3 ? " " + plane : "");
      panel.xlabel = with_unit(quantities[q].title, quantities[q].unit);
      panel.ylabel = with_unit("Depth", r.units.length);
      panel.row = row;
      panel.col = static_cast<int>(q);
      panel.depth_down = true;
      panel.zero_x = true;
      for (std::size_t i = 0; i < with_profile.size(); ++i) {
        // profile_array falls back from a "_y" key to the bare name, so a profile with a plain
        // "moment" array still fills the y panel.
        const std::vector<double>* depth = profile_array(*with_profile[i], "depth");
        const std::vector<double>* values = profile_array(*with_profile[i], key);
        // A pile lacking either depth or this quantity is left out of this panel only; it keeps
        // its legend entry.
        if (!depth || !values) continue;
        // In 3D a single "rotation" array belongs to the y row only.
        if (plane == "z" && with_profile[i]->profile.find(key) == with_profile[i]->profile.end()) continue;
        SERIES s;
        // The pile's index in with_profile, matching its legend entry.
        s.index = static_cast<int>(i);
        // The quantity goes on the horizontal axis and depth on the vertical one, which depth_down
        // turns downward.
        s.x = *values;
        s.y = *depth;
        panel.series.push_back(std::move(s));
      }
      // A panel with no series is dropped, but the others keep col = q, so the columns of the
      // remaining panels do not shift.
      if (panel.series.empty()) continue;
      any_in_row = true;
      c.panels.push_back(std::move(panel));
    }
    if (any_in_row) ++row;
  }
  if (c.panels.empty()) return false;
  c.plot_width = 190.0;
  c.plot_height = 300.0;
  // e.g. stem "pier" and case 1 give "pier-profiles-case1.svg".
  f.file = stem + "-profiles-" + analysis_slug(a) + ".svg";
  f.title = c.title;
  f.section = "analysis";
  f.analysis = index;
  // series counts the legend entries, one per pile with a profile.
  f.series = static_cast<int>(c.legend.size());
  f.svg = render_chart(c);
  return true;
}

// The group plan: a marker at every pile head labelled with its axial force,
// an arrow for its lateral head force. 3D: Y to the right, Z upward; 2D: the
// rows along Y.
bool plan_figure(const RESULTS& r, const ANALYSIS& a, int index, const std::string& stem, FIGURE& f) {
  // One pile head in plan. u is the head's Y coordinate and v its Z coordinate (3D only, else 0).
  // fu and fv are the global Y and Z head forces, and axial is the first local force component.
  // has_force is set only when the result gives at least three global force values.
  struct PT {
    int number;
    double u, v;    // plan coordinates
    double fu, fv;  // lateral head force in the plan
    double axial;
    bool has_force;
  };
  std::vector<PT> pts;
  // Every pile of the group gets a point, even one with no result in this analysis; such a point
  // keeps zero forces and axial 0.
  for (const PILE_GROUP& g : r.piles) {
    // head[1] is read as Y and head[2] as Z; the reader guarantees at least analysis_type
    // coordinates, so these indexes are present.
    PT p{g.number, g.head.size() > 1 ? g.head[1] : 0.0, r.analysis_type == 3 && g.head.size() > 2 ? g.head[2] : 0.0,
         0.0, 0.0, 0.0, false};
    // If several results share the pile number, the last one overwrites the earlier ones.
    for (const PILE_RESULT& pr : a.piles) {
      if (pr.number != g.number) continue;
      if (pr.global_force.size() >= 3) {
        p.fu = pr.global_force[1];
        p.fv = r.analysis_type == 3 ? pr.global_force[2] : 0.0;
        p.has_force = true;
      }
      if (!pr.local_force.empty()) p.axial = pr.local_force[0];
    }
    pts.push_back(p);
  }
  // An empty pile list gives no plan.
  if (pts.empty()) return false;

  // W and H are the plot area in pixels. A 2D plan, whose points all lie on one line, gets a
  // shorter frame.
  const double W = 560.0, H = r.analysis_type == 3 ? 420.0 : 200.0;
  // left and top place the plot area inside the image; pad keeps the outermost markers away from
  // the frame.
  const double left = 80.0, top = 74.0, pad = 60.0;
  // The bounds start from the first point. fmax and amax start at 0, so they stay 0 when every
  // force is zero, and later code tests for that.
  double umin = pts[0].u, umax = pts[0].u, vmin = pts[0].v, vmax = pts[0].v, fmax = 0.0, amax = 0.0;
  for (const PT& p : pts) {
    umin = std::min(umin, p.u);
    umax = std::max(umax, p.u);
    vmin = std::min(vmin, p.v);
    vmax = std::max(vmax, p.v);
    fmax = std::max(fmax, std::hypot(p.fu, p.fv));
    amax = std::max(amax, std::fabs(p.axial));
  }
  // One scale for both plan directions, the group centred.
  const double span_u = std::max(umax - umin, 1e-9), span_v = std::max(vmax - vmin, 1e-9);
  // The smaller scale lets both directions fit the padded frame, e.g. in 3D with span_u 10 and
  // span_v 4: min(440/10, 300/4) = 44 px per unit. In 2D, span_v is clamped to 1e-9, so its scale
  // is huge and the Y span alone decides.
  double s = std::min((W - 2 * pad) / span_u, (H - 2 * pad) / span_v);
  // When all heads share one point, both spans are 1e-9 and the scale would explode, so 1 px per
  // unit is used.
  if (umax - umin < 1e-9 && vmax - vmin < 1e-9) s = 1.0;
  if (!std::isfinite(s) || s <= 0.0) s = 1.0;
  // Centre of the group in plan coordinates.
  const double cu = 0.5 * (umin + umax), cv = 0.5 * (vmin + vmax);
  // Pixel x = ox + sx*u places cu at the horizontal middle of the frame.
  const double sx = s, ox = left + W / 2.0 - s * cu;
  // Because sy is negative, larger v goes up on screen; oy places cv at the vertical middle, e.g.
  // v = cv gives oy - s*cv = top + H/2.
  const double sy = -s, oy = top + H / 2.0 + s * cv;  // Z upward
  // Length in pixels of the arrow for the largest lateral force; other arrows scale against it.
  const double arrow_max = 55.0;
  // The whole image adds room to the right of the frame and below it for tick labels and the axis
  // title.
  const double width = left + W + 30.0, height = top + H + 60.0;
  const std::string force_unit = r.units.force;

  std::string o;
  o += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"kestra-plan\" width=\"" + fmt_px(width) + "\" height=\"" +
       fmt_px(height) + "\" viewBox=\"0 0 " + fmt_px(width) + " " + fmt_px(height) + "\" font-family=\"sans-serif\">\n";
  const std::string title = analysis_title(a) + " - group plan";
  o += "<title>" + xml_escape(title) + "</title>\n";
  o += "<rect x=\"0\" y=\"0\" width=\"" + fmt_px(width) + "\" height=\"" + fmt_px(height) + "\" fill=\"#ffffff\"/>\n";
  o += "<text x=\"20\" y=\"20\" font-size=\"14\" font-weight=\"bold\">" + xml_escape(title) + "</text>\n";
  std::string note = "Arrows: lateral head force";
  if (fmax > 0.0) note += " (longest " + fmt_value(fmax) + (force_unit.empty() ? "" : " " + force_unit) + ")";
  note += "; labels: axial force" + (force_unit.empty() ? std::string() : " (" + force_unit + ")") +
          ", blue compression, red tension";
  o += "<text x=\"20\" y=\"38\" font-size=\"11\" fill=\"#444444\">" + xml_escape(note) + "</text>\n";
  // The map is written with 17 significant digits, so the doubles can be read back from data-map
  // without loss.
  char map[160];
  std::snprintf(map, sizeof map, "%.17g %.17g %.17g %.17g", sx, ox, sy, oy);
  o += "<g class=\"panel plan\" data-key=\"plan\" data-map=\"" + std::string(map) + "\">\n";
  o += "<rect class=\"plot-area\" x=\"" + fmt_px(left) + "\" y=\"" + fmt_px(top) + "\" width=\"" + fmt_px(W) +
       "\" height=\"" + fmt_px(H) + "\" fill=\"#fbfbfb\" stroke=\"#888888\"/>\n";
  // Coordinate ticks along the bottom and (3D) the left edge of the frame.
  {
    // Inverting the map at the frame's left and right edges gives the plan range in view, which
    // nice_axis turns into ticks with a count of 6.
    const AXIS au = nice_axis((left - ox) / sx, (left + W - ox) / sx, 6);
    // The tiny allowance above hi keeps floating-point drift in v from dropping the last tick.
    for (double v = au.lo; v <= au.hi + au.step * 1e-6; v += au.step) {
      const double px = ox + sx * v;
      if (px < left - 0.01 || px > left + W + 0.01) continue;
      o += "<line x1=\"" + fmt_px(px) + "\" y1=\"" + fmt_px(top + H) + "\" x2=\"" + fmt_px(px) + "\" y2=\"" +
           fmt_px(top + H + 4.0) + "\" stroke=\"#888888\"/>";
      // A value within a billionth of a step of zero prints as 0 rather than a tiny residue such
      // as -1e-17.
      o += "<text x=\"" + fmt_px(px) + "\" y=\"" + fmt_px(top + H + 14.0) + "\" font-size=\"10\" text-anchor=\"middle\">" +
           fmt_value(std::fabs(v) < au.step * 1e-9 ? 0.0 : v) + "</text>\n";
    }
    if (r.analysis_type == 3) {
      // Since sy is negative, the frame's bottom edge maps to the lower plan value, so nice_axis
      // receives lo before hi.
      const AXIS av = nice_axis((top + H - oy) / sy, (top - oy) / sy, 6);
      for (double v = av.lo; v <= av.hi + av.step * 1e-6; v += av.step) {
        const double py = oy + sy * v;
        if (py < top - 0.01 || py > top + H + 0.01) continue;
        o += "<line x1=\"" + fmt_px(left - 4.0) + "\" y1=\"" + fmt_px(py) + "\" x2=\"" + fmt_px(left) + "\" y2=\"" +
             fmt_px(py) + "\" stroke=\"#888888\"/>";
        o += "<text x=\"" + fmt_px(left - 6.0) + "\" y=\"" + fmt_px(py + 3.5) + "\" font-size=\"10\" text-anchor=\"end\">" +
             fmt_value(std::fabs(v) < av.step * 1e-9 ? 0.0 : v) + "</text>\n";
      }
    }
  }
  // Axes through the origin when it is inside the frame.
  const double px0 = ox, py0 = oy;
  // A dashed line is drawn only when the origin lies strictly inside the frame; on the edge or
  // outside, it is omitted.
  if (px0 > left && px0 < left + W)
    o += "<line x1=\"" + fmt_px(px0) + "\" y1=\"" + fmt_px(top) + "\" x2=\"" + fmt_px(px0) + "\" y2=\"" + fmt_px(top + H) +
         "\" stroke=\"#cccccc\" stroke-dasharray=\"4 3\"/>\n";
  if (py0 > top && py0 < top + H)
    o += "<line x1=\"" + fmt_px(left) + "\" y1=\"" + fmt_px(py0) + "\" x2=\"" + fmt_px(left + W) + "\" y2=\"" + fmt_px(py0) +
         "\" stroke=\"#cccccc\" stroke-dasharray=\"4 3\"/>\n";
  o += "<text x=\"" + fmt_px(left + W / 2.0) + "\" y=\"" + fmt_px(top + H + 32.0) +
       "\" font-size=\"11\" text-anchor=\"middle\">" + xml_escape(with_unit("Y", r.units.length)) + "</text>\n";
  if (r.analysis_type == 3) {
    const double lx = left - 44.0, ly = top + H / 2.0;
    o += "<text x=\"" + fmt_px(lx) + "\" y=\"" + fmt_px(ly) + "\" font-size=\"11\" text-anchor=\"middle\" transform=\"rotate(-90 " +
         fmt_px(lx) + " " + fmt_px(ly) + ")\">" + xml_escape(with_unit("Z", r.units.length)) + "</text>\n";
  }
  for (const PT& p : pts) {
    const double px = ox + sx * p.u, py = oy + sy * p.v;
    // Zero or positive axial force, including piles without results, gets the first colour, and
    // negative axial force gets the second.
    const std::string colour = p.axial >= 0.0 ? "#1f77b4" : "#d62728";
    // The radius grows from 5 to 12 px with |axial|/amax, e.g. amax 200 and axial -50 give 5 +
    // 7*0.25 = 6.75. When every axial force is zero, all markers are 7 px.
    const double rad = amax > 0.0 ? 5.0 + 7.0 * std::fabs(p.axial) / amax : 7.0;
    // The pile number and axial force are also kept as data attributes on the group element.
    o += "<g class=\"pile\" data-pile=\"" + std::to_string(p.number) + "\" data-axial=\"" + fmt_value(p.axial) + "\">";
    // Shown by the browser on hover.
    const std::string fu_unit = force_unit.empty() ? "" : " " + force_unit;
    o += "<title>" +
         xml_escape("Pile " + std::to_string(p.number) + ": axial " + fmt_value(p.axial) + fu_unit + "; lateral FY " +
                    fmt_value(p.fu) + (r.analysis_type == 3 ? ", FZ " + fmt_value(p.fv) : std::string()) + fu_unit) +
         "</title>";
    o += "<circle cx=\"" + fmt_px(px) + "\" cy=\"" + fmt_px(py) + "\" r=\"" + fmt_px(rad) + "\" fill=\"" + colour +
         "\" fill-opacity=\"0.75\" stroke=\"#333333\"/>";
    // The label above the marker, or below it when the arrow points up.
    const bool arrow_up = p.has_force && fmax > 0.0 && p.fv > 0.0;
    o += "<text x=\"" + fmt_px(px) + "\" y=\"" + fmt_px(arrow_up ? py + rad + 12.0 : py - rad - 5.0) +
         "\" font-size=\"10\" text-anchor=\"middle\">" + xml_escape(std::to_string(p.number) + ": " + fmt_value(p.axial)) +
         "</text>";
    // Without a force for this pile, or when every lateral force is zero, only the marker and
    // label are drawn.
    if (p.has_force && fmax > 0.0) {
      const double mag = std::hypot(p.fu, p.fv);
      // Length in proportion to the force, e.g. fmax 40 and mag 10 give 55*10/40 = 13.75 px.
      const double len = arrow_max * mag / fmax;
      // Arrows of a pixel or less are skipped. Because fmax > 0, len > 1 also means mag > 0, so
      // the division below is defined.
      if (len > 1.0) {
        // Unit direction on screen; fv is negated because pixel y grows downward.
        const double du = p.fu / mag, dv = -p.fv / mag;  // pixel direction (Z upward)
        const double ex = px + du * len, ey = py + dv * len;
        o += "<line class=\"force\" x1=\"" + fmt_px(px) + "\" y1=\"" + fmt_px(py) + "\" x2=\"" + fmt_px(ex) + "\" y2=\"" +
             fmt_px(ey) + "\" stroke=\"#222222\" stroke-width=\"2\"/>";
        const double hx = -du * 8.0, hy = -dv * 8.0;  // back along the arrow
        const double nx = -dv * 4.0, ny = du * 4.0;   // across it
        // A triangle with its tip at the arrow's end and its base 8 px back, 8 px wide.
        o += "<polygon class=\"arrow-head\" points=\"" + fmt_px(ex) + "," + fmt_px(ey) + " " + fmt_px(ex + hx + nx) + "," +
             fmt_px(ey + hy + ny) + " " + fmt_px(ex + hx - nx) + "," + fmt_px(ey + hy - ny) + "\" fill=\"#222222\"/>";
      }
    }
    o += "</g>\n";
  }
  o += "</g>\n</svg>\n";
  f.file = stem + "-plan-" + analysis_slug(a) + ".svg";
  f.title = title;
  f.section = "analysis";
  f.analysis = index;
  // The plan has no legend, so series is 0.
  f.series = 0;
  f.svg = std::move(o);
  return true;
}

// One panel with one series per p-y curve in file order, deflection against resistance; a file
// without curves gives no figure.
bool py_figure(const RESULTS& r, const std::string& stem, FIGURE& f) {
  if (r.py_curves.empty()) return false;
  CHART c;
  c.title = "p-y curves at the requested depths";
  PANEL p;
  p.key = "py_curves";
  p.title = "p-y curves";
  p.xlabel = with_unit("Lateral deflection y", r.units.length);
  p.ylabel = with_unit("Soil resistance p", per_length(r.units));
  p.markers = true;
  p.zero_x = p.zero_y = true;
  for (std::size_t i = 0; i < r.py_curves.size(); ++i) {
    const PY_CURVE& cv = r.py_curves[i];
    // e.g. "depth 3 m (soil model 2)"; the soil model part appears only when soil_model is
    // non-zero.
    c.legend.push_back("depth " + fmt_value(cv.depth) + (r.units.length.empty() ? "" : " " + r.units.length) +
                       (cv.soil_model ? " (soil model " + std::to_string(cv.soil_model) + ")" : ""));
    // Series index i matches legend entry i.
    p.series.push_back(SERIES{static_cast<int>(i), cv.y, cv.p});
  }
  c.panels.push_back(std::move(p));
  c.plot_width = 520.0;
  c.plot_height = 320.0;
  f.file = stem + "-py-curves.svg";
  f.title = c.title;
  f.section = "curves";
  f.series = static_cast<int>(c.legend.size());
  f.svg = render_chart(c);
  return true;
}

// One panel with one series per load-settlement curve, displacement against load; without curves
// there is no figure.
bool load_settlement_figure(const RESULTS& r, const std::string& stem, FIGURE& f) {
  if (r.load_settlement.empty()) return false;
  CHART c;
  c.title = "Axial load-settlement curves";
  PANEL p;
  p.key = "load_settlement";
  p.title = "Load-settlement";
  p.xlabel = with_unit("Axial displacement", r.units.length);
  p.ylabel = with_unit("Axial load", r.units.force);
  p.markers = true;
  p.zero_x = p.zero_y = true;
  for (std::size_t i = 0; i < r.load_settlement.size(); ++i) {
    const LOAD_SETTLEMENT& ls = r.load_settlement[i];
    // Each curve is named by its property number.
    c.legend.push_back("Property " + std::to_string(ls.property));
    p.series.push_back(SERIES{static_cast<int>(i), ls.displacement, ls.load});
  }
  c.panels.push_back(std::move(p));
  c.plot_width = 520.0;
  c.plot_height = 320.0;
  f.file = stem + "-load-settlement.svg";
  f.title = c.title;
  f.section = "curves";
  f.series = static_cast<int>(c.legend.size());
  f.svg = render_chart(c);
  return true;
}

// The cap displacement at the origin against the load fraction over the
// converged load steps, one panel per degree of freedom, one series per
// analysis, starting from the unloaded cap.
bool cap_path_figure(const RESULTS& r, const std::string& stem, FIGURE& f) {
  const std::string L = r.units.length;
  const std::vector<std::pair<std::string, std::string>> slots3 = {
      {"Displacement X", L}, {"Displacement Y", L}, {"Displacement Z", L},
      {"Rotation about X", "rad"}, {"Rotation about Y", "rad"}, {"Rotation about Z", "rad"}};
  // The 2D slots follow the order of the three displacement values read for a 2D file.
  const std::vector<std::pair<std::string, std::string>> slots2 = {
      {"Vertical displacement X", L}, {"Horizontal displacement Y", L}, {"Rotation", "rad"}};
  // Slot k plots component k of the cap displacement; the reader requires 6 values in 3D and 3 in
  // 2D.
  const auto& slots = r.analysis_type == 3 ? slots3 : slots2;
  CHART c;
  c.title = "Pile cap: displacement at the origin over the load steps";
  c.subtitle = "Load fraction of each analysis against the cap displacement";
  // For each analysis: its legend index, then, per slot, the displacement values along the path.
  std::vector<std::pair<int, std::vector<std::vector<double>>>> paths;  // legend index, per slot the x values
  std::vector<std::vector<double>> fractions;
  for (const ANALYSIS& a : r.analyses) {
    // Every path starts at the unloaded point, fraction 0 with zero displacement.
    std::vector<double> frac{0.0};
    std::vector<std::vector<double>> xs(slots.size(), std::vector<double>{0.0});
    // With steps, each step adds a point, e.g. steps at 0.5 and 1.0 give fractions 0, 0.5, 1.0.
    // Without steps, only the analysis's final fraction and displacement are added.
    if (!a.steps.empty()) {
      for (const STEP& s : a.steps) {
        frac.push_back(s.fraction);
        // A missing component reads as 0, although the reader already requires slots values per
        // step.
        for (std::size_t k = 0; k < slots.size(); ++k) xs[k].push_back(k < s.displacement.size() ? s.displacement[k] : 0.0);
      }
    } else {
      frac.push_back(a.fraction);
      for (std::size_t k = 0; k < slots.size(); ++k) xs[k].push_back(k < a.displacement.size() ? a.displacement[k] : 0.0);
    }
    c.legend.push_back(analysis_title(a));
    paths.push_back({static_cast<int>(c.legend.size()) - 1, std::move(xs)});
    fractions.push_back(std::move(frac));
  }
  // No analyses gives no figure.
  if (c.legend.empty()) return false;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    PANEL p;
    p.key = "cap_slot" + std::to_string(k);
    p.title = slots[k].first;
    p.xlabel = with_unit(slots[k].first, slots[k].second);
    p.ylabel = "Load fraction";
    // Three panels per row: 3D gives a row of displacements and a row of rotations, and 2D gives a
    // single row.
    p.row = static_cast<int>(k / 3);
    p.col = static_cast<int>(k % 3);
    p.markers = true;
    p.zero_x = p.zero_y = true;
    // Each panel gets one series per analysis, with displacement on x and load fraction on y;
    // paths[i] and fractions[i] belong to the same analysis.
    for (std::size_t i = 0; i < paths.size(); ++i) p.series.push_back(SERIES{paths[i].first, paths[i].second[k], fractions[i]});
    c.panels.push_back(std::move(p));
  }
  c.plot_width = 230.0;
  c.plot_height = 200.0;
  f.file = stem + "-cap-path.svg";
  f.title = c.title;
  f.section = "cap";
  f.series = static_cast<int>(c.legend.size());
  f.svg = render_chart(c);
  return true;
}

// Creates or truncates the file in binary mode, so the text is written byte for byte. The stream
// is tested after close, so a failure to open, write or flush all give the same message.
bool write_text(const fs::path& p, const std::string& body, std::string& error) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (out) out << body;
  out.close();
  if (!out) {
    error = p.string() + ": cannot write the file";
    return false;
  }
  return true;
}

}  // namespace

// Each helper fills a fresh FIGURE, and the figure is kept only when the helper returns true.
std::vector<FIGURE> make_figures(const RESULTS& r, const std::string& stem) {
  std::vector<FIGURE> out;
  for (std::size_t i = 0; i < r.analyses.size(); ++i) {
    FIGURE f;
    if (profile_figure(r, r.analyses[i], static_cast<int>(i), stem, f)) out.push_back(std::move(f));
    FIGURE g;
    if (plan_figure(r, r.analyses[i], static_cast<int>(i), stem, g)) out.push_back(std::move(g));
  }
  FIGURE f;
  if (py_figure(r, stem, f)) out.push_back(std::move(f));
  FIGURE g;
  if (load_settlement_figure(r, stem, g)) out.push_back(std::move(g));
  FIGURE h;
  if (cap_path_figure(r, stem, h)) out.push_back(std::move(h));
  return out;
}

bool write_plots(const std::string& json_path, const std::string& out_dir, std::vector<std::string>& written,
                 std::string& error) {
  RESULTS r;
  // read_results fills error itself when the file cannot be read or has the wrong shape.
  if (!read_results(json_path, r, error)) return false;
  const fs::path src(json_path);
  // --out wins; otherwise the results file's directory is used, or "." for a bare file name.
  const fs::path dir = out_dir.empty() ? (src.has_parent_path() ? src.parent_path() : fs::path(".")) : fs::path(out_dir);
  std::error_code ec;
  // create_directories reports no error when the directory already exists.
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir.string() + ": cannot create the directory: " + ec.message();
    return false;
  }
  // e.g. "runs/pier.json" gives "pier", which prefixes every figure file and names the report.
  const std::string stem = src.stem().string();
  const std::vector<FIGURE> figures = make_figures(r, stem);
  // Writing stops at the first failure; files already written stay on disk and remain listed in
  // written.
  for (const FIGURE& f : figures) {
    if (!write_text(dir / f.file, f.svg, error)) return false;
    written.push_back((dir / f.file).string());
  }
  // The report is written last, after all figure files, and it is built from the same figure list.
  const fs::path html = dir / (stem + ".html");
  if (!write_text(html, render_html(r, figures), error)) return false;
  written.push_back(html.string());
  return true;
}

int plot_command(const std::vector<std::string>& args) {
  std::string json, out;
  // --out takes the next argument and the first argument not starting with '-' is the results
  // path. Anything else, such as a second path, an unknown option or a trailing --out, is a usage
  // error with status 2.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (json.empty() && !args[i].empty() && args[i][0] != '-') {
      json = args[i];
    } else {
      std::cerr << "kestra: unexpected argument \"" << args[i] << "\"\nusage: kestra plot RESULTS.json [--out DIR]\n";
      return 2;
    }
  }
  if (json.empty()) {
    std::cerr << "usage: kestra plot RESULTS.json [--out DIR]\n";
    return 2;
  }
  std::vector<std::string> written;
  std::string error;
  // Read and write failures give status 1 with the message from write_plots.
  if (!write_plots(json, out, written, error)) {
    std::cerr << "kestra: " << error << "\n";
    return 1;
  }
  for (const std::string& w : written) std::cout << "wrote " << w << "\n";
  return 0;
}

void plots_after_run(const std::string& json_path, fs::file_time_type run_started) {
  std::error_code ec;
  // If there is no results file, nothing is printed or written.
  if (!fs::is_regular_file(json_path, ec)) return;
  // Two seconds of slack for file systems with coarse time stamps.
  const fs::file_time_type written_at = fs::last_write_time(json_path, ec);
  // An unreadable time stamp is reported the same way as a file that predates the run.
  if (ec || written_at < run_started - std::chrono::seconds(2)) {
    std::cerr << "kestra: plots not written: " << json_path << " was not written by this run\n";
    return;
  }
  std::vector<std::string> written;
  std::string error;
  // An empty out_dir writes the files beside the results file.
  if (!write_plots(json_path, "", written, error)) {
    std::cerr << "kestra: plots not written: " << error << "\n";
    return;
  }
  std::size_t svgs = 0;
  for (const std::string& w : written) {
    // The report is recognised by its ".html" ending; every other written path is counted as an
    // SVG figure.
    if (w.size() > 5 && w.compare(w.size() - 5, 5, ".html") == 0) std::printf("html:    %s\n", w.c_str());
    else ++svgs;
  }
  // This is the directory write_plots used, since no output directory was passed.
  if (svgs) std::printf("plots:   %zu SVG figures in %s\n", svgs, fs::path(json_path).parent_path().string().c_str());
}

}  // namespace kestra_cli
