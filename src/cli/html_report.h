// The browser report of a run (<report name>.html): one self-contained file,
// the figures embedded as inline SVG and a little inline script for series
// toggles and values on hover. Nothing is fetched when it is opened.
#ifndef KESTRA_CLI_HTML_REPORT_H
#define KESTRA_CLI_HTML_REPORT_H

#include <string>
#include <vector>

#include "cli/plot.h"
#include "cli/results.h"

namespace kestra_cli {

std::string render_html(const RESULTS& r, const std::vector<FIGURE>& figures);

}  // namespace kestra_cli

#endif
