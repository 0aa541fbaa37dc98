/*
 * Builds the browser report of a run as one HTML string from a RESULTS record and a list of
 * already-drawn FIGUREs. The page has a run summary, an outcome table, a cap load/displacement
 * table, one section per analysis with its pile-head table, and an optional curves section. Each
 * figure is placed in a section by its section tag and, for "analysis", its analysis index. The
 * column layout follows the analysis type: six value columns per group when it is 3, otherwise
 * three, with SLOT_NAMES giving the matching headings. The page ends with inline script that makes
 * the SVG charts interactive and writes its state into a status element.
 */
#include "cli/html_report.h"

#include <cmath>
#include <cstdio>

#include "cli/svg.h"

namespace kestra_cli {

namespace {

// Formats a value to six significant digits with %.6g, so 0.1234567 gives "0.123457" and 1e-7
// gives "1e-07". NaN and infinities print as "?", and negative zero prints as "0".
std::string num(double v) {
  if (!std::isfinite(v)) return "?";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

// An empty unit adds nothing; otherwise the unit is escaped and wrapped, so "kN" gives " (kN)".
std::string unit_suffix(const std::string& u) { return u.empty() ? std::string() : " (" + xml_escape(u) + ")"; }

// Column headings for the three kinds of six- or three-value vectors. Each list must have as many
// entries as render_html's slots, or the headings and cells fall out of line.
struct SLOT_NAMES {
  std::vector<std::string> load, displacement, local_force;
};

// A column heading with its unit.
std::string lab(const char* name, const std::string& unit) {
  // Only the unit is escaped. The name is inserted as given, so callers pass plain literals;
  // lab("FX", "kN") gives "FX (kN)".
  std::string s(name);
  s += unit_suffix(unit);
  return s;
}

// Type 3 gets six headings per list, and any other type gets three. Rotation headings are fixed in
// radians and take no unit from UNITS.
SLOT_NAMES slot_names(const RESULTS& r) {
  const UNITS& u = r.units;
  SLOT_NAMES s;
  if (r.analysis_type == 3) {
    s.load = {lab("FX", u.force), lab("FY", u.force), lab("FZ", u.force),
              lab("MX", u.moment), lab("MY", u.moment), lab("MZ", u.moment)};
    s.displacement = {lab("X", u.length), lab("Y", u.length), lab("Z", u.length),
                      "RX (rad)", "RY (rad)", "RZ (rad)"};
    s.local_force = {lab("Axial", u.force), lab("Lateral y", u.force), lab("Lateral z", u.force),
                     lab("Mx", u.moment), lab("My", u.moment), lab("Mz", u.moment)};
  } else {
    s.load = {lab("FX", u.force), lab("FY", u.force), lab("MZ", u.moment)};
    s.displacement = {lab("X", u.length), lab("Y", u.length), "Rotation (rad)"};
    s.local_force = {lab("Axial", u.force), lab("Lateral", u.force), lab("Moment", u.moment)};
  }
  return s;
}

// Writes exactly n cells. A shorter vector is padded with empty cells and values past n are
// dropped, so v = {1, 2} with n = 3 gives "<td>1</td><td>2</td><td></td>".
void cells(std::string& o, const std::vector<double>& v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) o += "<td>" + (i < v.size() ? num(v[i]) : std::string()) + "</td>";
}

// The headings are inserted unescaped; they come from slot_names, where lab has already escaped
// the units.
void heads(std::string& o, const std::vector<std::string>& names) {
  for (const std::string& n : names) o += "<th>" + n + "</th>";
}

// Adds ": name" only when the name is non-empty, then escapes the whole string once.
std::string analysis_name(const ANALYSIS& a) {
  return xml_escape(analysis_label(a) + (a.name.empty() ? "" : ": " + a.name));
}

// f.svg is inserted as raw markup, while the title and file name are escaped. The data-file
// attribute tags the figure with its file.
void figure(std::string& o, const FIGURE& f) {
  o += "<figure class=\"chart\" data-file=\"" + xml_escape(f.file) + "\">\n" + f.svg + "<figcaption>" + xml_escape(f.title) +
       " &mdash; <code>" + xml_escape(f.file) + "</code></figcaption>\n</figure>\n";
}

// The ".off" rules hide the polylines and marker groups that the script toggles and dim their
// legend items. The tooltip is positioned absolutely from page coordinates.
constexpr const char* STYLE = R"CSS(
body { font-family: sans-serif; margin: 1.5em; color: #222; max-width: 1400px; }
h1 { font-size: 1.4em; } h2 { font-size: 1.2em; margin-top: 1.6em; border-bottom: 1px solid #ccc; } h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.6em 0; font-size: 0.85em; }
th, td { border: 1px solid #ccc; padding: 2px 6px; text-align: right; }
th { background: #f0f0f0; } td.text, th.text { text-align: left; } th[colspan] { text-align: center; }
.scroll { overflow-x: auto; }
figure.chart { margin: 1em 0; } figure.chart svg { max-width: 100%; height: auto; }
figcaption { font-size: 0.8em; color: #555; }
polyline.off, g.markers.off { display: none; }
.legend-item.off { opacity: 0.3; }
#kestra-tooltip { position: absolute; display: none; background: #fffff0; border: 1px solid #999; padding: 3px 6px;
  font-size: 12px; pointer-events: none; white-space: pre; }
.outcome-bad { color: #b00; font-weight: bold; }
#kestra-status { font-size: 0.75em; color: #888; margin-top: 2em; }
.kestra-error { color: #b00; font-weight: bold; }
)CSS";

// Recorded before anything else runs: any script error is written into the
// page, where a reader and the browser test see it.
constexpr const char* ERROR_HOOK = R"JS(
window.onerror = function (message, source, line) {
  var d = document.createElement('div');
  d.className = 'kestra-error';
  d.setAttribute('data-kestra-error', '1');
  d.textContent = 'Script error: ' + message + ' (line ' + line + ')';
  (document.body || document.documentElement).appendChild(d);
};
)JS";

// Series toggles (click a legend entry) and values on hover (the nearest
// point of the visible series of a panel, read back through the panel's
// data-map). With #selftest in the address the page exercises both once and
// records the result in the status element.
constexpr const char* SCRIPT = R"JS(
(function () {
  'use strict';
  var tip = document.getElementById('kestra-tooltip');
  function mapOf(panel) {
    var m = (panel.getAttribute('data-map') || '').split(' ').map(Number);
    return { sx: m[0], ox: m[1], sy: m[2], oy: m[3] };
  }
  function pointsOf(line) {
    if (!line._pts) {
      line._pts = (line.getAttribute('points') || '').trim().split(/\s+/).filter(function (s) { return s.length; })
        .map(function (s) { var p = s.split(','); return [Number(p[0]), Number(p[1])]; });
    }
    return line._pts;
  }
  function fmt(v) {
    if (!isFinite(v)) return '?';
    var a = Math.abs(v);
    return (a !== 0 && (a < 1e-3 || a >= 1e6)) ? v.toExponential(4) : String(Number(v.toPrecision(5)));
  }
  function toggle(svg, k) {
    var off = null;
    svg.querySelectorAll('[data-series="' + k + '"]').forEach(function (el) {
      if (off === null) off = !el.classList.contains('off');
      el.classList.toggle('off', off);
    });
  }
  function hide() { tip.style.display = 'none'; }
  function hover(svg, panel, ev) {
    var ctm = svg.getScreenCTM();
    if (!ctm) return;
    var pt = svg.createSVGPoint();
    pt.x = ev.clientX; pt.y = ev.clientY;
    var p = pt.matrixTransform(ctm.inverse());
    var best = null, bestD = Infinity;
    panel.querySelectorAll('polyline.series').forEach(function (line) {
      if (line.classList.contains('off')) return;
      pointsOf(line).forEach(function (q) {
        var d = (q[0] - p.x) * (q[0] - p.x) + (q[1] - p.y) * (q[1] - p.y);
        if (d < bestD) { bestD = d; best = { line: line, q: q }; }
      });
    });
    if (!best || bestD > 40 * 40) { hide(); return; }
    var m = mapOf(panel);
    var x = (best.q[0] - m.ox) / m.sx, y = (best.q[1] - m.oy) / m.sy;
    tip.textContent = (best.line.getAttribute('data-label') || '') + '\n' +
      (panel.getAttribute('data-xlabel') || 'x') + ' = ' + fmt(x) + '\n' +
      (panel.getAttribute('data-ylabel') || 'y') + ' = ' + fmt(y);
    tip.style.display = 'block';
    tip.style.left = (ev.pageX + 14) + 'px';
    tip.style.top = (ev.pageY + 10) + 'px';
  }
  var charts = Array.prototype.slice.call(document.querySelectorAll('svg.kestra-chart'));
  var counts = [];
  charts.forEach(function (svg) {
    var drawn = {};
    svg.querySelectorAll('polyline.series').forEach(function (l) { drawn[l.getAttribute('data-series')] = true; });
    counts.push(Object.keys(drawn).length);
    svg.querySelectorAll('.legend-item').forEach(function (item) {
      item.addEventListener('click', function () { toggle(svg, item.getAttribute('data-series')); });
    });
    svg.querySelectorAll('g.panel').forEach(function (panel) {
      panel.addEventListener('mousemove', function (ev) { hover(svg, panel, ev); });
      panel.addEventListener('mouseleave', hide);
    });
  });
  var status = document.getElementById('kestra-status');
  status.setAttribute('data-charts', String(charts.length));
  status.setAttribute('data-series', counts.join(','));
  if (location.hash === '#selftest' && charts.length) {
    var result = 'pass';
    var svg = charts[0];
    var item = svg.querySelector('.legend-item');
    var line = svg.querySelector('polyline.series[data-series="' + item.getAttribute('data-series') + '"]');
    item.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    if (!line.classList.contains('off')) result = 'toggle-off failed';
    item.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    if (line.classList.contains('off')) result = 'toggle-on failed';
    var q = pointsOf(line)[0];
    var ctm = svg.getScreenCTM();
    if (q && ctm) {
      var pt = svg.createSVGPoint();
      pt.x = q[0]; pt.y = q[1];
      var c = pt.matrixTransform(ctm);
      line.parentNode.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: c.x, clientY: c.y }));
      if (tip.style.display !== 'block' || tip.textContent.indexOf('=') < 0) result = 'hover failed';
      status.setAttribute('data-hover', tip.textContent.replace(/\n/g, ' | '));
    } else {
      result = 'no point to hover';
    }
    status.setAttribute('data-selftest', result);
    hide();
  }
  status.setAttribute('data-state', 'ready');
  status.textContent = charts.length + ' interactive charts ready';
})();
)JS";

}  // namespace

// Figures with a section tag other than "cap", "analysis" or "curves" are never written. Element
// order matters: the error hook sits in the head, and the tooltip and status elements come before
// the script that looks them up.
std::string render_html(const RESULTS& r, const std::vector<FIGURE>& figures) {
  const SLOT_NAMES names = slot_names(r);
  // Must match the list lengths from slot_names: 6 for type 3, else 3.
  const std::size_t slots = r.analysis_type == 3 ? 6 : 3;
  std::string o;
  o += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing may be loaded from anywhere: inline style and script only.
  o += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
       "script-src 'unsafe-inline'; img-src data:\">\n";
  // The title element falls back to a fixed name when the title is empty, but the h1 below uses
  // r.title as is and is then empty.
  o += "<title>" + xml_escape(r.title.empty() ? "Kestra results" : r.title) + "</title>\n";
  // ERROR_HOOK is placed in the head so it is installed before SCRIPT runs at the end of the body.
  o += "<style>" + std::string(STYLE) + "</style>\n<script>" + ERROR_HOOK + "</script>\n</head>\n<body>\n";
  o += "<h1>" + xml_escape(r.title) + "</h1>\n";

  // Run summary.
  std::size_t completed = 0;
  // Counts an analysis as completed only when outcome_code is 1. The outcome table uses the same
  // test to mark the others.
  for (const ANALYSIS& a : r.analyses) completed += a.outcome_code == 1;
  o += "<section id=\"summary\"><h2>Run summary</h2>\n<table>\n";
  // Both key and value are inserted raw; each caller escapes the parts that come from the results.
  auto row = [&](const std::string& k, const std::string& v) {
    o += "<tr><th class=\"text\">" + k + "</th><td class=\"text\">" + v + "</td></tr>\n";
  };
  row("Program", "kestra " + xml_escape(r.version));
  row("Analysis", std::to_string(r.analysis_type) + "D");
  row("Units", xml_escape(r.units.system) + " (length " + xml_escape(r.units.length) + ", force " + xml_escape(r.units.force) +
                   ", moment " + xml_escape(r.units.moment) + ", stress " + xml_escape(r.units.stress) + ")");
  // Only status 0 gets a wording; any other code is shown as a bare number.
  row("Run status", std::to_string(r.status) + (r.status == 0 ? " (analysis completed)" : ""));
  row("Pile groups", std::to_string(r.piles.size()));
  row("Analyses", std::to_string(r.analyses.size()) + " (" + std::to_string(completed) + " completed in full)");
  o += "</table></section>\n";

  // Outcome per analysis.
  o += "<section id=\"outcomes\"><h2>Outcome of each analysis</h2>\n<div class=\"scroll\"><table>\n";
  o += "<tr><th class=\"text\">Analysis</th><th class=\"text\">Name</th><th>Code</th><th class=\"text\">Outcome</th>"
       "<th>Load fraction</th><th>Iterations</th></tr>\n";
  for (const ANALYSIS& a : r.analyses) {
    // A code other than 1 adds the outcome-bad class, which shows the outcome text in bold red.
    o += "<tr><td class=\"text\">" + xml_escape(analysis_label(a)) + "</td><td class=\"text\">" + xml_escape(a.name) +
         "</td><td>" + std::to_string(a.outcome_code) + "</td><td class=\"text" +
         (a.outcome_code == 1 ? "" : " outcome-bad") + "\">" + xml_escape(a.outcome_text) + "</td><td>" + num(a.fraction) +
         "</td><td>" + std::to_string(a.iterations) + "</td></tr>\n";
  }
  o += "</table></div></section>\n";

  // The cap.
  o += "<section id=\"cap\"><h2>Pile cap: load and displacement at the origin</h2>\n<div class=\"scroll\"><table>\n";
  // Two header rows: "Analysis" spans both, and Load and Displacement each span slots columns. A
  // type-3 run thus has 1 + 6 + 6 = 13 columns.
  o += "<tr><th class=\"text\" rowspan=\"2\">Analysis</th><th colspan=\"" + std::to_string(slots) + "\">Load</th><th colspan=\"" +
       std::to_string(slots) + "\">Displacement</th></tr>\n<tr>";
  heads(o, names.load);
  heads(o, names.displacement);
  o += "</tr>\n";
  for (const ANALYSIS& a : r.analyses) {
    o += "<tr><td class=\"text\">" + analysis_name(a) + "</td>";
    cells(o, a.load, slots);
    cells(o, a.displacement, slots);
    o += "</tr>\n";
  }
  o += "</table></div>\n";
  for (const FIGURE& f : figures)
    if (f.section == "cap") figure(o, f);
  o += "</section>\n";

  // Per analysis: the pile-head table and its figures.
  for (std::size_t i = 0; i < r.analyses.size(); ++i) {
    const ANALYSIS& a = r.analyses[i];
    // The section id comes from analysis_slug, escaped for the attribute.
    o += "<section class=\"analysis\" id=\"" + xml_escape(analysis_slug(a)) + "\"><h2>" + analysis_name(a) + "</h2>\n";
    o += "<p>" + xml_escape(a.outcome_text) + "; load fraction " + num(a.fraction) + ", " + std::to_string(a.iterations) +
         " iterations.</p>\n";
    // The pile table is left out when the analysis has no pile results, but the analysis's figures
    // are still written.
    if (!a.piles.empty()) {
      // Three groups of slots columns after the pile number: 1 + 3 × 6 = 19 columns for type 3, 10
      // otherwise.
      o += "<h3>Pile heads</h3>\n<div class=\"scroll\"><table>\n<tr><th rowspan=\"2\">Pile</th><th colspan=\"" +
           std::to_string(slots) + "\">Displacement, global axes</th><th colspan=\"" + std::to_string(slots) +
           "\">Force, global axes</th><th colspan=\"" + std::to_string(slots) + "\">Force, pile axes</th></tr>\n<tr>";
      heads(o, names.displacement);
      heads(o, names.load);
      heads(o, names.local_force);
      o += "</tr>\n";
      for (const PILE_RESULT& p : a.piles) {
        o += "<tr><td>" + std::to_string(p.number) + "</td>";
        cells(o, p.global_displacement, slots);
        cells(o, p.global_force, slots);
        cells(o, p.local_force, slots);
        o += "</tr>\n";
      }
      o += "</table></div>\n";
    }
    for (const FIGURE& f : figures)
      if (f.section == "analysis" && f.analysis == static_cast<int>(i)) figure(o, f);
    o += "</section>\n";
  }

  // The curves section is written only when at least one figure is tagged "curves", so the page
  // has no empty heading.
  bool curves = false;
  for (const FIGURE& f : figures) curves = curves || f.section == "curves";
  if (curves) {
    o += "<section id=\"curves\"><h2>Soil and pile curves</h2>\n";
    for (const FIGURE& f : figures)
      if (f.section == "curves") figure(o, f);
    o += "</section>\n";
  }
  // The script finds both elements by id, so they must come before it. The status starts as
  // "loading" and is set to "ready" once the script has wired the charts.
  o += "<div id=\"kestra-tooltip\"></div>\n<div id=\"kestra-status\" data-state=\"loading\">charts loading</div>\n";
  // The script goes last so every chart, legend item and panel exists when it queries them.
  o += "<script>" + std::string(SCRIPT) + "</script>\n</body>\n</html>\n";
  return o;
}

}  // namespace kestra_cli
